#include "exports/test_calls.h"

#include <mutex>
#include <string>

#include "exports/library_state.h"
#include "exports/test_messages.h"
#include "exports/transfer_call.h"

namespace veltrax {
namespace {

// The second box: the application folder as the call will use it. The
// library-wide state is read under the call lock.
void ShowCurrentPath(platform::Env& env, const char16_t* caption, size_t limit) {
  std::u16string path;
  {
    // Held only while the path is copied, so this function does not keep other threads' calls
    // waiting while its box is open.
    std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
    ResolveApplicationPath(env);
    path = Library().application_path;
  }
  env.ShowMessageBox(caption, CurrentPathText(path, limit));
}

}  // namespace

int32_t TestCallFunCall(platform::Env& env, int32_t a, int32_t b, const char* text) {
  env.ShowMessageBox(kTestCallFunCaption, TestCallFunText(env, a, b, text));
  return 0;
}

int32_t RecvTestCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                     int32_t to_no, const char* dest) {
  env.ShowMessageBox(kRecvTestCaption,
                     RecvTestText(env, scale_no, data_type, from_no, to_no, dest));
  ShowCurrentPath(env, kRecvTestCaption, kMessageLimit);
  return RecvCall(env, scale_no, data_type, from_no, to_no, dest);
}

int32_t SendTestCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                     int32_t format) {
  env.ShowMessageBox(kSendTestCaption, SendTestText(env, list, data_type, file, format));
  ShowCurrentPath(env, kSendTestCaption, kSendMessageLimit);
  // With 0 and false this runs as a plain send, and the job log names it SendDataToScale.
  return SendCall(env, list, data_type, file, format, 0, false);
}

int32_t DeleteTestCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                       int32_t to_no) {
  env.ShowMessageBox(kDeleteTestCaption, DeleteTestText(env, list, data_type, from_no, to_no));
  return DeleteCall(env, list, data_type, from_no, to_no);
}

}  // namespace veltrax
