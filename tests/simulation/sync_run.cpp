#include "simulation/sync_run.h"

#include <memory>

#include "exports/transfer_call.h"
#include "platform/sim/sim_env.h"
#include "platform/sim/sim_network.h"
#include "platform/system_env.h"
#include "platform/view.h"
#include "simulation/sync_host.h"
#include "simulation/sync_oracle.h"
#include "support/temp_dir.h"
#include "veltrax.h"
#include "veltrax/sync_command.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Network;
using platform::sim::Random;
using platform::sim::Scheduler;

// A round whose sync has not ended by then has hung: far above what the
// workers' budgets allow a sync of a few hundred records.
constexpr uint64_t kRoundLimitMs = 6 * 3600 * 1000;
// A network this quick answers within every time-out of the workers.
constexpr uint32_t kQuickNetworkMs = 20;
constexpr uint32_t kOutsiderVersion = 7;  // texts no host file of the scenario has

struct World {
  World(const SyncScenario& s, const SyncRound& round, uint64_t key, const std::vector<Held>& held)
      : scheduler(Random::Mix(key)), network(scheduler) {
    network.SetLatency(0, round.latency_hi);
    for (size_t i = 0; i < s.scales; ++i) {
      const int number = int(i) + 1;
      scales.push_back(std::make_unique<SimScale>(scheduler, network, number, round.profiles[i]));
      PutHeld(scales.back()->Tables(), s.table, held[i]);
      network.Listen(uint16_t(kSyncFirstPort + number), scales.back().get());
    }
  }
  Scheduler scheduler;
  Network network;
  std::vector<std::unique_ptr<SimScale>> scales;
};

std::string AddressIni(const SyncScenario& s, bool name2) {
  std::string ini = "[System]\r\nPluName2Flag=" + std::string(name2 ? "1" : "0") + "\r\n";
  for (size_t i = 1; i <= s.scales; ++i) {
    ini += "[" + std::to_string(i) +
           "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(kSyncFirstPort + i) + "\r\n";
  }
  return ini;
}

std::string ConfigIni(bool sell_by_date) {
  return "[System]\r\nThirdSoftSellByDateMode=" + std::string(sell_by_date ? "1" : "0") + "\r\n";
}

SyncLine LineOfKey(const std::string& key, uint32_t version) {
  SyncLine line;
  line.version = version;
  size_t at = 0;
  for (size_t part = 0; part < 3 && at <= key.size(); ++part) {
    const size_t dot = std::min(key.find('.', at), key.size());
    line.key[part] = uint32_t(std::stoul(key.substr(at, dot - at)));
    at = dot + 1;
  }
  return line;
}

// Another host writes the scale's table: a few records changed (sent with
// texts of its own), one added, one deleted. Returns the keys it wrote.
std::set<std::string> Overwrite(const testing::TempDir& dir, int32_t table, bool extended,
                                Random& rng, Held* held) {
  std::vector<SyncLine> lines;
  std::set<std::string> keys;
  for (uint32_t k = rng.Between(1, 3); k > 0 && !held->empty(); --k) {
    auto it = held->begin();
    std::advance(it, rng.Below(uint32_t(held->size())));
    lines.push_back(LineOfKey(it->first, kOutsiderVersion));
  }
  const uint32_t added = 1000 + rng.Below(50);
  lines.push_back(
      LineOfKey(table == 1216 ? "1.7." + std::to_string(1 + added % 11) : std::to_string(added),
                kOutsiderVersion));
  dir.Write("outsider.txt", SyncFileText(table, lines, extended));
  for (const auto& [key, record] : ReferenceOf(dir.Path(), dir.File("outsider.txt"), table).held) {
    (*held)[key] = record;
    keys.insert(key);
  }
  if (held->size() > 1 && rng.Chance(600)) {
    auto it = held->begin();
    std::advance(it, rng.Below(uint32_t(held->size())));
    keys.insert(it->first);
    held->erase(it);
  }
  return keys;
}

