#include "simulation/simulation_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "exports/transfer_call.h"
#include "handoff/worker_state.h"
#include "platform/profile_ini.h"
#include "platform/sim/sim_env.h"
#include "platform/sim/sim_network.h"
#include "platform/system_env.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "settings/address_book.h"
#include "simulation/invariants.h"
#include "simulation/reference_walker.h"
#include "simulation/run_digest.h"
#include "simulation/sim_view.h"
#include "simulation/table_rules.h"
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
// A network this quick (its longest one-way delay) answers within every
// time-out of the workers.
constexpr uint32_t kQuickNetworkMs = 20;
// Every run is bounded: in virtual time, in memory (the process's resident
// bytes above what it held when the run began) and on each connection
// (SimScale::kConnectionBytesBound). A run past a bound is stopped and is a
// violation: a fault that makes the library keep or send without end must
// not take the machine down with it.
constexpr uint64_t kRunBoundMs = 2 * 3600 * 1000;
constexpr uint64_t kMemoryBoundBytes = 512ull << 20;
// Past this, the run cannot be stopped in time: the process ends at once.
constexpr uint64_t kMemoryHardBoundBytes = 2 * kMemoryBoundBytes;
constexpr auto kMemoryWatchEvery = std::chrono::milliseconds(20);
// The cost judge holds the library to the reference walker's frames and
// time: at most one frame more per fault it met, and its time within
// kTimeShare of the walker's plus kMsPerFault per fault. It judges worlds
// whose delays cannot decide a time-out: the network's segment delays are
// drawn in the order of the segments on each connection, not by message,
// so on a slow network the two runs would meet different delays where they
// matter; a quick one takes at most a fraction of the shortest time-out.
constexpr double kTimeShare = 1.05;
constexpr uint64_t kMsPerFault = 1000;
constexpr uint32_t kJudgedLatencyMs = 25;
// Longer than any segment's way on a judged network.
constexpr uint64_t kSettleMs = 1000;

uint64_t RunLimitMs(const Scenario& s) {
  return std::min(JobBoundMs(s) + kAfterBoundMs, kRunBoundMs);
}

// The process's resident bytes (0 where the system does not tell).
uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      uint64_t kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return 0;
}

// Watches the memory of the run under way from a thread of its own: past
// the bound it raises the alarm, on which the run's scales pull the plug
// (the clients then fail and end); far past it, when the run could not be
// stopped, it names the seed and ends the process.
class MemoryWatch {
 public:
  static MemoryWatch& Get() {
    static MemoryWatch* watch = new MemoryWatch;  // lives as long as the process
    return *watch;
  }
  void Begin(uint64_t seed) {
    seed_.store(seed);
    baseline_.store(ResidentBytes());
    alarm_.store(false);
    active_.store(true);
  }
  void End() { active_.store(false); }
  const std::atomic<bool>* Alarm() const { return &alarm_; }
  bool Raised() const { return alarm_.load(); }

 private:
  MemoryWatch() {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(kMemoryWatchEvery);
        if (!active_.load()) continue;
        const uint64_t now = ResidentBytes(), base = baseline_.load();
        if (now <= base) continue;
        if (now - base > kMemoryBoundBytes) alarm_.store(true);
        if (now - base > kMemoryHardBoundBytes) {
          std::printf(
              "VIOLATION seed %llu: the run's memory grew by %llu MB, past %llu MB; "
              "the process stops\n",
              static_cast<unsigned long long>(seed_.load()),
              static_cast<unsigned long long>((now - base) >> 20),
              static_cast<unsigned long long>(kMemoryBoundBytes >> 20));
          std::fflush(stdout);
          std::_Exit(1);
        }
      }
    }).detach();
  }
  std::atomic<uint64_t> seed_{0};
  std::atomic<uint64_t> baseline_{0};
  std::atomic<bool> alarm_{false};
  std::atomic<bool> active_{false};
};

// A world's scales, as the seed makes them: the same in the library's run
// and in the reference walker's.
std::vector<std::unique_ptr<SimScale>> MakeScales(Scheduler& scheduler, Network& network,
                                                  const Scenario& s,
                                                  const std::vector<sim::Frame>& seed_frames) {
  std::vector<std::unique_ptr<SimScale>> scales;
  for (size_t i = 0; i < s.scales.size(); ++i) {
    scales.push_back(std::make_unique<SimScale>(scheduler, network, s.scales[i], s.profiles[i]));
    scales.back()->JudgeFrames();
    for (const sim::Frame& f : seed_frames) scales.back()->Tables().Apply(f);
    for (const sim::Bytes& record : s.records_before)
      scales.back()->Tables().Put(static_cast<uint16_t>(s.table), record);
    scales.back()->WatchAlarm(MemoryWatch::Get().Alarm());
    network.Listen(static_cast<uint16_t>(kFirstPort + s.scales[i]), scales.back().get());
  }
  return scales;
}

