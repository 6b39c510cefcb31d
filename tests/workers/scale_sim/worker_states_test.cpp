// Every final state of every worker kind, end to end: a filled slot, the
// thread entry on its own thread, a dialog running modally on a recorder, and
// the simulated scale or relay with a fault. Each case checks the row's
// state, its status text, the job's result and the RESULT written for the
// scale.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/report_worker_state.h"
#include "job/worker_state.h"
#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "support/fast_ticks.h"
#include "support/loopback_peer.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/scale_sim/worker_job.h"
#include "workers/send_worker.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;
constexpr uint16_t kSentItemSize = 200;
constexpr uint32_t kScaleId = 4711;
constexpr const char* kPassword = "Kq7pass";

// A frame-file block of count item records numbered from first.
std::string ItemBlock(uint32_t first, uint16_t count) {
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
std::string DeleteBlock(uint32_t number) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, kItems, 4, OpDelete, 1);
  PutU32Le(f + frame_layout::kPayload, number);
  SealFrame(f);
  return block;
}

// Items 1..17 in frames of 7, 7 and 3 records.
std::string SevenSevenThree() { return ItemBlock(1, 7) + ItemBlock(8, 7) + ItemBlock(15, 3); }

std::string DeleteList(uint32_t orders) {
  std::string file;
  for (uint32_t n = 1; n <= orders; ++n) file += DeleteBlock(n);
  return file;
}

enum class Kind { Send, SendOrDelete, Receive, Delete };

