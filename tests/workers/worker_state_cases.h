// The final states of every worker kind, end to end: the cases, their frame
// files and their checks, written once for the LAN cases in virtual time
// and the WAN cases against scale-sim's relay.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/job_start.h"
#include "handoff/worker_job.h"
#include "handoff/worker_state.h"
#include "platform/view.h"
#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/sim_tables.h"
#include "support/temp_dir.h"

namespace veltrax::testing::worker_states {

constexpr uint16_t kItems = 1207;
constexpr uint16_t kSentItemSize = 200;
constexpr uint32_t kScaleId = 4711;
inline constexpr const char* kPassword = "Kq7pass";

// A frame-file block of count item records numbered from first.
inline std::string ItemBlock(uint32_t first, uint16_t count) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, kItems, kSentItemSize, OpWrite, count);
  for (uint16_t i = 0; i < count; ++i) {
    PutU32Le(f + frame_layout::kPayload + size_t{i} * kSentItemSize, first + i);
  }
  SealFrame(f);
  return block;
}

// A delete order for one item number.
inline std::string DeleteBlock(uint32_t number) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, kItems, 4, OpDelete, 1);
  PutU32Le(f + frame_layout::kPayload, number);
  SealFrame(f);
  return block;
}

// Items 1..17 in frames of 7, 7 and 3 records.
inline std::string SevenSevenThree() {
  return ItemBlock(1, 7) + ItemBlock(8, 7) + ItemBlock(15, 3);
}

inline std::string DeleteList(uint32_t orders) {
  std::string file;
  for (uint32_t n = 1; n <= orders; ++n) file += DeleteBlock(n);
  return file;
}

enum class Kind { Send, SendOrDelete, Receive, Delete };

inline ReportKind ReportKindOf(Kind kind) {
  switch (kind) {
    case Kind::Send:
      return ReportKind::Send;
    case Kind::SendOrDelete:
      return ReportKind::SendOrDelete;
    case Kind::Receive:
      return ReportKind::Receive;
    case Kind::Delete:
      return ReportKind::Delete;
  }
  return ReportKind::Send;
}

// The frame file a case gives its worker (receive jobs have none).
enum class File {
  Items773,
  Missing,
  Partial,
  OneFrameShort,
  DeleteTwelve,
  DeletePartial,
  DeleteOneShort,
  None
};

struct StateCase {
  const char* name;
  Kind kind;
  bool lan;
  File file;
  const char* fault;  // on the scale (LAN) or the relay (WAN), joined by commas; "" for none
  WorkerState state;
  std::u16string status_prefix;  // the seconds that follow vary
  // WAN: what the slot names.
  const char* host = "localhost";
  uint32_t scale_id = kScaleId;
  const char* password = kPassword;
  bool receive_into_missing_folder = false;
  bool make_ten_seconds_pass = false;
};

inline void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Items 3, 8 and 20 of 480 bytes, on the scale or the relay's account.
inline void SeedItems(sim::Tables& tables) {
  for (uint32_t n : {3u, 8u, 20u}) {
    sim::Bytes record(480, 0);
    PutU32Le(record.data(), n);
    tables.Put(kItems, record);
  }
}

// The frame file the case names, written into dir, and the fields that
// point the worker at it (and, for a receive, at its destination).
inline void SetUpFiles(const StateCase& c, const TempDir& dir, ScaleJobFields& f) {
  switch (c.file) {
    case File::Items773:
      dir.Write("frames.tmp", SevenSevenThree()), f.frame_count = 3;
      break;
    case File::Missing:
      f.frame_count = 3;
      break;
    case File::Partial:
      dir.Write("frames.tmp", ItemBlock(1, 7) + ItemBlock(8, 7) + std::string(100, '\2'));
      f.frame_count = 3;
      break;
    case File::OneFrameShort:
      dir.Write("frames.tmp", SevenSevenThree()), f.frame_count = 4;
      break;
    case File::DeleteTwelve:
      dir.Write("frames.tmp", DeleteList(12)), f.frame_count = 12;
      break;
    case File::DeletePartial:
      dir.Write("frames.tmp", DeleteList(2) + std::string(700, '\2'));
      f.frame_count = 2;
      break;
    case File::DeleteOneShort:
      dir.Write("frames.tmp", DeleteList(12)), f.frame_count = 13;
      break;
    case File::None:
      break;
  }
  f.file_path = dir.File("frames.tmp");
  if (c.kind == Kind::Receive) {
    f.data_type = kItems;
    f.dest_file_name = dir.File(c.receive_into_missing_folder ? "no/such/out.txt" : "out.txt");
  }
}

// What a case's job ended with, as a one-row job's outcome tells it.
template <typename Outcome>
void CheckOutcome(const StateCase& c, const Outcome& out) {
  EXPECT_EQ(out.row_state, StateNumber(c.state));
  EXPECT_EQ(out.status.substr(0, c.status_prefix.size()), c.status_prefix);
  const std::string state = std::to_string(StateNumber(c.state));
  EXPECT_EQ(out.result_key, std::u16string(state.begin(), state.end()));
  EXPECT_EQ(out.final_result, c.state == WorkerState::Done ? 0 : -1);
  EXPECT_EQ(out.modal, c.state == WorkerState::Done ? platform::ModalResult::Ok
                                                    : platform::ModalResult::Cancel);
}

