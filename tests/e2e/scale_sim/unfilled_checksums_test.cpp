// Scales that leave their replies' checksums unfilled or fill them wrongly,
// and scales that put odd values into the reply fields the library does not
// read, are served exactly as a scale that fills everything as it should:
// through the exported functions, every job puts the same frames on the
// wire, leaves the same tables and the same RESULT, and writes the same file.
// Scale 1 of every job is that reference; each other scale answers in one
// of the modes below.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/scale_sim/table_jobs.h"
#include "exports/transfer_call.h"
#include "scale_sim/support/item_lines.h"
#include "support/clock_guard.h"
#include "support/record_bytes.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

struct Mode {
  const char* name;
  std::vector<std::string> faults;
};

// The reference first, then every way a reply's CRC may be left or filled,
// and the uninterpreted fields at 0, 0xFFFF and random, also together with
// a CRC left zero.
const std::vector<Mode> kModes = {
    {"right", {}},
    {"crc zero", {"reply-crc=zero"}},
    {"crc byte-swapped", {"reply-crc=swapped"}},
    {"crc constant", {"reply-crc=constant"}},
    {"crc random", {"reply-crc=random"}},
    {"fields 0", {"reply-fields=0"}},
    {"fields 0xFFFF", {"reply-fields=65535"}},
    {"fields random", {"reply-fields=random"}},
    {"fields random, crc zero", {"reply-fields=random", "reply-crc=zero"}},
};

sim::Faults FaultsOf(const Mode& mode) {
  sim::Faults faults;
  for (const std::string& text : mode.faults) EXPECT_TRUE(sim::ApplyFault(text, &faults)) << text;
  return faults;
}

// The frames in the order they came, each sent again at once (an attempt
// after a time-out, which a loaded test machine may cause) counted once.
std::vector<sim::Bytes> WithoutRepeats(const std::vector<sim::Bytes>& frames) {
  std::vector<sim::Bytes> once;
  for (const sim::Bytes& frame : frames) {
    if (once.empty() || once.back() != frame) once.push_back(frame);
  }
  return once;
}

// Everything a scale holds but its clock, comparable as a whole.
using Holdings = std::tuple<std::map<uint16_t, std::map<uint32_t, sim::Bytes>>,
                            std::map<sim::Key1216, sim::Bytes>, std::map<std::string, sim::Bytes>,
                            std::map<uint32_t, sim::Bytes>>;

Holdings HoldingsOf(const sim::Tables& tables) {
  std::map<uint16_t, std::map<uint32_t, sim::Bytes>> numbered;
  for (uint16_t code : tables.TableCodes()) {
    if (code != 1216 && code != 1992 && code != 1999) numbered[code] = tables.Records(code);
  }
  return {numbered, tables.Keyed(), tables.Named(), tables.Blocks()};
}

// The table 1992 records of the receive test, as a scale keeps them.
std::vector<RecordBytes> NamedRecords() {
  std::vector<RecordBytes> records;
  for (int i = 0; i < 20; ++i) {
    records.push_back(RecordBytes(140)
                          .Bytes(0, "K" + std::to_string(100 + i))
                          .Bytes(60, "\x1A\x01\x02\x03\x04\x05")
                          .I32(68, i)
                          .Utf16(72, u"Named")
                          .I32(128, 5 * i));
  }
  return records;
}

// What one job does to the scales of `list` ("1,2,..."); receives go to
// each scale of `scales` into back<k>.txt. Returns the exported function's
// result for every call.
struct JobSteps {
  std::function<void(sim::Tables&)> seed;  // the same records on every scale
  std::function<std::vector<int>(const std::string& list, int scales, const TempDir& dir)> run;
};

struct JobCase {
  const char* name;
  JobSteps steps;
};

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

std::vector<int> ReceiveEach(int scales, const TempDir& dir, int table, int from, int to) {
  std::vector<int> results;
  for (int k = 1; k <= scales; ++k) {
    const std::string path = dir.File("back" + std::to_string(k) + ".txt");
    results.push_back(RecvDataFromScale(k, table, from, to, path.c_str()));
  }
  return results;
}

void SendItemsFirst(const std::string& list, const TempDir& dir, int count) {
  dir.Write("items.txt", ItemLines(1001, count));
  ASSERT_EQ(SendDataToScale(list.c_str(), 1207, dir.File("items.txt").c_str(), 0), 0);
}

