// `veltrax show` judges a frame file as `veltrax send --prebuilt` does: each
// file is both shown and sent to a simulated scale on 127.0.0.1, and show
// fails exactly where the send fails, with the send's exit code where the
// send refuses the file before any scale. `veltrax convert` writes the frame
// file a send of a host data file sends.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "records/table_catalog.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/clock_guard.h"
#include "support/table_test_support.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ItemLines;
using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

class VeltraxShowRules : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartScalesWithAddresses(sim_, dir_, 1);
    // 9 items: two frames of the item table, as the library's converter
    // writes them.
    dir_.Write("items.txt", ItemLines(1001, 9));
    ConvertHere();
    ASSERT_EQ(frames_.size(), 3000u);
  }
  // The items' frames by the library's converter in this process. Their
  // date fields are empty, so they carry the second of the conversion.
  void ConvertHere() {
    ASSERT_EQ(testing::ConvertInFolder(records::FindConverter(1207), 1207, dir_, "items.txt",
                                       "frames.dat"),
              2);
    frames_ = dir_.Read("frames.dat");
  }
  // Whether frames are what the library's converter writes for the items
  // at some second from `from` to `to`: the moments before and after the
  // program that wrote them ran, however long it took.
  bool ItemFramesOfASecondBetween(const std::string& frames, const platform::LocalDateTime& from,
                                  const platform::LocalDateTime& to) {
    for (std::time_t t = SecondsOf(from); t <= SecondsOf(to); ++t) {
      std::tm second{};
      localtime_r(&t, &second);
      testing::FixedClockEnv clock(second.tm_year + 1900, second.tm_mon + 1, second.tm_mday,
                                   second.tm_hour, second.tm_min, second.tm_sec);
      if (testing::ConvertInFolder(records::FindConverter(1207), 1207, dir_, "items.txt",
                                   "here.dat", {}, clock) == 2 &&
          dir_.Read("here.dat") == frames) {
        return true;
      }
    }
    return false;
  }
  static std::time_t SecondsOf(const platform::LocalDateTime& moment) {
    std::tm tm{};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.minute;
    tm.tm_sec = moment.second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }
  void TearDown() override { sim_.Stop(); }

  ProgramOutcome Run(const std::vector<std::string>& args, ProgramRun how = {}) const {
    how.working_dir = dir_.Path();
    how.unset_env = {"VELTRAX_APP_DIR"};
    how.env = {{"LANG", "C.UTF-8"}};
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
  std::string frames_;
};

TEST_F(VeltraxShowRules, ShowFailsExactlyWhereTheSendFails) {
  struct Case {
    std::string name;
    std::string bytes;
    int exit_code;     // of both show and the send, or
    int send_exit;     // the send's, when it differs (a scale's transfer failed)
    std::string said;  // in show's report
  } cases[] = {
      {"two whole valid blocks", frames_, 0, 0, "shown.dat: 2 blocks, all valid\n"},
      {"the first 700 bytes", frames_.substr(0, 700), 15, 15,
       "shown.dat: 700 bytes hold no whole 1500-byte block; a send of the file ends with -5 (no "
       "frame) before any scale\n"},
      {"an empty file", "", 15, 15,
       "shown.dat: 0 bytes hold no whole 1500-byte block; a send of the file ends with -5"},
      {"a short last block", frames_ + frames_.substr(0, 1499), 1, 11,
       "block 3 at byte 3000: INVALID: the file ends 1499 bytes into the block, which a send "
       "never sends: it fails the transfer there\n"},
      {"a block whose frame is not one", frames_, 1, 11,
       "block 2 at byte 1500: INVALID: StartMark is 9, not 2\n"},
      {"a frame longer than its block", frames_, 1, 11,
       "block 1 at byte 0: INVALID: the frame needs 1501 bytes, more than a block's 1500\n"},
  };
  cases[4].bytes[1500] = 9;
  // 7 records of 212 bytes and the Length that agrees (1484 + 8): a frame
  // of 1501 bytes, one more than its block.
  cases[5].bytes[1] = static_cast<char>(1492 & 0xFF);
  cases[5].bytes[2] = static_cast<char>(1492 >> 8);
  cases[5].bytes[5] = static_cast<char>(212);
  for (const Case& c : cases) {
    dir_.Write("shown.dat", c.bytes);
    ProgramOutcome show = Run({"show", "shown.dat"});
    EXPECT_EQ(show.exit_code, c.exit_code) << c.name << "\n" << show.out << show.err;
    EXPECT_NE(show.out.find(c.said), std::string::npos) << c.name << "\n" << show.out;
    ProgramOutcome send = Run({"send", "--prebuilt", "-q", "-s", "1", "-t", "1207", "shown.dat"});
    EXPECT_EQ(send.exit_code, c.send_exit) << c.name << "\n" << send.out << send.err;
  }
}

