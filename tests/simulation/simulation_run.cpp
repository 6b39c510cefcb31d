#include "simulation/simulation_run.h"

#include <memory>

#include "exports/transfer_calls.h"
#include "platform/codepage.h"
#include "platform/profile_ini.h"
#include "platform/sim/sim_env.h"
#include "platform/sim/sim_network.h"
#include "platform/system_env.h"
#include "platform/view.h"
#include "records/table_catalog.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"
#include "simulation/invariants.h"
#include "simulation/sim_view.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Network;
using platform::sim::Scheduler;

constexpr uint16_t kFirstPort = 4000;
constexpr int kSecondJobScale = 9;
constexpr uint32_t kMainJob = 1;
constexpr uint32_t kSecondJob = 2;
constexpr uint64_t kAfterBoundMs = 3600 * 1000;
// How long the library may go on calling on a connection after a call told
// it that the scale reset or closed it: a moment, not a time-out.
constexpr uint64_t kUseAfterGoneMs = 1000;

// The host's view factory is set for one run and cleared after it.
class ActiveWorld {
 public:
  ActiveWorld() = default;
  ~ActiveWorld() { platform::SetViewFactory(nullptr); }
  ActiveWorld(const ActiveWorld&) = delete;
  ActiveWorld& operator=(const ActiveWorld&) = delete;
};

// A call as the exported function makes it: nothing thrown gets out.
template <typename Call>
int32_t AsExported(Call call) {
  try {
    return call();
  } catch (...) {
    return -1;
  }
}

std::string AddressIni(const Scenario& s) {
  std::string ini;
  std::vector<int> scales = s.scales;
  scales.push_back(kSecondJobScale);
  for (int k : scales) {
    ini += "[" + std::to_string(k) + "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(kFirstPort + k) +
           "\r\n";
  }
  return ini;
}

std::string ScaleList(const std::vector<int>& scales) {
  std::string list;
  for (int k : scales) list += (list.empty() ? "" : ",") + std::to_string(k);
  return list;
}

int32_t ResultOf(const testing::TempDir& dir, int scale) {
  const std::u16string value =
      platform::ProfileIni(dir.Path16() + u"ScaleAddress.ini")
          .ReadString(platform::AnsiToUtf16(std::to_string(scale)), u"RESULT", u"-99");
  return static_cast<int32_t>(std::stol(platform::Utf16ToAnsi(value)));
}

}  // namespace