const JobCase kJobs[] = {
    {"SendItems",
     {nullptr,
      [](const std::string& list, int, const TempDir& dir) {
        dir.Write("items.txt", ItemLines(1001, 20));
        return std::vector<int>{
            SendDataToScale(list.c_str(), 1207, dir.File("items.txt").c_str(), 0)};
      }}},
    {"SendOrDelete",
     {nullptr,
      [](const std::string& list, int, const TempDir& dir) {
        SendItemsFirst(list, dir, 20);
        dir.Write("gone.txt", ItemLines(1005, 6));
        return std::vector<int>{
            SendOrDeleteDataToScale(list.c_str(), 1207, dir.File("gone.txt").c_str(), 0, 1)};
      }}},
    {"SendTable1216",
     {nullptr,
      [](const std::string& list, int, const TempDir&) {
        return std::vector<int>{
            SendDataToScale(list.c_str(), 1216, ExampleFile("table_1216.gbk.txt").c_str(), 0)};
      }}},
    {"SendBlocks1999",
     {nullptr,
      [](const std::string& list, int, const TempDir&) {
        return std::vector<int>{
            SendDataToScale(list.c_str(), 1999, ExampleFile("table_1999.bin").c_str(), 0)};
      }}},
    {"SetClock",
     {nullptr,
      [](const std::string& list, int, const TempDir&) {
        return std::vector<int>{SendDataToScale(list.c_str(), 1238, "", 0)};
      }}},
    {"ReceiveWholeItemTable",
     {nullptr,
      [](const std::string& list, int scales, const TempDir& dir) {
        SendItemsFirst(list, dir, 40);  // more replies than it takes to trust a CRC
        return ReceiveEach(scales, dir, 1207, 0, 0);
      }}},
    {"ReceiveItemRange",
     {nullptr,
      [](const std::string& list, int scales, const TempDir& dir) {
        SendItemsFirst(list, dir, 30);
        return ReceiveEach(scales, dir, 1207, 1005, 1024);
      }}},
    {"ReceiveTable1216ByKeys",
     {nullptr,
      [](const std::string& list, int scales, const TempDir& dir) {
        EXPECT_EQ(SendDataToScale(list.c_str(), 1216, ExampleFile("table_1216.gbk.txt").c_str(), 0),
                  0);
        return ReceiveEach(scales, dir, 1216, 0, 0);
      }}},
    {"ReceiveTable1992ByNames",
     {[](sim::Tables& tables) {
        for (const RecordBytes& r : NamedRecords()) {
          tables.Put(1992, sim::Bytes(r.Data(), r.Data() + r.Size()));
        }
      },
      [](const std::string&, int scales, const TempDir& dir) {
        return ReceiveEach(scales, dir, 1992, 0, 0);
      }}},
    {"ReceiveBlocks1999",
     {nullptr,
      [](const std::string& list, int scales, const TempDir& dir) {
        EXPECT_EQ(SendDataToScale(list.c_str(), 1999, ExampleFile("table_1999.bin").c_str(), 0), 0);
        return ReceiveEach(scales, dir, 1999, 0, 0);
      }}},
    {"DeleteRange",
     {nullptr,
      [](const std::string& list, int, const TempDir& dir) {
        SendItemsFirst(list, dir, 20);
        return std::vector<int>{DeleteDataFromScale(list.c_str(), 1207, 1003, 1007)};
      }}},
    {"DeleteWholeTable",
     {nullptr,
      [](const std::string& list, int, const TempDir& dir) {
        SendItemsFirst(list, dir, 20);
        return std::vector<int>{DeleteDataFromScale(list.c_str(), 1207, 0, 0)};
      }}},
};

class UnfilledChecksums : public TableJobs, public ::testing::WithParamInterface<JobCase> {
 protected:
  void SetUp() override { recorder_->SetKeepsEndWait(false); }
  ScopedRecorder recorder_;
};

