// The twelve exported functions. Nothing is thrown across this edge: every
// function catches what the layers below might still raise and turns it into
// a failed result.
#include <string>

#include "controller/job_start.h"
#include "exports/library_state.h"
#include "exports/test_messages.h"
#include "exports/transfer_call.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "veltrax.h"

using namespace veltrax;

namespace {

constexpr int32_t kJobFailed = -1;

std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

template <typename Body>
int32_t Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return kJobFailed;
  }
}

template <typename Body>
void GuardedVoid(Body body) {
  try {
    body();
  } catch (...) {
  }
}

// The call as the job log names it. Texts are quoted as passed.
std::string Quote(const char* text) { return "\"" + Arg(text) + "\""; }

int32_t Send(const char* list, int32_t data_type, const char* file, int32_t format,
             int32_t delete_flag, bool or_delete) {
  std::string call = std::string(or_delete ? "SendOrDeleteDataToScale" : "SendDataToScale") +
                     "(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
                     ", DataFileName=" + Quote(file) + ", DataFormat=" + std::to_string(format);
  if (or_delete) call += ", DeleteFlag=" + std::to_string(delete_flag);
  call += ")";
  return RunTransferCall(call, true, [&](Job& job, TransferDialog& dialog) {
    return StartSend(job, dialog, Arg(list), data_type, Arg(file), format, delete_flag);
  });
}

int32_t Recv(int32_t scale_no, int32_t data_type, int32_t from_no, int32_t to_no,
             const char* dest) {
  const std::string call =
      "RecvDataFromScale(ScaleNo=" + std::to_string(scale_no) +
      ", DataType=" + std::to_string(data_type) + ", FromNo=" + std::to_string(from_no) +
      ", ToNo=" + std::to_string(to_no) + ", DestFileName=" + Quote(dest) + ")";
  return RunTransferCall(call, false, [&](Job& job, TransferDialog& dialog) {
    return StartReceive(job, dialog, scale_no, data_type, from_no, to_no, Arg(dest));
  });
}

int32_t Delete(const char* list, int32_t data_type, int32_t from_no, int32_t to_no) {
  const std::string call =
      "DeleteDataFromScale(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
      ", FromNo=" + std::to_string(from_no) + ", ToNo=" + std::to_string(to_no) + ")";
  return RunTransferCall(call, false, [&](Job& job, TransferDialog& dialog) {
    return StartDelete(job, dialog, Arg(list), data_type, from_no, to_no);
  });
}

// The library-wide state is changed only under the call lock, so a setter
// called from another thread waits until a running call has ended.
using Serialised = std::lock_guard<std::recursive_mutex>;

void ShowCurrentPath(const char16_t* caption, size_t limit) {
  std::u16string path;
  {
    Serialised serialised(LibraryCallLock());
    ResolveApplicationPath();
    path = Library().ApplicationPath;
  }
  platform::ShowMessageBox(caption, CurrentPathText(path, limit));
}

}  // namespace

extern "C" {

int VELTRAX_CALL TestCallFun(int a, int b, const char* text) {
  return Guarded([&] {
    platform::ShowMessageBox(kTestCallFunCaption, TestCallFunText(a, b, text));
    return 0;
  });
}

void VELTRAX_CALL TestShowForm(void) {
  GuardedVoid([] { RunEmptyDialog(); });
}

int VELTRAX_CALL RecvDataFromScale(int ScaleNo, int DataType, int FromNo, int ToNo,
                                   const char* DestFileName) {
  return Guarded([&] { return Recv(ScaleNo, DataType, FromNo, ToNo, DestFileName); });
}

int VELTRAX_CALL SendDataToScale(const char* ScaleNoList, int DataType, const char* DataFileName,
                                 int DataFormat) {
  return Guarded([&] { return Send(ScaleNoList, DataType, DataFileName, DataFormat, 0, false); });
}

int VELTRAX_CALL DeleteDataFromScale(const char* ScaleNoList, int DataType, int FromNo, int ToNo) {
  return Guarded([&] { return Delete(ScaleNoList, DataType, FromNo, ToNo); });
}

int VELTRAX_CALL RecvDataFromScale_Test(int ScaleNo, int DataType, int FromNo, int ToNo,
                                        const char* DestFileName) {
  return Guarded([&] {
    platform::ShowMessageBox(kRecvTestCaption,
                             RecvTestText(ScaleNo, DataType, FromNo, ToNo, DestFileName));
    ShowCurrentPath(kRecvTestCaption, kMessageLimit);
    return Recv(ScaleNo, DataType, FromNo, ToNo, DestFileName);
  });
}

int VELTRAX_CALL SendDataToScale_Test(const char* ScaleNoList, int DataType,
                                      const char* DataFileName, int DataFormat) {
  return Guarded([&] {
    platform::ShowMessageBox(kSendTestCaption,
                             SendTestText(ScaleNoList, DataType, DataFileName, DataFormat));
    ShowCurrentPath(kSendTestCaption, kSendMessageLimit);
    return Send(ScaleNoList, DataType, DataFileName, DataFormat, 0, false);
  });
}

int VELTRAX_CALL DeleteDataFromScale_Test(const char* ScaleNoList, int DataType, int FromNo,
                                          int ToNo) {
  return Guarded([&] {
    platform::ShowMessageBox(kDeleteTestCaption,
                             DeleteTestText(ScaleNoList, DataType, FromNo, ToNo));
    return Delete(ScaleNoList, DataType, FromNo, ToNo);
  });
}

void VELTRAX_CALL DoNotShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().ShowDialog = false;
  });
}

void VELTRAX_CALL ShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().ShowDialog = true;
  });
}

void VELTRAX_CALL SetApplicationPath(const char* path) {
  GuardedVoid([&] {
    Serialised serialised(LibraryCallLock());
    std::u16string folder = platform::AnsiToUtf16(Arg(path));
    // A folder given without its separator gets one; the folder itself is not checked.
    if (!folder.empty() && folder.back() != platform::kPathSeparator)
      folder.push_back(platform::kPathSeparator);
    Library().ApplicationPath = folder;
  });
}

int VELTRAX_CALL SendOrDeleteDataToScale(const char* ScaleNoList, int DataType,
                                         const char* DataFileName, int DataFormat, int DeleteFlag) {
  return Guarded(
      [&] { return Send(ScaleNoList, DataType, DataFileName, DataFormat, DeleteFlag, true); });
}

}  // extern "C"