uint64_t SpanOf(const SimScale& scale) { return scale.LastActivityAt() - scale.FirstTryAt(); }

// One row as the reference walker did it.
struct ReferenceRow {
  WalkOutcome walk;
  uint64_t frames = 0;  // read by its scale
  uint64_t span_ms = 0;
  Contents after;
};

// The reference walker's run of the seed: a fresh copy of the world (the
// same scales, tables, faults and network), one walk per row from the
// job's own frames, no dialog, no Stop, no second job.
std::vector<ReferenceRow> RunReference(const Scenario& s, const Expectation& expect,
                                       const std::vector<sim::Frame>& seed_frames,
                                       uint64_t limit_ms, std::string* over_bound,
                                       std::vector<std::string>* trace) {
  Scheduler scheduler(s.seed);
  scheduler.EnableTrace(trace != nullptr);
  Network network(scheduler);
  network.SetLatency(s.latency_lo, s.latency_hi);
  network.SetPartialSendRate(s.partial_send);
  std::vector<std::unique_ptr<SimScale>> scales = MakeScales(scheduler, network, s, seed_frames);
  std::vector<ReferenceRow> rows(s.scales.size());
  size_t walks_ended = 0;
  WalkJob job;
  job.kind = s.kind == JobKind::Receive  ? WalkKind::Receive
             : s.kind == JobKind::Delete ? WalkKind::Delete
                                         : WalkKind::Send;
  for (const sim::Frame& f : expect.sent) job.frames.push_back(f.raw);
  job.table = static_cast<uint16_t>(s.table);
  job.from_no = s.from_no;
  job.to_no = s.to_no;
  scheduler.Run(
      [&] {
        for (size_t i = 0; i < s.scales.size(); ++i) {
          scheduler.Spawn("reference row " + std::to_string(i + 1), [&, i, job]() mutable {
            job.port = static_cast<uint16_t>(kFirstPort + s.scales[i]);
            SimScale* scale = scales[i].get();
            job.answered_by = [scale](uint64_t offset, const std::vector<uint8_t>& message) {
              return scale->AnsweredAt(offset, message);
            };
            WalkRow(scheduler, network, job, &rows[i].walk);
            ++walks_ended;
          });
        }
        // The host stays until the walks' last closes have reached their
        // scales, as the library's run lasts past its workers' ends.
        const std::function<bool()> all_ended = [&] { return walks_ended == rows.size(); };
        scheduler.Block(platform::sim::kNever, all_ended);
        scheduler.Sleep(kSettleMs);
      },
      limit_ms);
  if (trace != nullptr) {
    trace->push_back("the reference walker's run of the same world:");
    for (const std::string& line : scheduler.TraceLines()) trace->push_back("  " + line);
  }
  for (size_t i = 0; i < scales.size(); ++i) {
    rows[i].frames = scales[i]->FramesRead();
    rows[i].span_ms = SpanOf(*scales[i]);
    rows[i].after = ContentsOf(scales[i]->Tables(), s.table);
    if (!scales[i]->OverBound().empty() && over_bound->empty())
      *over_bound = "scale " + std::to_string(s.scales[i]) + ": " + scales[i]->OverBound();
  }
  return rows;
}