TEST_P(UnfilledChecksums, ServeTheScaleAsOneThatFillsThem) {
  const JobSteps& steps = GetParam().steps;
  std::vector<sim::Faults> faults;
  for (const Mode& mode : kModes) faults.push_back(FaultsOf(mode));
  const int scales = static_cast<int>(kModes.size());
  StartScales(scales, faults);
  if (HasFatalFailure()) return;
  std::string list;
  for (int k = 1; k <= scales; ++k) list += (k > 1 ? "," : "") + std::to_string(k);
  if (steps.seed) {
    for (int k = 1; k <= scales; ++k) steps.seed(sim_.ScaleTables(k));
  }

  const std::vector<int> results = steps.run(list, scales, dir_);

  for (int result : results) EXPECT_EQ(result, 0);
  const sim::Counters reference = sim_.Scale(1).GetCounters();
  ASSERT_GT(reference.frames, 0u);
  for (int k = 1; k <= scales; ++k) {
    SCOPED_TRACE(kModes[static_cast<size_t>(k) - 1].name);
    EXPECT_EQ(Result(k), "0");
    const sim::Counters counters = sim_.Scale(k).GetCounters();
    EXPECT_EQ(counters.bad_frames, 0u);
    // Compared whole, without printing megabytes where they differ.
    EXPECT_TRUE(WithoutRepeats(counters.recent_frames) == WithoutRepeats(reference.recent_frames));
    EXPECT_TRUE(HoldingsOf(sim_.ScaleTables(k)) == HoldingsOf(sim_.ScaleTables(1)));
    EXPECT_EQ(sim_.ScaleTables(k).Clock().has_value(), sim_.ScaleTables(1).Clock().has_value());
    const std::string back = "back" + std::to_string(k) + ".txt";
    if (dir_.Exists("back1.txt")) {
      EXPECT_GT(dir_.Read("back1.txt").size(), 2u);
      EXPECT_TRUE(dir_.Read(back) == dir_.Read("back1.txt"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryJob, UnfilledChecksums, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<JobCase>& info) {
                           return std::string(info.param.name);
                         });

// WAN: one relay, two logged-in scales; the second run answers in each
// mode in turn, and gives the same frames, tables, file and RESULT as the
// first.
constexpr uint32_t kScaleId = 4321;
constexpr char kRelayAddress[] = "127.0.21.6";

class UnfilledChecksumsWan : public TableJobs {
 protected:
  void SetUp() override { recorder_->SetKeepsEndWait(false); }
  // The relay on a loopback address of its own, so that other WAN tests
  // can hold 127.0.0.1:56666 meanwhile.
  void StartRelay() {
    StartWanRelay(&relay_, {{kScaleId, "secret"}}, kRelayAddress);
    if (HasFatalFailure()) return;
    dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nScaleID=" + std::to_string(kScaleId) +
                                       "\r\nPwd=secret\r\nRelayHost=" + kRelayAddress + "\r\n");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
    TableJobs::TearDown();
  }

  struct Run {
    std::vector<int> results;
    std::string result_key;
    std::vector<sim::Bytes> frames;
    Holdings holdings;
    std::string file;
    bool clock_set = false;
  };

  // Sends 30 items, receives them back, deletes five and clears the table,
  // with the relay answering in mode.
  Run RunJobs(const Mode& mode) {
    relay_->Relay()->SetFaults(FaultsOf(mode));
    sim::Tables* tables = relay_->AccountTables(kScaleId);
    const size_t before = relay_->Relay()->GetCounters().recent_frames.size();
    Run run;
    dir_.Write("items.txt", ItemLines(2001, 30));
    const std::string back = dir_.File("back.txt");
    run.results.push_back(SendCall(clock_, "1", 1207, dir_.File("items.txt").c_str(), 0, 0, false));
    run.results.push_back(RecvCall(clock_, 1, 1207, 0, 0, back.c_str()));
    run.file = dir_.Read("back.txt");
    run.results.push_back(DeleteCall(clock_, "1", 1207, 2003, 2007));
    run.holdings = HoldingsOf(*tables);
    run.results.push_back(DeleteCall(clock_, "1", 1207, 0, 0));
    run.results.push_back(SendCall(clock_, "1", 1238, "", 0, 0, false));
    run.result_key = Result(1);
    run.clock_set = tables->Clock().has_value();
    const std::vector<sim::Bytes> frames = relay_->Relay()->GetCounters().recent_frames;
    run.frames.assign(frames.begin() + static_cast<long>(before), frames.end());
    return run;
  }

  ScopedRecorder recorder_;
  // Items and the clock frame carry the time of the job: fixed, so that
  // every run puts the same bytes on the wire. The jobs run on it through
  // the calls beneath the exported functions.
  FixedClockEnv clock_{2026, 12, 25, 10, 30, 0};
  std::unique_ptr<sim::ScaleSim> relay_;
};

TEST_F(UnfilledChecksumsWan, ServeTheScaleAsOneThatFillsThem) {
  StartRelay();
  if (HasFatalFailure()) return;
  const Run reference = RunJobs(kModes[0]);
  EXPECT_EQ(reference.results, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(reference.result_key, "0");
  ASSERT_FALSE(reference.frames.empty());
  for (size_t m = 1; m < kModes.size(); ++m) {
    SCOPED_TRACE(kModes[m].name);
    const Run run = RunJobs(kModes[m]);
    EXPECT_EQ(run.results, reference.results);
    EXPECT_EQ(run.result_key, reference.result_key);
    EXPECT_TRUE(run.holdings == reference.holdings);
    EXPECT_TRUE(run.file == reference.file);
    EXPECT_TRUE(run.clock_set);
    EXPECT_TRUE(WithoutRepeats(run.frames) == WithoutRepeats(reference.frames));
  }
}

}  // namespace
}  // namespace veltrax::testing
