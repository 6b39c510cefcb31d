/*
 * Turns the arguments of a send, receive or delete into a line for the job log and a start
 * function, and hands both to RunTransferCall. That runs the start function under the call lock
 * once settings and address files are open, then shows the dialog modally, unless the start code
 * is negative, and returns the result.
 */
#include "exports/transfer_calls.h"

#include <string>

#include "controller/job_start.h"
#include "exports/transfer_call.h"

namespace veltrax {
namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty string here
// and the job start cannot tell the two apart.
std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// The call as the job log names it. Texts are quoted as passed.
std::string Quote(const char* text) { return "\"" + Arg(text) + "\""; }

}  // namespace

int32_t SendCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                 int32_t format, int32_t delete_flag, bool or_delete) {
  std::string call = std::string(or_delete ? "SendOrDeleteDataToScale" : "SendDataToScale") +
                     "(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
                     ", DataFileName=" + Quote(file) + ", DataFormat=" + std::to_string(format);
  // Only the combined call logs its flag; StartSend receives it either way.
  if (or_delete) call += ", DeleteFlag=" + std::to_string(delete_flag);
  call += ")";
  // True has the sell-by-date mode read before the job starts. Capturing by reference is enough,
  // as the start function runs before RunTransferCall returns.
  return RunTransferCall(env, call, true, [&](TransferDialog& dialog) {
    return StartSend(dialog, Arg(list), data_type, Arg(file), format, delete_flag);
  });
}

int32_t RecvCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                 int32_t to_no, const char* dest) {
  const std::string call =
      "RecvDataFromScale(ScaleNo=" + std::to_string(scale_no) +
      ", DataType=" + std::to_string(data_type) + ", FromNo=" + std::to_string(from_no) +
      ", ToNo=" + std::to_string(to_no) + ", DestFileName=" + Quote(dest) + ")";
  return RunTransferCall(env, call, false, [&](TransferDialog& dialog) {
    return StartReceive(dialog, scale_no, data_type, from_no, to_no, Arg(dest));
  });
}

int32_t DeleteCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                   int32_t to_no) {
  const std::string call =
      "DeleteDataFromScale(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
      ", FromNo=" + std::to_string(from_no) + ", ToNo=" + std::to_string(to_no) + ")";
  return RunTransferCall(env, call, false, [&](TransferDialog& dialog) {
    return StartDelete(dialog, Arg(list), data_type, from_no, to_no);
  });
}

}  // namespace veltrax
