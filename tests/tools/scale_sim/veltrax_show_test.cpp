// `veltrax show` on frame files the library's own converter wrote: headers,
// records split into their fields, and every kind of unsound block named
// with the block and what is wrong with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_env.h"
#include "records/table_catalog.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "support/table_test_support.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::RunProgram;

// Runs show on a file of known frames, without any scale. SetUp converts nine items into two
// blocks and keeps their bytes in frames_; a test passes these bytes, or a damaged copy, to Show,
// which writes them to a file and runs the program on it.
class VeltraxShow : public ::testing::Test {
 protected:
  // 9 items: two frames of the item table.
  void SetUp() override {
    dir_.Write("items.txt", testing::ItemLines(1001, 9));
    // The converter returns the number of frames it wrote.
    ASSERT_EQ(testing::ConvertInFolder(records::FindConverter(1207), 1207, dir_, "items.txt",
                                       "frames.dat"),
              2);
    frames_ = dir_.Read("frames.dat");
    // Two blocks of 1500 bytes. The tests rely on this size: they cut the bytes and change them at
    // offsets counted from 1500, the start of block 2.
    ASSERT_EQ(frames_.size(), 3000u);
  }

  // Each call overwrites shown.dat, so only the latest bytes are on disk. The options in extra
  // follow the file name.
  ProgramOutcome Show(const std::string& bytes, std::vector<std::string> extra = {}) {
    dir_.Write("shown.dat", bytes);
    std::vector<std::string> args = {"show", dir_.File("shown.dat")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(VELTRAX_CLI_PROGRAM, args);
  }

  testing::TempDir dir_;
  std::string frames_;
};

TEST_F(VeltraxShow, EachBlockShowsItsHeaderAndTheFieldsOfItsRecords) {
  ProgramOutcome run = Show(frames_);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // A position of 0 means that the report starts with this text, not merely that it contains it.
  EXPECT_EQ(run.out.find("block 1 at byte 0: valid\n  StartMark 2  Length "), 0u) << run.out;
  EXPECT_NE(run.out.find("Command 1207  Operation 3552 (write)\n  record 1:\n    1: 1001\n"
                         "    2: C1001\n"),
            std::string::npos)
      << run.out;
  // The items count up from 1001, so 1009 is the ninth and last; its name shows that the records
  // are split to the end of the file.
  EXPECT_NE(run.out.find("    5: Item 1009\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("block 2 at byte 1500: valid\n"), std::string::npos);
  EXPECT_NE(run.out.find(dir_.File("shown.dat") + ": 2 blocks, all valid\n"), std::string::npos);

  ProgramOutcome json = Show(frames_, {"--json"});
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.out.find("{\"file\":\"" + dir_.File("shown.dat") +
                          "\",\"valid\":true,\"blocks\":[{\"offset\":0,\"valid\":true,"
                          "\"problem\":\"\",\"start_mark\":2,"),
            0u)
      << json.out;
  // Records are arrays of strings: numeric fields such as 1001 are quoted too.
  EXPECT_NE(json.out.find("\"records\":[[\"1001\",\"C1001\",\"0\",\"0\",\"Item 1001\","),
            std::string::npos)
      << json.out;
}

TEST_F(VeltraxShow, AnUnsoundBlockIsNamedWithWhatIsWrong) {
  // Three cases start from the whole frames_ and get their damage below, by index into cases; a
  // new row placed before them would shift those indexes. The cut file is complete as it stands:
  // 1510 bytes are one block and 10 bytes of the next.
  struct Case {
    std::string name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"a changed byte", frames_, "block 2 at byte 1500: INVALID: CRC 0x"},
      {"a wrong start mark", frames_, "block 1 at byte 0: INVALID: StartMark is 7, not 2"},
      {"a cut file", frames_.substr(0, 1510),
       "block 2 at byte 1500: INVALID: the file ends 10 bytes"},
      {"a wrong length", frames_, "block 1 at byte 0: INVALID: Length 9 does not agree with"},
  };
  // XOR flips one bit, so the byte changes whatever it held. It lies 40 bytes into block 2, past
  // the header fields, which leaves the CRC as the thing that disagrees.
  cases[0].bytes[1500 + 40] ^= 0x20;
  cases[1].bytes[0] = 7;
  // Length is stored low byte first in bytes 1 and 2, so 9 and 0 read as 9, the number the report
  // names.
  cases[3].bytes[1] = 9;
  cases[3].bytes[2] = 0;
  for (const Case& c : cases) {
    ProgramOutcome run = Show(c.bytes);
    EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.problem), std::string::npos) << c.name << "\n" << run.out;
    // A bad block does not end the report: the other one is still judged, and the 10 bytes of the
    // cut file count as a block.
    EXPECT_NE(run.out.find(": 2 blocks, 1 invalid\n"), std::string::npos) << c.name;
  }
  ProgramOutcome missing = RunProgram(VELTRAX_CLI_PROGRAM, {"show", dir_.File("none.dat")});
  // A file that cannot be read gives 2, apart from the 1 of a file that was read and found
  // unsound.
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("cannot read the frame file \"" + dir_.File("none.dat") + "\""),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace veltrax
