// One simulated run as its seed decides it: the job (kind, table, scales,
// records, range), each scale's faults and tables, the network, and whether
// the operator presses Stop and then starts a second job.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_scheduler.h"
#include "scale-sim/sim_frame.h"
#include "simulation/sim_scale.h"
#include "simulation/table_rules.h"

namespace veltrax::simulation {

enum class JobKind { Send, SendOrDelete, Receive, Delete };
const char* KindName(JobKind kind);

struct Scenario {
  uint64_t seed = 0;
  JobKind kind = JobKind::Send;
  int32_t table = 1209;
  std::vector<int> scales;             // scale numbers of the job's rows
  std::vector<FaultProfile> profiles;  // per row
  std::vector<uint32_t> numbers;       // send: the record numbers (1999: blocks) of the host file
  std::vector<uint32_t> seeded;        // numbers each scale holds before the job
  std::vector<std::array<uint32_t, 3>> keys;       // table 1216: the keys held before
  std::vector<std::array<uint32_t, 3>> send_keys;  // table 1216: the keys sent
  // Tables no host file fills (and 1992, 1999 before a receive, 1999 before
  // a send): the records each scale holds before the job, as it stores them.
  std::vector<sim::Bytes> records_before;
  // Receive: the disk fills once the file holds disk_fill per mille of the
  // bytes a sound receive writes (0: at its first byte, the mark).
  bool disk_limited = false;
  uint32_t disk_fill = 0;
  int32_t from_no = 0, to_no = 0;  // receive and delete
  uint64_t stop_at = platform::sim::kNever;
  bool second_job = false;  // after a stopped job: a send to a sound scale
  uint32_t tick_base = 0;
  uint32_t latency_lo = 0, latency_hi = 2;
  uint32_t partial_send = 0;
  uint32_t thread_failures = 0;

  std::string Describe() const;
};

// The host data file of a send for these numbers (8-bit text, CR LF lines);
// an old variant gives other texts, for what the scales held before.
std::string HostDataLines(int32_t table, const std::vector<uint32_t>& numbers, bool old = false);

// The host lines of table 1216 entries for these keys.
std::string KeyedLines(const std::vector<std::array<uint32_t, 3>>& keys);

// The host data file of the scenario's send (tables 1238 and 1999 too), and
// the one that fills the scales before the job (empty when records_before
// does).
std::string SendFile(const Scenario& scenario);
std::string SeedFile(const Scenario& scenario);

Scenario MakeScenario(uint64_t seed);

}  // namespace veltrax::simulation