TEST_F(VeltraxShowRules, ConvertWritesTheFramesASendSends) {
  const platform::LocalDateTime before = platform::SystemEnv().LocalNow();
  ProgramOutcome convert = Run({"convert", "items.txt", "-t", "1207", "-o", "out.dat"});
  const platform::LocalDateTime after = platform::SystemEnv().LocalNow();
  EXPECT_EQ(convert.exit_code, 0) << convert.err;
  EXPECT_EQ(convert.out, "out.dat: 2 frames of table 1207 (3000 bytes)\n");
  EXPECT_TRUE(ItemFramesOfASecondBetween(dir_.Read("out.dat"), before, after));
  EXPECT_EQ(Run({"show", "out.dat"}).exit_code, 0);
  ProgramOutcome json = Run({"convert", "items.txt", "-t", "1207", "-o", "out.dat", "--json"});
  EXPECT_EQ(json.out, "{\"file\":\"out.dat\",\"table\":1207,\"frames\":2,\"bytes\":3000}\n");
  // Sent as a prebuilt file, the scale holds what a send of the text gives.
  EXPECT_EQ(Run({"send", "--prebuilt", "-q", "-s", "1", "-t", "1207", "out.dat"}).exit_code, 0);
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 9u);

  // The folder's settings count: the extended layout sends 200-byte records.
  dir_.Write("ScaleAddress.ini", dir_.Read("ScaleAddress.ini") + "[System]\r\nPluName2Flag=0\r\n");
  std::string extended = ItemLines(1001, 1);
  size_t seventh = 0;
  for (int k = 0; k < 7; ++k) seventh = extended.find(',', seventh) + 1;
  extended.insert(seventh, "1,2,3,4,5,");  // fields 8 to 12
  dir_.Write("extended.txt", extended);
  ASSERT_EQ(Run({"convert", "extended.txt", "-t", "1207", "-o", "out.dat"}).exit_code, 0);
  EXPECT_EQ(static_cast<unsigned char>(dir_.Read("out.dat")[5]), 200);

  // A file that gives no frame ends as its send would, and FRAMES stays.
  dir_.Write("none.txt", "no,item\r\n");
  ProgramOutcome none = Run({"convert", "none.txt", "-t", "1207", "-o", "out.dat"});
  EXPECT_EQ(none.exit_code, 15);
  EXPECT_EQ(none.err,
            "veltrax: \"none.txt\" gives no frame (no line is a record of table 1207); a send of "
            "it ends with -5, \"out.dat\" is left as it was\n");
  EXPECT_EQ(static_cast<unsigned char>(dir_.Read("out.dat")[5]), 200);

  struct Refusal {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } refusals[] = {
      {{"convert", "items.txt", "-t", "1207"}, 2, "\"convert\" needs -o FRAMES"},
      {{"convert", "missing.txt", "-t", "1207", "-o", "x"},
       13,
       "cannot read the data file \"missing.txt\""},
      {{"convert", "items.txt", "-t", "1210", "-o", "x"}, 2, "unknown table 1210 for \"convert\""},
  };
  for (const Refusal& r : refusals) {
    ProgramOutcome run = Run(r.args);
    EXPECT_EQ(run.exit_code, r.exit_code) << r.message;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace veltrax