tool::Command SyncCommand(const testing::TempDir& dir, const SyncScenario& s,
                          const SyncRound& round) {
  tool::Command c;
  c.kind = tool::CommandKind::Sync;
  c.file = dir.File("sync.txt");
  c.table = s.table;
  for (size_t i = 1; i <= s.scales; ++i) c.scales += (i > 1 ? "," : "") + std::to_string(i);
  c.app_dir = dir.Path();
  c.verify = round.verify;
  c.full = round.full;
  return c;
}

// What the jobs of a sync and the scale itself show of each scale: the
// judge takes the sync's words about what it sent and checked against it.
std::vector<ScaleTraffic> TrafficOf(const SyncHost& host, const World& world) {
  std::vector<ScaleTraffic> traffic(world.scales.size());
  for (const JobSeen& job : host.Jobs()) {
    for (int n : job.scales) {
      if (n < 1 || size_t(n) > traffic.size()) continue;
      ScaleTraffic& t = traffic[size_t(n) - 1];
      const auto ended = job.ended.find(n);
      // Done is the row state 0.
      const bool done =
          job.result == VELTRAX_OK || (ended != job.ended.end() && ended->second == 0);
      if (job.kind == tool::CommandKind::Recv) {
        t.received = t.received || job.result == VELTRAX_OK;
        continue;
      }
      ++t.changes;
      t.acknowledged += done ? 1 : 0;
      t.cleared =
          t.cleared || (job.kind == tool::CommandKind::Delete && job.from == 0 && job.to == 0);
    }
  }
  for (size_t i = 0; i < traffic.size(); ++i) traffic[i].applied = world.scales[i]->FramesApplied();
  return traffic;
}

bool Sound(const SyncRound& round) {
  for (const FaultProfile& p : round.profiles) {
    if (!p.Sound()) return false;
  }
  return round.latency_hi <= kQuickNetworkMs;
}

class Runner {
 public:
  Runner(uint64_t seed, bool trace)
      : s_(MakeSyncScenario(seed)),
        oracle_(s_.table, s_.scales),
        held_(s_.scales),
        rng_(Random::Mix(seed ^ 0x0775ull)),
        trace_(trace) {
    result_.seed = seed;
    result_.scenario = s_;
    dir_.Write("ScaleAddress.ini", AddressIni(s_, name2_));
    dir_.Write("config.ini", ConfigIni(sell_by_date_));
    platform::SystemEnv().CreateFolder(dir_.Path16() + u"tmp");
  }

  SyncRunResult Run() {
    for (size_t r = 0; r < s_.rounds.size(); ++r) {
      RunRound(s_.rounds[r], "round " + std::to_string(r + 1), r);
    }
    // The heal: no fault, nothing written behind the syncs' backs.
    SyncRound heal;
    heal.lines = s_.rounds.back().lines;
    heal.verify = true;
    heal.profiles.assign(s_.scales, FaultProfile{});
    RunRound(heal, "the heal's sync --verify", s_.rounds.size());
    heal.verify = false;
    const std::string out = RunRound(heal, "the sync after the heal", s_.rounds.size() + 1);
    for (size_t i = 1; i <= s_.scales; ++i) {
      const std::string line = "scale " + std::to_string(i) +
                               "  127.0.0.1:" + std::to_string(kSyncFirstPort + i) +
                               "  holds the file already by its recorded state; nothing sent; "
                               "up to date (recorded, not checked)\n";
      if (out.find(line) == std::string::npos) {
        Verdict(result_.violations)
            .Fail("the sync after the heal: scale " + std::to_string(i) +
                  " was not left with nothing to send");
      }
    }
    return result_;
  }