// Holds one row of the library's run to the reference walker's (rows the
// walker ended Done with the right data, every answer it took one the
// scale sent for that message: elsewhere the rules give no yardstick, or
// one that rests on luck): the row ends Done too, its scale read no more frames than
// the walker's plus one per fault the library's run met on it, and its
// traffic lasted no longer than kTimeShare times the walker's plus
// kMsPerFault per fault met. Both are measured at the scale, from the first
// connect try to the last thing on any connection, the same way for both.
RowCost JudgeCost(const Expectation& expect, const Contents& before, const ReferenceRow& ref,
                  const SimScale& scale, int32_t state, int row, Verdict& verdict) {
  RowCost cost;
  cost.row = row;
  cost.reference_state = ref.walk.state;
  cost.library_frames = scale.FramesRead();
  cost.reference_frames = ref.frames;
  cost.faults_met = scale.FaultsMet();
  cost.library_ms = SpanOf(scale);
  cost.reference_ms = ref.span_ms;
  if (ref.walk.state != kWalkDone || ref.walk.lucky) return cost;
  if (expect.kind == JobKind::Receive) {
    const std::vector<sim::Bytes> want = ExpectedRecords(expect, before);
    if (ref.walk.records != want) return cost;
  } else if (ref.after != ExpectedContents(expect.table, before, expect.sent)) {
    return cost;
  }
  cost.judged = true;
  const std::string at = "row " + std::to_string(row) + ": ";
  const std::string yardstick = "the protocol's rules end Done in " +
                                std::to_string(cost.reference_ms) + " ms and " +
                                std::to_string(cost.reference_frames) + " frames";
  if (state != StateNumber(WorkerState::Done))
    verdict.Fail(at + "ended in state " + std::to_string(state) + " where " + yardstick);
  if (cost.library_frames > cost.reference_frames + cost.faults_met)
    verdict.Fail(at + "the scale read " + std::to_string(cost.library_frames) + " frames where " +
                 yardstick + ", with " + std::to_string(cost.faults_met) + " faults met");
  const double allowed =
      kTimeShare * double(cost.reference_ms) + double(kMsPerFault * cost.faults_met);
  if (double(cost.library_ms) > allowed)
    verdict.Fail(at + "took " + std::to_string(cost.library_ms) + " ms where " + yardstick +
                 ", with " + std::to_string(cost.faults_met) + " faults met (allowed " +
                 std::to_string(uint64_t(allowed)) + " ms)");
  return cost;
}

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
      platform::ProfileIni(platform::SystemEnv(), dir.Path16() + u"ScaleAddress.ini")
          .ReadString(platform::SystemEnv().AnsiToUtf16(std::to_string(scale)), u"RESULT", u"-99");
  return static_cast<int32_t>(std::stol(platform::SystemEnv().Utf16ToAnsi(value)));
}

const char* AnswerName(platform::sim::Server::Connect answer) {
  switch (answer) {
    case platform::sim::Server::Connect::Accept:
      return "accepted";
    case platform::sim::Server::Connect::Refuse:
      return "refused";
    case platform::sim::Server::Connect::Stall:
      return "left hanging";
  }
  return "?";
}

// What passed on a scale's connections before `until` (virtual time): the
// bytes of each direction in order, however they were cut into segments.
void DigestScale(RunDigest& digest, const std::string& name, const SimScale& scale,
                 uint64_t until) {
  size_t n = 0;
  for (const SimScale::ConnectionLog& log : scale.Connections()) {
    if (log.tried_at >= until) break;
    const std::string at = name + " connection " + std::to_string(++n);
    digest.AddText(at, AnswerName(log.answer));
    std::string to_scale, to_host;
    for (const SimScale::WireChunk& chunk : log.chunks) {
      if (chunk.at >= until) break;
      (chunk.to_scale ? to_scale : to_host).append(chunk.bytes.begin(), chunk.bytes.end());
    }
    digest.Add(at + " read by the scale", to_scale);
    digest.Add(at + " sent by the scale", to_host);
    digest.AddText(at + " end", log.end_at < until ? log.end : "open");
  }
}

