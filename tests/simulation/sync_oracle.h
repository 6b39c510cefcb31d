// The sync simulation's judge. Its reference scale is a model of what the
// host file says each scale holds: the file's records put one by one into
// an empty table of the simulator's own. Against it and against what the
// simulated scales really hold it checks every sync that was not killed:
//   - every "up to date" says what it rests on, and that is what happened:
//     "recorded" alone only where nothing was sent to the scale and it
//     was not received; "sent" only where the sync's changes reached it
//     and each ended acknowledged, and "sent" alone only where its table
//     was cleared first; "verified" only where a receive of it ended well
//     in that run;
//   - a scale it calls up to date holds exactly the reference, where that
//     claim rests on what it sent (a full send) or on a receive
//     (--verify); where it rests on the recorded state, it does on every
//     record nobody else wrote since the scale was last seen exact;
//   - every record a state file says a scale holds is one some sync sent
//     or received, and the scale holds it so, unless another host wrote it;
//   - its summary and exit code agree with its lines, and in a world with
//     no fault every scale ends up to date.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scale-sim/sim_frame.h"
#include "scale-sim/sim_tables.h"
#include "simulation/invariants.h"

namespace veltrax::simulation {

// A table's records by the key a sync gives them ("1001", "0.1.2"), as the
// scale stores them.
using Held = std::map<std::string, sim::Bytes>;
Held HeldOf(const sim::Tables& tables, int32_t table);
void PutHeld(sim::Tables& tables, int32_t table, const Held& held);

struct Reference {
  Held held;
  std::map<std::string, std::string> digests;  // of each record's bytes as a send sends them
};
// What a scale holds after the table is cleared and the file at host_path
// sent, with the settings of the application folder app_dir.
Reference ReferenceOf(const std::string& app_dir, const std::string& host_path, int32_t table);

// What the simulated side saw happen to one scale in one sync.
struct ScaleTraffic {
  int changes = 0;        // the send and delete jobs that named it
  int acknowledged = 0;   // of them, those that returned 0 or whose row for it ended Done
  bool cleared = false;   // one of them was a clear (a delete of 0 to 0)
  bool received = false;  // a receive of its table ended with 0
  uint64_t applied = 0;   // frames that changed its table, as the scale counted them
};

// What one sync that ran to its end printed and left.
struct SyncSeen {
  std::string label;  // "round 3"
  bool verify = false;
  int exit_code = 0;
  std::string out;
  std::vector<int> scales;
  std::vector<Held> held;                // per scale, after the sync
  std::vector<ScaleTraffic> traffic;     // per scale
  std::vector<std::string> state_files;  // per scale, "" when it has none
  bool sound = false;                    // no fault stood in any scale's way
};

class SyncOracle {
 public:
  SyncOracle(int32_t table, size_t scales) : table_(table), taint_(scales) {}

  // The reference of a round's file; every record of it is one a sync may
  // send from now on.
  void Learn(const Reference& reference);
  // Another host wrote these keys of a scale's table; a scale was reset.
  void Written(size_t scale, const std::set<std::string>& keys);
  void Reset(size_t scale);

  void Check(const SyncSeen& seen, const Reference& reference, Verdict& verdict);

 private:
  struct Taint {
    bool whole = false;
    std::set<std::string> keys;
  };
  // What an "up to date" says it rests on.
  struct Basis {
    bool sent = false, verified = false, recorded = false;
    bool operator==(const Basis& o) const {
      return sent == o.sent && verified == o.verified && recorded == o.recorded;
    }
  };
  struct Line {
    bool found = false;
    bool up_to_date = false;
    bool said_basis = false;  // up to date with words of a basis the judge knows
    Basis basis;
    bool nothing_sent = false;     // "holds the file already ...; nothing sent"
    bool held_by_receive = false;  // "... already by its receive; ..."
  };
  Line LineOf(const std::string& out, int scale) const;
  bool Tainted(size_t scale, const std::string& key) const;
  void CheckBasis(const SyncSeen& seen, size_t i, const Line& line, Verdict& verdict) const;
  void CheckClaim(const SyncSeen& seen, size_t i, const Line& line, const Reference& reference,
                  Verdict& verdict);
  void CheckState(const SyncSeen& seen, size_t i, Verdict& verdict);
  void CheckSummary(const SyncSeen& seen, int up_to_date, int recorded, Verdict& verdict) const;

  const int32_t table_;
  std::vector<Taint> taint_;
  std::map<std::string, sim::Bytes> sent_;      // digest -> the record as stored
  std::map<std::string, sim::Bytes> received_;  // digests a --verify recorded
};

// A state file's records: key -> digest ("?" for unknown); empty for a
// text that is not a whole state file.
std::map<std::string, std::string> StateRecords(const std::string& text);

}  // namespace veltrax::simulation