// Every case, LAN and WAN.
inline const std::vector<StateCase>& Cases() {
  static const std::vector<StateCase> cases = [] {
    const Kind S = Kind::Send, R = Kind::Receive, D = Kind::Delete;
    std::vector<StateCase> v = {
        // LAN
        {"SendDone", S, true, File::Items773, "", WorkerState::Done, u"下发成功, 17 条("},
        {"SendOrDeleteDone", Kind::SendOrDelete, true, File::Items773, "", WorkerState::Done,
         u"删除成功, 17 条("},
        {"SendFileOpenError", S, true, File::Missing, "", WorkerState::FileOpenError,
         u"文件打开异常"},
        {"SendRefused", S, true, File::Items773, "refuse", WorkerState::ConnectError, u"连接异常"},
        {"SendRejected", S, true, File::Items773, "reject=2", WorkerState::TransferFailed,
         u"下发失败"},
        {"SendPartialBlock", S, true, File::Partial, "", WorkerState::TransferFailed, u"下发失败"},
        {"SendCountMismatch", S, true, File::OneFrameShort, "", WorkerState::TransferFailed,
         u"下发失败"},
        {"SendOrDeleteRejected", Kind::SendOrDelete, true, File::Items773, "reject=1",
         WorkerState::TransferFailed, u"删除失败"},
        {"ReceiveDone", R, true, File::None, "", WorkerState::Done, u"回收成功!(3 条,"},
        {"ReceiveFileOpenError", R, true, File::None, "", WorkerState::FileOpenError,
         u"文件打开异常"},
        {"ReceiveRefused", R, true, File::None, "refuse", WorkerState::ConnectError, u"连接异常"},
        // Five 500 ms attempts on each of six connections: the budget of 5.
        {"ReceiveSilentAfterTheReconnectBudget", R, true, File::None, "silent",
         WorkerState::TransferFailed, u"回收失败"},
        {"DeleteDone", D, true, File::DeleteTwelve, "", WorkerState::Done, u"删除成功!("},
        // A refusing status still acknowledges a delete order.
        {"DeleteRejectedStillDone", D, true, File::DeleteTwelve, "reject=2", WorkerState::Done,
         u"删除成功!("},
        {"DeleteFileOpenError", D, true, File::Missing, "", WorkerState::FileOpenError,
         u"文件打开异常"},
        {"DeleteRefused", D, true, File::DeleteTwelve, "refuse", WorkerState::ConnectError,
         u"连接异常"},
        {"DeleteSilent", D, true, File::DeleteTwelve, "silent", WorkerState::TransferFailed,
         u"删除失败"},
        {"DeletePartialBlock", D, true, File::DeletePartial, "", WorkerState::TransferFailed,
         u"删除失败"},
        {"DeleteCountMismatch", D, true, File::DeleteOneShort, "", WorkerState::TransferFailed,
         u"删除失败"},
        // WAN, through the relay
        {"WanSendDone", S, false, File::Items773, "", WorkerState::Done, u"下发成功, 17 条("},
        {"WanReceiveDone", R, false, File::None, "", WorkerState::Done, u"回收成功!(3 条,"},
        {"WanDeleteDone", D, false, File::DeleteTwelve, "", WorkerState::Done, u"删除成功!("},
        {"WanSendHostLookupFailed", S, false, File::Items773, "", WorkerState::HostLookupFailed,
         u"域名解析失败", "no-relay.invalid"},
        {"WanReceiveHostLookupFailed", R, false, File::None, "", WorkerState::HostLookupFailed,
         u"域名解析失败", "no-relay.invalid"},
        {"WanSendUnknownId", S, false, File::Items773, "", WorkerState::NotRegistered,
         u"无注册信息", "localhost", kScaleId + 1},
        {"WanDeleteLogin4", D, false, File::DeleteTwelve, "login=4", WorkerState::NotRegistered,
         u"无注册信息"},
        {"WanSendWrongPassword", S, false, File::Items773, "", WorkerState::WrongPassword,
         u"密码错误", "localhost", kScaleId, "Kq7wrong"},
        {"WanReceiveLogin5", R, false, File::None, "login=5", WorkerState::WrongPassword,
         u"密码错误"},
        {"WanSendSilentRelay", S, false, File::Items773, "silent", WorkerState::CommError,
         u"通讯异常"},
        {"WanDeleteSilentRelay", D, false, File::DeleteTwelve, "silent", WorkerState::CommError,
         u"通讯异常"},
        {"WanSendLoginAttemptsRunOut", S, false, File::Items773, "login=6",
         WorkerState::ConnectError, u"连接异常"},
        {"WanReceiveLoginAttemptsRunOut", R, false, File::None, "login=6",
         WorkerState::ConnectError, u"连接异常"},
        {"WanDeleteLoginAttemptsRunOut", D, false, File::DeleteTwelve, "login=6",
         WorkerState::ConnectError, u"连接异常"},
    };
    for (StateCase& c : v)
      c.receive_into_missing_folder = std::string(c.name) == "ReceiveFileOpenError";
    // The relay's answer is late, so the counter jumps while the worker
    // waits for it; the attempt after it finds 10 s gone.
    StateCase timeout{"WanSendTimeout",     S,      false, File::Items773, "login=6,late=100",
                      WorkerState::Timeout, u"超时"};
    timeout.make_ten_seconds_pass = true;
    v.push_back(timeout);
    StateCase receive_timeout = timeout;
    receive_timeout.name = "WanReceiveTimeout";
    receive_timeout.kind = R;
    receive_timeout.file = File::None;
    v.push_back(receive_timeout);
    return v;
  }();
  return cases;
}

}  // namespace veltrax::testing::worker_states