RunResult RunSeed(uint64_t seed, bool trace) {
  RunResult result;
  result.seed = seed;
  const Scenario s = MakeScenario(seed);
  result.scenario = s;

  testing::TempDir dir;
  dir.Write("ScaleAddress.ini", AddressIni(s));
  const ConversionSettings settings = ReadConversionSettings(dir.Path16());
  if (s.kind == JobKind::Send || s.kind == JobKind::SendOrDelete)
    dir.Write("send.txt", SendFile(s));
  dir.Write("seed.txt", SeedFile(s));
  const std::vector<uint32_t> second_numbers = {5, 6, 7};
  if (s.second_job) dir.Write("second.txt", HostDataLines(1209, second_numbers));

  Scheduler scheduler(seed);
  scheduler.EnableTrace(trace);
  scheduler.SetTickBase(s.tick_base);
  scheduler.SetThreadFailureRate(s.thread_failures);
  Network network(scheduler);
  network.SetLatency(s.latency_lo, s.latency_hi);
  network.SetPartialSendRate(s.partial_send);

  // What each scale holds before the job, by the simulator's own tables.
  const std::vector<sim::Frame> seed_frames =
      ConvertedFrames(dir, "seed.txt", s.table, 0, settings);
  std::vector<std::unique_ptr<SimScale>> scales;
  for (size_t i = 0; i < s.scales.size(); ++i) {
    scales.push_back(std::make_unique<SimScale>(scheduler, network, s.scales[i], s.profiles[i]));
    for (const sim::Frame& f : seed_frames) scales.back()->Tables().Apply(f);
    for (const sim::Bytes& record : s.records_before)
      scales.back()->Tables().Put(static_cast<uint16_t>(s.table), record);
    network.Listen(static_cast<uint16_t>(kFirstPort + s.scales[i]), scales.back().get());
  }
  SimScale second(scheduler, network, kSecondJobScale, FaultProfile{});
  network.Listen(kFirstPort + kSecondJobScale, &second);
  std::vector<Contents> before;
  for (auto& scale : scales) before.push_back(ContentsOf(scale->Tables(), s.table));

  Expectation expect;
  expect.kind = s.kind;
  expect.table = s.table;
  expect.from_no = s.from_no;
  expect.to_no = s.to_no;
  if (s.kind == JobKind::Send || s.kind == JobKind::SendOrDelete) {
    expect.sent = ConvertedFrames(dir, "send.txt", s.table, s.kind == JobKind::SendOrDelete ? 1 : 0,
                                  settings);
  }
  if (s.kind == JobKind::Delete) {
    expect.sent = DeleteFrames(dir, s.table, s.from_no, s.to_no);
  }
  expect.plu_name2_off = settings.plu_name2_off;
  for (const FaultProfile& p : s.profiles) {
    const bool unfilled = p.reply_crc != sim::ReplyCrc::kRight;
    const bool answers_twice = p.duplicate != 0 || p.stale != 0 || p.stale_for_ever;
    if ((unfilled && p.garble != 0) || (p.short_reply != 0 && answers_twice)) {
      expect.undetectable_changes = true;
    }
  }

  // The library runs on the simulated side: virtual time, the simulated
  // network, the simulated disk.
  platform::sim::SimEnv env(&scheduler, &network, platform::SystemEnv());
  ActiveWorld world;
  std::vector<std::shared_ptr<SimView>> views;
  platform::SetViewFactory([&]() -> std::shared_ptr<platform::View> {
    const uint32_t job = scheduler.CurrentTag();
    auto view = std::make_shared<SimView>(scheduler, job,
                                          job == kMainJob ? s.stop_at : platform::sim::kNever);
    views.push_back(view);
    return view;
  });

  // The received file is on the simulated disk, which fills at the byte the
  // scenario chose: anywhere in the file a sound receive writes, or not at
  // all when that lies beyond it.
  const std::string recv_path = dir.File("received.txt");
  if (s.kind == JobKind::Receive && s.disk_limited && !before.empty()) {
    expect.disk_limited = true;
    expect.disk_bytes = ExpectedFile(expect, before[0]).bytes.size() * s.disk_fill / 1000;
    env.SetFileByteLimit(env.AnsiToUtf16(recv_path), expect.disk_bytes);
  }
  uint64_t main_end = 0;
  int32_t second_returned = 0;
  const std::string list = ScaleList(s.scales);
  const std::string send_path = dir.File("send.txt");
  const std::string second_path = dir.File("second.txt");
  const Scheduler::Outcome outcome = scheduler.Run(
      [&] {
        scheduler.SetCurrentTag(kMainJob);
        SetApplicationPath(dir.Path().c_str());
        switch (s.kind) {
          case JobKind::Send:
            result.returned = AsExported([&] {
              return SendCall(env, list.c_str(), s.table, send_path.c_str(), 0, 0, false);
            });
            break;
          case JobKind::SendOrDelete:
            result.returned = AsExported([&] {
              return SendCall(env, list.c_str(), s.table, send_path.c_str(), 0, 1, true);
            });
            break;
          case JobKind::Receive:
            result.returned = AsExported([&] {
              return RecvCall(env, s.scales[0], s.table, s.from_no, s.to_no, recv_path.c_str());
            });
            break;
          case JobKind::Delete:
            result.returned = AsExported(
                [&] { return DeleteCall(env, list.c_str(), s.table, s.from_no, s.to_no); });
            break;
        }
        main_end = scheduler.Now();
        scheduler.Trace("main job returns " + std::to_string(result.returned));
        if (s.second_job) {
          scheduler.SetCurrentTag(kSecondJob);
          second_returned = AsExported([&] {
            return SendCall(env, std::to_string(kSecondJobScale).c_str(), 1209, second_path.c_str(),
                            0, 0, false);
          });
          scheduler.Trace("second job returns " + std::to_string(second_returned));
        }
      },
      JobBoundMs(s) + kAfterBoundMs);
  result.virtual_ms = scheduler.Now();
  result.switches = scheduler.Switches();
  result.tasks = scheduler.TasksStarted();
  result.ended = scheduler.AllTasksEnded();

  Verdict verdict(result.violations);
  if (outcome == Scheduler::Outcome::Deadlock)
    verdict.Fail("every task waits for something that never comes");
  if (outcome == Scheduler::Outcome::TimeLimit) verdict.Fail("the run did not end in virtual time");
  if (outcome == Scheduler::Outcome::AllEnded && main_end > JobBoundMs(s))
    verdict.Fail("the job took " + std::to_string(main_end) + " ms, past its bound of " +
                 std::to_string(JobBoundMs(s)) + " ms");

  // A frame goes whole or its connection goes: no scale's stream holds the
  // start of a frame followed by another frame. A connection the scale reset
  // or closed is seen at once, not used on for whole time-outs.
  for (const auto& scale : scales) {
    if (!scale->BrokenStream().empty())
      verdict.Fail("scale " + std::to_string(scale->Number()) + ": " + scale->BrokenStream());
  }
  if (!second.BrokenStream().empty())
    verdict.Fail("the second job's scale: " + second.BrokenStream());
  if (network.LongestUseAfterGone() > kUseAfterGoneMs)
    verdict.Fail("the library went on with " + network.UseAfterGoneNote());

  expect.job_end_ms = main_end;
  const bool stopped = !views.empty() && views.front()->StopPressed();
  for (size_t i = 0; i < s.scales.size(); ++i) result.states.push_back(ResultOf(dir, s.scales[i]));
  if (outcome == Scheduler::Outcome::AllEnded) {
    for (const auto& view : views) CheckReportsStayInTheirJob(*view, verdict);
    RowClaims claims;
    for (size_t i = 0; i < s.scales.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      claims = ClaimsOf(views.empty() ? std::vector<PostedText>{} : views.front()->Posted(), row,
                        kMainJob, s.kind);
      CheckRow(expect, result.states[i], stopped, claims, before[i],
               ContentsOf(scales[i]->Tables(), s.table), dir.Read("received.txt"),
               "row " + std::to_string(row), verdict);
    }
    CheckResultCode(result.returned, result.states, stopped, verdict);
    if (s.second_job && views.size() >= 2) {
      Expectation second_expect;
      second_expect.kind = JobKind::Send;
      second_expect.table = 1209;
      second_expect.sent = ConvertedFrames(dir, "second.txt", 1209, 0, settings);
      const int32_t state = ResultOf(dir, kSecondJobScale);
      CheckRow(second_expect, state, false,
               ClaimsOf(views[1]->Posted(), 1, kSecondJob, JobKind::Send), Contents{},
               ContentsOf(second.Tables(), 1209), std::string(), "second job's row", verdict);
      CheckResultCode(second_returned, {state}, false, verdict);
    }
  }
  if (trace) result.trace = scheduler.TraceLines();
  return result;
}

}  // namespace veltrax::simulation