 private:
  void ChangeWorld(const SyncRound& round) {
    if (round.flip_name2 || round.flip_sell_by_date) {
      name2_ ^= round.flip_name2;
      sell_by_date_ ^= round.flip_sell_by_date;
      dir_.Write("ScaleAddress.ini", AddressIni(s_, name2_));
      dir_.Write("config.ini", ConfigIni(sell_by_date_));
    }
    for (size_t i : round.resets) {
      held_[i].clear();
      oracle_.Reset(i);
    }
    for (size_t i : round.overwrites)
      oracle_.Written(i, Overwrite(dir_, s_.table, !name2_, rng_, &held_[i]));
  }

  // Runs the round's sync; returns what it printed.
  std::string RunRound(const SyncRound& round, const std::string& label, size_t index) {
    ChangeWorld(round);
    dir_.Write("sync.txt", SyncFileText(s_.table, round.lines, !name2_));
    const Reference reference = ReferenceOf(dir_.Path(), dir_.File("sync.txt"), s_.table);
    oracle_.Learn(reference);
    World world(s_, round, s_.seed * 1009 + index, held_);
    world.scheduler.EnableTrace(trace_);
    platform::sim::SimEnv env(&world.scheduler, &world.network, platform::SystemEnv());
    KillSwitchEnv killable(env, round.kill_at);
    SyncHost host(world.scheduler, env, killable, dir_.Path());
    const tool::Command command = SyncCommand(dir_, s_, round);
    int exit_code = -1;
    const Scheduler::Outcome outcome = world.scheduler.Run(
        [&] {
          SetApplicationPath(dir_.Path().c_str());
          exit_code = tool::RunSync(killable, command, host.Io());
        },
        kRoundLimitMs);
    platform::SetViewFactory(nullptr);
    result_.virtual_ms += world.scheduler.Now();
    ++result_.syncs;
    for (size_t i = 0; i < s_.scales; ++i) held_[i] = HeldOf(world.scales[i]->Tables(), s_.table);
    Note(label, round, host, exit_code, world);
    Verdict verdict(result_.violations);
    if (outcome != Scheduler::Outcome::AllEnded) {
      verdict.Fail(
          label + ": the sync did not end (" +
          (outcome == Scheduler::Outcome::Deadlock ? "every task waits" : "past its time") + ")");
      return host.Out();
    }
    if (killable.Dead()) {
      ++result_.killed;
      return host.Out();
    }
    SyncSeen seen;
    seen.label = label;
    seen.verify = round.verify;
    seen.exit_code = exit_code;
    seen.out = host.Out();
    seen.sound = Sound(round);
    seen.traffic = TrafficOf(host, world);
    for (size_t i = 0; i < s_.scales; ++i) {
      seen.scales.push_back(int(i) + 1);
      seen.held.push_back(held_[i]);
      seen.state_files.push_back(dir_.Read("sync-state/scale" + std::to_string(i + 1) + "_" +
                                           std::to_string(s_.table) + ".state"));
    }
    oracle_.Check(seen, reference, verdict);
    return host.Out();
  }

  void Note(const std::string& label, const SyncRound& round, const SyncHost& host, int exit_code,
            const World& world) {
    if (!trace_) return;
    result_.trace.push_back("== " + label +
                            (round.kill_at != 0
                                 ? " (killed before step " + std::to_string(round.kill_at) + ")"
                                 : std::string()));
    for (const std::string& line : world.scheduler.TraceLines())
      result_.trace.push_back("  " + line);
    result_.trace.push_back("-- its output (exit " + std::to_string(exit_code) + "):");
    result_.trace.push_back(host.Out() + host.Err());
  }

  const SyncScenario s_;
  SyncOracle oracle_;
  std::vector<Held> held_;
  Random rng_;
  const bool trace_;
  testing::TempDir dir_;
  bool name2_ = true;
  bool sell_by_date_ = true;
  SyncRunResult result_;
};

}  // namespace

SyncRunResult RunSyncSeed(uint64_t seed, bool trace) { return Runner(seed, trace).Run(); }

}  // namespace veltrax::simulation
