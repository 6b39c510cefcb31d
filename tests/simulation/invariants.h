// What must hold after every run, whatever the faults: a row ends in a final
// state within its bound; a row that says Done is right (the scale holds
// exactly what was sent, the file holds exactly the scale's records in
// order, the range is gone); a failed row never claims more than the scale
// holds; the call's result agrees with its rows; no report reaches another
// job's dialog. Expected contents come from the simulator's own tables fed
// with the job's own frames (a delete's with the scales' own orders), and a
// received file's lines from the simulator's own received lines: not from
// the workers, nor from the library's line writers or delete list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scale-sim/sim_frame.h"
#include "scale-sim/sim_tables.h"
#include "simulation/scenario.h"
#include "simulation/sim_view.h"
#include "support/temp_dir.h"

namespace veltrax::simulation {

// Collects the violations of one run.
class Verdict {
 public:
  explicit Verdict(std::vector<std::string>& out) : out_(out) {}
  void Fail(const std::string& what) { out_.push_back(what); }

 private:
  std::vector<std::string>& out_;
};

struct ConversionSettings {
  bool sell_by_date = true;
  bool plu_name2_off = false;
};
ConversionSettings ReadConversionSettings(const std::u16string& app_path);

// The frames the job's own converter makes of a host file in dir. (A
// delete's orders are the scales' own: DeleteOrders of table_rules.h.)
std::vector<sim::Frame> ConvertedFrames(const testing::TempDir& dir, const std::string& host_file,
                                        int32_t table, int32_t delete_flag,
                                        const ConversionSettings& settings);

// Whether a send's frames delete what they carry (a send-or-delete of
// table 1207) rather than write it.
bool FramesDelete(const std::vector<sim::Frame>& frames);

// A table's records by key, in reading order: a number (big-endian, so the
// order is the number's), table 1216's three-part key, table 1992's name;
// table 1238's clock under one key.
using Contents = std::map<std::string, sim::Bytes>;
Contents ContentsOf(const sim::Tables& tables, int32_t table);

struct Expectation {
  JobKind kind = JobKind::Send;
  int32_t table = 0;
  std::vector<sim::Frame> sent;  // send, send-or-delete and delete: the job's frames
  int32_t from_no = 0, to_no = 0;
  bool plu_name2_off = false;
  // Receive: the disk took only disk_bytes bytes of the file.
  bool disk_limited = false;
  uint64_t disk_bytes = 0;
  uint64_t job_end_ms = 0;  // when the call returned, in virtual time (the clock a 1238 send sets)
  // Receive: the scale's faults include a change that no client can see
  // without a checksum (a garbled reply of a scale that does not fill its
  // checksums, or an answer cut short with a second answer run on behind
  // it): a Done row's file may hold other records than the scale's.
  bool undetectable_changes = false;
};

// The bytes a sound receive of the scale's contents writes, and its lines.
struct ReceivedFile {
  std::string bytes;
  std::vector<std::u16string> lines;  // none for table 1999's blocks
  size_t blocks = 0;                  // table 1999: the blocks it receives
};
ReceivedFile ExpectedFile(const Expectation& expect, const Contents& held);
// The records a sound receive of the scale's contents walks, in order, as
// the scale stores them (table 1999's blocks with their numbers in front).
std::vector<sim::Bytes> ExpectedRecords(const Expectation& expect, const Contents& held);
// What a table holds after the frames are applied to it.
Contents ExpectedContents(int32_t table, const Contents& before,
                          const std::vector<sim::Frame>& frames);

// What a row's status texts claimed: the largest count shown, and the count
// of its success text (-1 when it showed none).
struct RowClaims {
  int32_t most = 0;
  int32_t done_count = -1;
};
RowClaims ClaimsOf(const std::vector<PostedText>& posted, int row, uint32_t job, JobKind kind);

void CheckRow(const Expectation& expect, int32_t state, bool stopped, const RowClaims& claims,
              const Contents& before, const Contents& after, const std::string& received_file,
              const std::string& label, Verdict& verdict);
// Liveness: a row that nothing stood in the way of ends Done. due: its
// scale is sound, the network loses nothing, every thread starts, the disk
// takes the whole file, and nobody pressed Stop.
void CheckRowEndsDone(bool due, int32_t state, const std::string& label, Verdict& verdict);
void CheckResultCode(int32_t returned, const std::vector<int32_t>& states, bool stopped,
                     Verdict& verdict);
void CheckReportsStayInTheirJob(const SimView& view, Verdict& verdict);

// The longest a job may take by the workers' attempts, time-outs and
// reconnection budgets, with room to spare.
uint64_t JobBoundMs(const Scenario& scenario);

}  // namespace veltrax::simulation
