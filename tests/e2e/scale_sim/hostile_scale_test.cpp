// Jobs of every worker kind against a hostile scale, one that answers with
// random bytes, headers that lie about Length, RecordCount or RecordSize,
// records claiming more bytes than they carry, and now and then the true
// reply. Every job ends within its bound with a final state in its row, and
// a receive writes only lines of records the scale holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/quick_recorder.h"
#include "e2e/scale_sim/table_jobs.h"
#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "records/table_catalog.h"

namespace veltrax::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Five attempts per frame or request, a reconnect budget and 500 ms reply
// time-outs keep a job to well under this on a busy machine.
constexpr auto kJobBound = std::chrono::seconds(120);
constexpr int kStoredItems = 6;

class HostileScale : public TableJobs {
 protected:
  void SetUp() override {
    sim::Faults hostile;
    hostile.hostile = true;
    StartScales(1, {hostile});
    for (uint32_t n = 1; n <= kStoredItems; ++n) {
      sim::Bytes record(480, 0);
      PutU32Le(record.data(), n);
      const std::string name = "Item " + std::to_string(n);
      std::copy(name.begin(), name.end(), record.begin() + 4);
      sim_.ScaleTables(1).Put(1207, record);
      stored_lines_.insert(records::FindTable(1207)->write_line(
          record.data(), record.size(),
          records::LineContext{false, platform::SystemEnv().LocalNow()}));
    }
  }

  // The received file's lines (none when it was not made) (UTF-16LE behind FF FE, each ending CR
  // LF).
  std::vector<std::u16string> ReceivedLines() const {
    const std::string bytes = dir_.Read("received.txt");
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
      if (unit == u'\n') {
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(line);
        line.clear();
      } else {
        line += unit;
      }
    }
    EXPECT_TRUE(line.empty()) << "the file ends with a whole line";
    return lines;
  }

  std::set<std::u16string> stored_lines_;
  QuickRecorder quick_;  // each job's dialog ends with its row
};

TEST_F(HostileScale, EveryJobEndsAndWritesOnlyTrueRecords) {
  struct Job {
    const char* name;
    std::function<int()> run;
  };
  const std::string items = ExampleFile("table_1207.gbk.txt");
  const std::string out = dir_.File("received.txt");
  const std::vector<Job> jobs = {
      {"receive", [&] { return RecvDataFromScale(1, 1207, 0, 0, out.c_str()); }},
      {"receive a range", [&] { return RecvDataFromScale(1, 1207, 2, 4, out.c_str()); }},
      {"send", [&] { return SendDataToScale("1", 1207, items.c_str(), 0); }},
      {"send or delete", [&] { return SendOrDeleteDataToScale("1", 1207, items.c_str(), 0, 1); }},
      {"delete a range", [&] { return DeleteDataFromScale("1", 1207, 1, 3); }},
      {"delete all", [&] { return DeleteDataFromScale("1", 1207, 0, 0); }},
      {"clock", [&] { return SendDataToScale("1", 1238, "", 0); }},
  };
  DoNotShowTransferDialog();
  size_t received = 0;
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    const Clock::time_point start = Clock::now();
    const int result = job.run();
    EXPECT_LT(Clock::now() - start, kJobBound);
    EXPECT_TRUE(result == 0 || result == -1) << result;
    // The row's final state: success or one of the failures, never running.
    const std::string state = Result(1);
    EXPECT_TRUE(state == "0" || (state != "1" && state != "2" && state != "<no key>")) << state;
    // Lines written before a receive failed are held to the same rule.
    if (std::string(job.name).rfind("receive", 0) == 0) {
      const std::vector<std::u16string> lines = ReceivedLines();
      received += lines.size();
      for (const std::u16string& line : lines) {
        EXPECT_EQ(stored_lines_.count(line), 1u) << "a line of no stored record";
      }
    }
  }
  ShowTransferDialog();
  std::cout << "hostile scale: " << received << " lines received" << std::endl;
}

}  // namespace
}  // namespace veltrax::testing