// The cells of a dialog's rows as they last stood, less the seconds a
// success text shows: those are time.
void DigestCells(RunDigest& digest, const std::string& name, const SimView& view) {
  static const std::regex seconds(R"(([(,])[0-9]+s\))");
  for (int row = 0; row < view.Rows(); ++row) {
    for (int column = 0; column < platform::kGridColumns; ++column) {
      digest.AddText(
          name + " row " + std::to_string(row) + " column " + std::to_string(column),
          std::regex_replace(platform::Utf16ToUtf8(view.Cell(column, row)), seconds, "$1?s)"));
    }
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// What the job left in its application folder besides the files the run
// wrote itself: names only (a frame file's name carries the process and
// the tick, so only its shape counts).
std::string FolderNames(const testing::TempDir& dir) {
  namespace fs = std::filesystem;
  static const std::regex frame_file(R"(frame-[0-9]+-[0-9]+\.dat)");
  static const char* const kRunsOwn[] = {"ScaleAddress.ini", "send.txt", "seed.txt", "second.txt",
                                         "received.txt"};
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir.Path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().lexically_relative(dir.Path()).generic_string();
    if (std::find(std::begin(kRunsOwn), std::end(kRunsOwn), name) != std::end(kRunsOwn)) continue;
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".frames") == 0) continue;
    names.push_back(std::regex_replace(name, frame_file, "frame-P-T.dat"));
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

std::string Utf16Le(const std::string& ansi) {
  std::string out;
  for (char c : ansi) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

RunResult RunSeed(uint64_t seed, bool trace, bool digest_text) {
  RunOptions options;
  options.trace = trace;
  options.digest_text = digest_text;
  return RunSeed(seed, options);
}

RunResult RunSeed(uint64_t seed, const RunOptions& options) {
  const bool trace = options.trace;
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
  scheduler.SetSpareTurns(options.spare_turns);
  scheduler.SetTickBase(s.tick_base);
  scheduler.SetThreadFailureRate(s.thread_failures);
  Network network(scheduler);
  network.SetLatency(s.latency_lo, s.latency_hi);
  network.SetPartialSendRate(s.partial_send);

  // What each scale holds before the job, by the simulator's own tables.
  const std::vector<sim::Frame> seed_frames =
      ConvertedFrames(dir, "seed.txt", s.table, 0, settings);
  MemoryWatch::Get().Begin(seed);
  std::vector<std::unique_ptr<SimScale>> scales = MakeScales(scheduler, network, s, seed_frames);
  SimScale second(scheduler, network, kSecondJobScale, FaultProfile{});
  second.JudgeFrames();
  second.WatchAlarm(MemoryWatch::Get().Alarm());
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
    expect.sent = DeleteOrders(static_cast<uint16_t>(s.table), s.from_no, s.to_no);
  }
  expect.plu_name2_off = settings.plu_name2_off;
  for (const FaultProfile& p : s.profiles) {
    const bool unfilled = p.reply_crc != sim::ReplyCrc::Right;
    const bool answers_twice = p.duplicate != 0 || p.stale != 0 || p.stale_for_ever ||
                               p.ack_twice != 0 || p.status_behind != 0;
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
  bool host_ended = false;
  const Scheduler::Outcome outcome = scheduler.Run(
      [&] {
        if (options.idle_wake_ms != 0) {
          scheduler.Spawn("idle", [&] {
            while (!host_ended && !scheduler.Aborting()) scheduler.Sleep(options.idle_wake_ms);
          });
        }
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
        host_ended = true;
      },
      RunLimitMs(s));
  result.virtual_ms = scheduler.Now();
  result.switches = scheduler.Switches();
  result.tasks = scheduler.TasksStarted();
  result.ended = scheduler.AllTasksEnded();

  Verdict verdict(result.violations);
  std::vector<std::string> reference_trace;
  if (outcome == Scheduler::Outcome::Deadlock)
    verdict.Fail("every task waits for something that never comes");
  if (outcome == Scheduler::Outcome::TimeLimit)
    verdict.Fail("the run did not end in virtual time (its bound " + std::to_string(RunLimitMs(s)) +
                 " ms)");
  if (MemoryWatch::Get().Raised())
    verdict.Fail("the run's memory grew past " + std::to_string(kMemoryBoundBytes >> 20) + " MB");
  for (const auto& scale : scales) {
    if (!scale->OverBound().empty())
      verdict.Fail("scale " + std::to_string(scale->Number()) + ": " + scale->OverBound());
  }
  if (!second.OverBound().empty()) verdict.Fail("the second job's scale: " + second.OverBound());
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
  // Every frame the library sent is one its table takes, by the scales'
  // own rules of each table.
  for (const auto& scale : scales) {
    if (!scale->Misshaped().empty())
      verdict.Fail("scale " + std::to_string(scale->Number()) +
                   " read a frame its table does not take: " + scale->Misshaped());
  }
  if (!second.Misshaped().empty())
    verdict.Fail("the second job's scale read a frame its table does not take: " +
                 second.Misshaped());
  if (network.LongestUseAfterGone() > kUseAfterGoneMs)
    verdict.Fail("the library went on with " + network.UseAfterGoneNote());

  // A world in which nothing stands in a sound scale's way: every thread
  // starts, and the network loses nothing (it never does) and is quick
  // enough for the shortest of the workers' time-outs (a delete order's
  // 200 ms, for the way there and back and the scale's own time).
  const bool world_sound = s.thread_failures == 0 && s.latency_hi <= kQuickNetworkMs;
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
      // A send-or-delete's scale that refuses the delete of a record it
      // lacks refuses a frame of the job, which fails the row.
      const bool refuses = s.kind == JobKind::SendOrDelete && FramesDelete(expect.sent) &&
                           s.profiles[i].lacking_status != 0;
      const bool due =
          !stopped && world_sound && s.profiles[i].Sound() && !refuses && !s.disk_limited;
      result.rows_due_done += due ? 1 : 0;
      CheckRowEndsDone(due, result.states[i], "row " + std::to_string(row), verdict);
    }
    CheckResultCode(result.returned, result.states, stopped, verdict);
    // The cost judge, in worlds where the reference walker can be run as
    // the library's run was: nobody pressed Stop, every thread started, the
    // disk takes the file, and the network is quick.
    if (!stopped && s.thread_failures == 0 && !s.disk_limited && s.latency_hi <= kJudgedLatencyMs) {
      // The rules themselves may go on for ever (a stale reply sets the
      // reconnect budget back): a walk past a bound of the run is stopped
      // there, ends failed and gives no yardstick; it is no fault of the
      // library's.
      std::string over_bound;
      const std::vector<ReferenceRow> reference = RunReference(
          s, expect, seed_frames, RunLimitMs(s), &over_bound, trace ? &reference_trace : nullptr);
      if (trace && !over_bound.empty())
        reference_trace.push_back("the reference walker's run stopped: " + over_bound);
      for (size_t i = 0; i < s.scales.size(); ++i)
        result.costs.push_back(JudgeCost(expect, before[i], reference[i], *scales[i],
                                         result.states[i], static_cast<int>(i) + 1, verdict));
    }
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
      result.rows_due_done += world_sound ? 1 : 0;
      CheckRowEndsDone(world_sound, state, "the second job's row", verdict);
    }
  }
  // The digest. A run in which the operator pressed Stop keeps only what
  // came before the press of its main job: how soon a worker sees Stop is
  // the workers' own affair, not what the run is held to.
  RunDigest digest(options.digest_text);
  const SimView* main_view = nullptr;
  const SimView* second_view = nullptr;
  for (const auto& view : views) {
    if (view->Job() == kMainJob && main_view == nullptr) main_view = view.get();
    if (view->Job() == kSecondJob && second_view == nullptr) second_view = view.get();
  }
  const uint64_t until = main_view != nullptr ? main_view->StopPressedAt() : platform::sim::kNever;
  digest.AddText("run", outcome == Scheduler::Outcome::AllEnded ? "ended" : "aborted");
  if (until != platform::sim::kNever) digest.AddText("main job", "stopped");
  for (size_t i = 0; i < scales.size(); ++i)
    DigestScale(digest, "scale " + std::to_string(s.scales[i]), *scales[i], until);
  if (until == platform::sim::kNever) {
    digest.AddNumber("main job returns", result.returned);
    for (size_t i = 0; i < result.states.size(); ++i)
      digest.AddNumber("row " + std::to_string(i + 1) + " RESULT", result.states[i]);
    if (main_view != nullptr) DigestCells(digest, "main dialog", *main_view);
    digest.AddText("received file", dir.Exists("received.txt") ? "present" : "absent");
    digest.Add("received file bytes", dir.Read("received.txt"));
    const std::string ini = dir.Read("ScaleAddress.ini");
    digest.Add("ScaleAddress.ini", Replaced(Replaced(ini, dir.Path(), "<folder>/"),
                                            Utf16Le(dir.Path()), Utf16Le("<folder>/")));
    digest.AddText("left in the folder", FolderNames(dir));
  } else {
    platform::ProfileIni book(platform::SystemEnv(), dir.Path16() + u"ScaleAddress.ini");
    for (const char16_t* key :
         {u"LANMode", u"ScaleNoList", u"DataType", u"DataFileName", u"DataFormat"}) {
      digest.AddText("TransLog " + platform::Utf16ToUtf8(key),
                     Replaced(platform::Utf16ToUtf8(book.ReadString(u"TransLog", key, u"-")),
                              dir.Path(), "<folder>/"));
    }
  }
  if (s.second_job) {
    digest.AddNumber("second job returns", second_returned);
    digest.AddNumber("second job's RESULT", ResultOf(dir, kSecondJobScale));
    if (second_view != nullptr) DigestCells(digest, "second dialog", *second_view);
    DigestScale(digest, "second job's scale", second, platform::sim::kNever);
  }
  MemoryWatch::Get().End();
  result.digest = digest.Value();
  result.digest_text = digest.Text();
  if (trace) {
    result.trace = scheduler.TraceLines();
    result.trace.insert(result.trace.end(), reference_trace.begin(), reference_trace.end());
  }
  return result;
}

}  // namespace veltrax::simulation
