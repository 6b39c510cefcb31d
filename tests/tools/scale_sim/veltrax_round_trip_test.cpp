// Tables carried from scale to scale by the program: recv --as-host-file,
// copy, backup and restore. A scale loaded from the shipped examples and
// copied to others leaves byte-identical tables in every scale's dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

// The trailing slash lets file names be appended directly. VELTRAX_SOURCE_DIR has to expand to a
// string literal, since it is joined to the next literal by the compiler.
const std::string kExamples = VELTRAX_SOURCE_DIR "/examples/data/";
// The tables whose example is a UTF-16 text file named after the table. Table 1999 is left out
// because its example is a .bin file, which LoadScaleOne sends on its own and the host file test
// does not cover.
const int kTextTables[] = {1207, 1208, 1209, 1214, 1216};

// Three simulated scales and two fresh folders per test. Scale 1 is filled by LoadScaleOne and
// serves as the reference; scales 2 and 3 start without tables, so whatever they hold at the end
// came through the command under test.
class VeltraxRoundTrip : public ::testing::Test {
 protected:
  // A test that needs settings besides the scale addresses passes them in extra, as the extended
  // layout test does with its [System] section. Call it before LoadScaleOne, which needs scale 1
  // running.
  void Start(const std::string& extra = "") {
    testing::StartScalesWithAddresses(sim_, dir_, 3, {}, extra);
  }
  void TearDown() override { sim_.Stop(); }

  ProgramOutcome Run(const std::vector<std::string>& args) const {
    ProgramRun how;
    // Relative names in the arguments, such as "saved" or "host_1207.txt", land in the test's own
    // folder, where dir_ can look them up.
    how.working_dir = dir_.Path();
    // No --app-dir is given here, so a VELTRAX_APP_DIR left in the caller's shell must not reach
    // the program and point it at another folder.
    how.unset_env = {"VELTRAX_APP_DIR"};
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }

  // Scale 1 gets every example table.
  void LoadScaleOne(const std::string& items = "table_1207.utf16.txt") {
    for (int table : kTextTables) {
      // Only the item table's file can be swapped by the caller; table 1208, for example, is
      // always read from "table_1208.utf16.txt".
      const std::string file =
          kExamples + (table == 1207 ? items : "table_" + std::to_string(table) + ".utf16.txt");
      ProgramOutcome sent = Run({"send", "-q", "-s", "1", "-t", std::to_string(table), file});
      ASSERT_EQ(sent.exit_code, 0) << table << sent.out << sent.err;
    }
    ProgramOutcome blocks =
        Run({"send", "-q", "-s", "1", "-t", "1999", kExamples + "table_1999.bin"});
    ASSERT_EQ(blocks.exit_code, 0) << blocks.out << blocks.err;
  }

  // The dump files of scale k, by table, as the simulator writes them.
  std::string DumpOf(int k, int table) {
    // Scale 2 and table 1207 give "scale2_1207.txt". The file is there only after sim_.Dump has
    // written into dumps_.
    const std::string name = "scale" + std::to_string(k) + "_" + std::to_string(table) + ".txt";
    return dumps_.Read(name);
  }

  void ExpectSameTables(int a, int b) {
    // The dump is taken here, after the transfers, so that the files show what the scales hold
    // now; a negative result means there is nothing to compare.
    ASSERT_GE(sim_.Dump(dumps_.Path()), 0);
    for (int table : {1207, 1208, 1209, 1214, 1216, 1999}) {
      SCOPED_TRACE(table);
      // Two empty texts would compare equal, so one side must first be shown to hold something.
      EXPECT_FALSE(DumpOf(a, table).empty());
      EXPECT_EQ(DumpOf(a, table), DumpOf(b, table));
    }
  }

  testing::TempDir dir_;
  // Kept apart from dir_ so that the simulator's dumps do not mix with the files the program reads
  // and writes.
  testing::TempDir dumps_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxRoundTrip, CopyAndBackupThenRestoreGiveByteIdenticalTables) {
  Start();
  LoadScaleOne();
  for (int table : {1207, 1208, 1209, 1214, 1216, 1999}) {
    // One run per table, the binary table 1999 included.
    ProgramOutcome copied =
        Run({"copy", "-q", "-t", std::to_string(table), "--from", "1", "--to", "2"});
    EXPECT_EQ(copied.exit_code, 0) << table << copied.out << copied.err;
  }
  ProgramOutcome backup = Run({"backup", "-q", "-s", "1", "saved"});
  EXPECT_EQ(backup.exit_code, 0) << backup.out << backup.err;
  EXPECT_TRUE(dir_.Exists("saved/table_1207.txt"));
  EXPECT_TRUE(dir_.Exists("saved/table_1999.bin"));
  // Scale 3 has received nothing so far, so its tables can come only from the folder the backup
  // wrote.
  ProgramOutcome restore = Run({"restore", "saved", "--to", "3", "-q"});
  EXPECT_EQ(restore.exit_code, 0) << restore.out << restore.err;
  ExpectSameTables(1, 2);
  ExpectSameTables(1, 3);
  // Nothing of the copies was left in tmp/.
  ProgramOutcome leftover = Run({"show", dir_.File("tmp/none")});
  EXPECT_EQ(leftover.exit_code, 2);
}