ReportKind ReportKindOf(Kind kind) {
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
  int32_t state;
  std::u16string status_prefix;  // the seconds that follow vary
  // WAN: what the slot names.
  const char* host = "localhost";
  uint32_t scale_id = kScaleId;
  const char* password = kPassword;
  bool receive_into_missing_folder = false;
  bool make_ten_seconds_pass = false;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Reads the real counter, plus 20 s from shortly after the relay answered a
// login (by then the answer has reached the worker, whose waits end at their
// time-out): the next login attempt then finds the overall limit passed.
class LoginClock : public testing::TickSourceEnv {
 public:
  // The worker pauses 200 ms between login attempts, so the jump must come
  // after the answer reached it and before that pause ends: as late in the
  // pause as it safely can, so that a worker slowed down (by a sanitizer, on
  // a busy machine) has had the answer long before.
  static constexpr int64_t kAnswerArrivesMs = 170;

  explicit LoginClock(sim::Endpoint* relay) : TickSourceEnv(Source(relay)) {}

 private:
  static std::function<uint32_t()> Source(sim::Endpoint* relay) {
    const uint32_t base = platform::SystemEnv().TickCount();
    const auto start = std::chrono::steady_clock::now();
    auto answered_at = std::make_shared<std::atomic<int64_t>>(-1);
    return [relay, base, start, answered_at] {
      const int64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
      uint32_t now = base + uint32_t(real);
      if (answered_at->load() < 0 && relay->GetCounters().replies > 0) answered_at->store(real);
      const int64_t answered = answered_at->load();
      if (answered >= 0 && real - answered >= kAnswerArrivesMs) now += 20000;
      return now;
    };
  }
};

class WorkerStates : public ::testing::TestWithParam<StateCase> {
 protected:
  void StartSim(const StateCase& c) {
    sim::SimConfig config;
    config.scale_ports = {0};
    config.relay = true;
    config.accounts = {{kScaleId, kPassword}};
    sim::Faults faults;
    std::string faults_text = c.fault;
    for (size_t at = 0; at < faults_text.size();) {
      const size_t comma = std::min(faults_text.find(',', at), faults_text.size());
      ASSERT_TRUE(sim::ApplyFault(faults_text.substr(at, comma - at), &faults)) << c.fault;
      at = comma + 1;
    }
    if (c.lan) {
      config.scale_faults = {faults};
    } else {
      config.relay_faults = faults;
    }
    ASSERT_EQ(sim_.Start(config), 0);
    // Items 3, 8 and 20 wait on the scale and on the relay's account.
    for (sim::Tables* t : {&sim_.ScaleTables(1), sim_.AccountTables(kScaleId)}) {
      for (uint32_t n : {3u, 8u, 20u}) {
        sim::Bytes record(480, 0);
        PutU32Le(record.data(), n);
        t->Put(kItems, record);
      }
    }
  }

  ScaleJobFields Fields(const StateCase& c) {
    ScaleJobFields f;
    f.Row = 1;
    if (c.lan) {
      f.Host = "127.0.0.1";
      // A refusing scale's closed port could be handed to another test's
      // listener at once; a port bound but never listening stays refused.
      f.Port = std::string(c.fault) == "refuse" ? refusing_.Port() : sim_.ScalePort(1);
      f.LANMode = 1;
    } else {
      f.Host = c.host;
      f.Port = sim_.RelayPort();
      f.LANMode = 0;
      f.ScaleId = c.scale_id;
      f.Password = c.password;
    }
    switch (c.file) {
      case File::Items773:
        dir_.Write("frames.tmp", SevenSevenThree()), f.FrameCount = 3;
        break;
      case File::Missing:
        f.FrameCount = 3;
        break;
      case File::Partial:
        dir_.Write("frames.tmp", ItemBlock(1, 7) + ItemBlock(8, 7) + std::string(100, '\2'));
        f.FrameCount = 3;
        break;
      case File::OneFrameShort:
        dir_.Write("frames.tmp", SevenSevenThree()), f.FrameCount = 4;
        break;
      case File::DeleteTwelve:
        dir_.Write("frames.tmp", DeleteList(12)), f.FrameCount = 12;
        break;
      case File::DeletePartial:
        dir_.Write("frames.tmp", DeleteList(2) + std::string(700, '\2'));
        f.FrameCount = 2;
        break;
      case File::DeleteOneShort:
        dir_.Write("frames.tmp", DeleteList(12)), f.FrameCount = 13;
        break;
      case File::None:
        break;
    }
    f.FilePath = dir_.File("frames.tmp");
    if (c.kind == Kind::Receive) {
      f.DataType = kItems;
      f.DestFileName = dir_.File(c.receive_into_missing_folder ? "no/such/out.txt" : "out.txt");
    }
    return f;
  }

  sim::ScaleSim sim_;
  RefusingPort refusing_;
  TempDir dir_;
};

TEST_P(WorkerStates, FinalStateReachesTheRowAndTheResult) {
  const StateCase& c = GetParam();
  StartSim(c);
  if (HasFatalFailure()) return;
  std::optional<LoginClock> clock;
  if (c.make_ten_seconds_pass) clock.emplace(sim_.Relay());
  OneRowJob job(clock ? static_cast<platform::Env&>(*clock) : platform::SystemEnv());

  const JobOutcome out = job.Run(Fields(c), ReportKindOf(c.kind));

  EXPECT_EQ(out.row_state, c.state);
  EXPECT_EQ(out.status.substr(0, c.status_prefix.size()), c.status_prefix);
  const std::string state = std::to_string(c.state);
  EXPECT_EQ(out.result_key, std::u16string(state.begin(), state.end()));
  EXPECT_EQ(out.final_result, c.state == Done ? 0 : -1);
  EXPECT_EQ(out.modal, c.state == Done ? platform::ModalResult::Ok : platform::ModalResult::Cancel);
}

const std::vector<StateCase>& Cases() {
  static const std::vector<StateCase> cases = [] {
    const Kind S = Kind::Send, R = Kind::Receive, D = Kind::Delete;
    std::vector<StateCase> v = {
        // LAN
        {"SendDone", S, true, File::Items773, "", Done, u"下发成功, 17 条("},
        {"SendOrDeleteDone", Kind::SendOrDelete, true, File::Items773, "", Done,
         u"删除成功, 17 条("},
        {"SendFileOpenError", S, true, File::Missing, "", FileOpenError, u"文件打开异常"},
        {"SendRefused", S, true, File::Items773, "refuse", ConnectError, u"连接异常"},
        {"SendRejected", S, true, File::Items773, "reject=2", TransferFailed, u"下发失败"},
        {"SendPartialBlock", S, true, File::Partial, "", TransferFailed, u"下发失败"},
        {"SendCountMismatch", S, true, File::OneFrameShort, "", TransferFailed, u"下发失败"},
        {"SendOrDeleteRejected", Kind::SendOrDelete, true, File::Items773, "reject=1",
         TransferFailed, u"删除失败"},
        {"ReceiveDone", R, true, File::None, "", Done, u"回收成功!(3 条,"},
        {"ReceiveFileOpenError", R, true, File::None, "", FileOpenError, u"文件打开异常"},
        {"ReceiveRefused", R, true, File::None, "refuse", ConnectError, u"连接异常"},
        // Five 500 ms attempts on each of six connections: the budget of 5.
        {"ReceiveSilentAfterTheReconnectBudget", R, true, File::None, "silent", TransferFailed,
         u"回收失败"},
        {"DeleteDone", D, true, File::DeleteTwelve, "", Done, u"删除成功!("},
        // A refusing status still acknowledges a delete order.
        {"DeleteRejectedStillDone", D, true, File::DeleteTwelve, "reject=2", Done, u"删除成功!("},
        {"DeleteFileOpenError", D, true, File::Missing, "", FileOpenError, u"文件打开异常"},
        {"DeleteRefused", D, true, File::DeleteTwelve, "refuse", ConnectError, u"连接异常"},
        {"DeleteSilent", D, true, File::DeleteTwelve, "silent", TransferFailed, u"删除失败"},
        {"DeletePartialBlock", D, true, File::DeletePartial, "", TransferFailed, u"删除失败"},
        {"DeleteCountMismatch", D, true, File::DeleteOneShort, "", TransferFailed, u"删除失败"},
        // WAN, through the relay
        {"WanSendDone", S, false, File::Items773, "", Done, u"下发成功, 17 条("},
        {"WanReceiveDone", R, false, File::None, "", Done, u"回收成功!(3 条,"},
        {"WanDeleteDone", D, false, File::DeleteTwelve, "", Done, u"删除成功!("},
        {"WanSendHostLookupFailed", S, false, File::Items773, "", HostLookupFailed, u"域名解析失败",
         "no-relay.invalid"},
        {"WanReceiveHostLookupFailed", R, false, File::None, "", HostLookupFailed, u"域名解析失败",
         "no-relay.invalid"},
        {"WanSendUnknownId", S, false, File::Items773, "", NotRegistered, u"无注册信息",
         "localhost", kScaleId + 1},
        {"WanDeleteLogin4", D, false, File::DeleteTwelve, "login=4", NotRegistered, u"无注册信息"},
        {"WanSendWrongPassword", S, false, File::Items773, "", WrongPassword, u"密码错误",
         "localhost", kScaleId, "Kq7wrong"},
        {"WanReceiveLogin5", R, false, File::None, "login=5", WrongPassword, u"密码错误"},
        {"WanSendSilentRelay", S, false, File::Items773, "silent", CommError, u"通讯异常"},
        {"WanDeleteSilentRelay", D, false, File::DeleteTwelve, "silent", CommError, u"通讯异常"},
        {"WanSendLoginAttemptsRunOut", S, false, File::Items773, "login=6", ConnectError,
         u"连接异常"},
        {"WanReceiveLoginAttemptsRunOut", R, false, File::None, "login=6", ConnectError,
         u"连接异常"},
        {"WanDeleteLoginAttemptsRunOut", D, false, File::DeleteTwelve, "login=6", ConnectError,
         u"连接异常"},
    };
    for (StateCase& c : v)
      c.receive_into_missing_folder = std::string(c.name) == "ReceiveFileOpenError";
    // The relay's answer is late, so the counter jumps while the worker
    // waits for it; the attempt after it finds 10 s gone.
    StateCase timeout{"WanSendTimeout",   S,       false,  File::Items773,
                      "login=6,late=100", Timeout, u"超时"};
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

INSTANTIATE_TEST_SUITE_P(Sim, WorkerStates, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
