// One seed of the sync simulation as the seed decides it: the table, the
// scales, and a series of rounds, each a change of the host data file and
// of the world around it (a scale reset, another host writing a scale's
// table, the conversion settings) followed by one `veltrax sync` under the
// round's faults, which may be killed between two of its steps. The
// runner adds the heal: rounds without faults that must converge.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/sim_scale.h"

namespace veltrax::simulation {

// One record of the host file: its number (table 1216: its key) and which
// of its texts the line carries.
struct SyncLine {
  std::array<uint32_t, 3> key{};  // numbered tables: key[0]
  uint32_t version = 0;
};

struct SyncRound {
  std::vector<SyncLine> lines;  // the file, in order (a number may come twice)
  bool verify = false;
  bool full = false;
  // Killed just before its kill_at-th step (a state written or removed, a
  // call started); 0: not killed.
  uint32_t kill_at = 0;
  std::vector<FaultProfile> profiles;  // per scale
  uint32_t latency_hi = 2;
  // Before the sync.
  std::vector<size_t> resets;      // scales whose tables are emptied
  std::vector<size_t> overwrites;  // scales another host writes to (a few records each)
  bool flip_name2 = false;         // ScaleAddress.ini [System] PluName2Flag turned over
  bool flip_sell_by_date = false;  // config.ini [System] ThirdSoftSellByDateMode turned over
};

struct SyncScenario {
  uint64_t seed = 0;
  int32_t table = 1209;
  size_t scales = 1;
  std::vector<SyncRound> rounds;

  std::string Describe() const;
};

// The tables a sync takes, and the numbers of the scales (a scale's port
// is kSyncFirstPort + its number).
inline constexpr int32_t kSyncTables[] = {1207, 1208, 1209, 1214, 1216};
inline constexpr uint16_t kSyncFirstPort = 5000;

SyncScenario MakeSyncScenario(uint64_t seed);

// The host data file of these lines (8-bit text, CR LF lines); extended:
// table 1207's lines in the extended layout (PluName2Flag=0).
std::string SyncFileText(int32_t table, const std::vector<SyncLine>& lines, bool extended);

}  // namespace veltrax::simulation