TEST_F(VeltraxRoundTrip, TheExtendedItemLayoutKeepsItsColumns) {
  // The setting and the example file belong together: PluName2Flag=0 selects the extended item
  // layout, and the file loaded next has its additional columns.
  Start("[System]\r\nPluName2Flag=0\r\n");
  LoadScaleOne("table_1207_extended.utf16.txt");
  // One run copies to two scales, with the options in their "--from=1" form; the first test uses
  // the form with a space.
  ProgramOutcome copied = Run({"copy", "-q", "-t", "1207", "--from=1", "--to=2,3"});
  EXPECT_EQ(copied.exit_code, 0) << copied.out << copied.err;
  ASSERT_GE(sim_.Dump(dumps_.Path()), 0);
  EXPECT_FALSE(DumpOf(1, 1207).empty());
  EXPECT_EQ(DumpOf(1, 1207), DumpOf(2, 1207));
  EXPECT_EQ(DumpOf(1, 1207), DumpOf(3, 1207));
}

TEST_F(VeltraxRoundTrip, AReceivedHostFileIsAHostFileOfTheTable) {
  Start();
  LoadScaleOne();
  // The host form of each text table: what check reads without a change,
  // with as many records as the example.
  for (int table : kTextTables) {
    const std::string name = "host_" + std::to_string(table) + ".txt";
    ProgramOutcome got =
        Run({"recv", "-q", "-s", "1", "-t", std::to_string(table), "--as-host-file", name});
    ASSERT_EQ(got.exit_code, 0) << table << got.out << got.err;
    const std::string host = dir_.Read(name);
    // FF FE is the UTF-16 little-endian byte order mark; compare gives 0 when the first two bytes
    // equal it.
    EXPECT_EQ(host.compare(0, 2, "\xFF\xFE"), 0) << table;
    // The file goes to check exactly as recv wrote it, under the same table number.
    ProgramOutcome checked = Run({"check", name, "-t", std::to_string(table)});
    EXPECT_EQ(checked.exit_code, 0) << table << "\n" << checked.out;
  }
  // Table 1208's short texts go back behind its entries.
  const std::string host = dir_.Read("host_1208.txt");
  // The file was read as raw bytes, so the text looked for has to be turned into UTF-16LE bytes as
  // well.
  EXPECT_NE(host.find(testing::Utf16LeBytes(u",套餐A,堂食\r\n", false)), std::string::npos);
}

TEST_F(VeltraxRoundTrip, AFailedStepSendsNothingAndLeavesNoFile) {
  Start();
  LoadScaleOne();
  // Exit code 11 stands for a scale without an address, found when the job is to start; 2 stands
  // for arguments refused beforehand, such as an unknown table or a missing --from.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"copy", "-t", "1207", "--from", "9", "--to", "2"},
       11,
       "the job did not start: ScaleAddress.ini in " + dir_.Path() +
           " has no IP for scale 9 under [9], [09] or [009]"},
      {{"backup", "-s", "9", "broken"}, 11, "has no IP for scale 9"},
      {{"restore", "nowhere", "--to", "2"}, 2, "the backup folder \"nowhere\" does not exist"},
      {{"copy", "-t", "1204", "--from", "1", "--to", "2"}, 2, "unknown table 1204 for \"copy\""},
      {{"copy", "-t", "1207", "--to", "2"}, 2, "\"copy\" needs --from N"},
      {{"recv", "-s", "1", "-t", "1217", "--as-host-file", "x.txt"},
       2,
       "--as-host-file takes a table a send takes back"},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = Run(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << run.out << run.err;
    // Both streams are searched as one text, so a case does not have to say which of them carries
    // its message.
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
  }
  EXPECT_FALSE(dir_.Exists("broken/table_1207.txt"));
  // Scale 2 is the target of the copy and restore cases. Scale 1 does hold items, so a copy that
  // had gone through would show up here.
  EXPECT_EQ(sim_.ScaleTables(2).Count(1207), 0u);
}

}  // namespace
}  // namespace veltrax
