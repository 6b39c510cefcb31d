// The scale-sim program's dump: on SIGUSR1 while it runs and at its stop it
// writes each table as the very file a receive of that table writes, and a
// later start with --load serves the same tables again.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "scale_sim/support/child_process.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "support/temp_dir.h"

namespace veltrax::testing {
namespace {

constexpr int kWaitMs = 20000;

class SimDump : public ::testing::Test {
 protected:
  // Starts scale-sim with its arguments and writes the address of its one
  // scale into the application folder.
  void StartSim(ChildProcess& sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", "0"});
    ASSERT_TRUE(sim.Start(VELTRAX_SCALE_SIM_PROGRAM, args));
    std::string line;
    ASSERT_TRUE(sim.ReadLine(&line, kWaitMs));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
        << line;
    app_.Write("ScaleAddress.ini", "[1]\r\nIP=127.0.0.1\r\nPORT=" + m[1].str() + "\r\n");
  }

  ProgramOutcome Veltrax(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, {"--app-dir", app_.Path(), "--hidden", "-q"});
    return RunProgram(VELTRAX_CLI_PROGRAM, args);
  }

  // What a receive of the whole table writes.
  std::string Received(int table) const {
    const std::string out = app_.File("received_" + std::to_string(table));
    const ProgramOutcome run = Veltrax({"recv", "-s", "1", "-t", std::to_string(table), out});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    return app_.Read("received_" + std::to_string(table));
  }

  static void ExpectDumped(ChildProcess& sim, const std::string& dir) {
    std::string line;
    ASSERT_TRUE(sim.ReadLine(&line, kWaitMs));
    EXPECT_TRUE(std::regex_match(line, std::regex("dumped [0-9]+ files into " + dir))) << line;
  }

  TempDir app_;
  TempDir dump_;
};

TEST_F(SimDump, TablesAreWrittenAsTheReceiveWritesThemOnRequestAtStopAndLoadBack) {
  ChildProcess sim;
  StartSim(sim, {"--dump", dump_.Path()});
  app_.Write("items.txt", ItemLines(1001, 3));
  app_.Write("texts.txt", "0,1,1,0,Fresh Mart,Welcome\r\n0,1,2,4,Shop,Come again\r\n");
  std::string blocks;  // three blocks of table 1999
  for (int i = 0; i < 3072; ++i) blocks += static_cast<char>(i * 7 % 251);
  app_.Write("blocks.bin", blocks);
  const struct {
    int table;
    const char* file;
  } sends[] = {{1207, "items.txt"}, {1216, "texts.txt"}, {1999, "blocks.bin"}};
  for (const auto& send : sends) {
    const ProgramOutcome run =
        Veltrax({"send", "-s", "1", "-t", std::to_string(send.table), app_.File(send.file)});
    ASSERT_EQ(run.exit_code, 0) << send.table << run.out << run.err;
  }

  // While it runs: one dump on request.
  sim.Signal(SIGUSR1);
  ExpectDumped(sim, dump_.Path());
  const std::string items = Received(1207);
  EXPECT_NE(items.find(Utf16LeBytes(u"1002,C1002,0,0,Item 1002,1.50,", false)), std::string::npos);
  EXPECT_EQ(dump_.Read("scale1_1207.received.txt"), items);
  EXPECT_EQ(dump_.Read("scale1_1216.received.txt"), Received(1216));
  // Binary: compared whole, without printing it.
  const std::string dumped_blocks = dump_.Read("scale1_1999.bin");
  EXPECT_TRUE(dumped_blocks == Received(1999)) << dumped_blocks.size() << " bytes dumped";
  EXPECT_TRUE(dumped_blocks == blocks) << dumped_blocks.size() << " bytes dumped";
  EXPECT_TRUE(dump_.Exists("scale1_1207.txt")) << "the loadable form is written beside it";

  // A change after the first dump shows in the one at the stop.
  ASSERT_EQ(
      Veltrax({"delete", "-s", "1", "-t", "1207", "--from", "1002", "--to", "1002"}).exit_code, 0);
  const std::string after_delete = Received(1207);
  sim.Terminate();
  ExpectDumped(sim, dump_.Path());
  EXPECT_EQ(sim.Wait(kWaitMs), 0);
  EXPECT_EQ(dump_.Read("scale1_1207.received.txt"), after_delete);
  EXPECT_EQ(after_delete.find(Utf16LeBytes(u"1002,", false)), std::string::npos);

  // A new scale started from the dump holds the same tables.
  ChildProcess loaded;
  StartSim(loaded, {"--load", dump_.Path()});
  EXPECT_EQ(Received(1207), after_delete);
  EXPECT_EQ(Received(1216), dump_.Read("scale1_1216.received.txt"));
  loaded.Terminate();
  EXPECT_EQ(loaded.Wait(kWaitMs), 0);
}

TEST_F(SimDump, ARequestWithoutADumpFolderIsSaidAndChangesNothing) {
  ChildProcess sim;
  StartSim(sim, {});
  sim.Signal(SIGUSR1);
  // The scale goes on serving: a send after the request succeeds.
  app_.Write("items.txt", ItemLines(1, 1));
  EXPECT_EQ(Veltrax({"send", "-s", "1", "-t", "1207", app_.File("items.txt")}).exit_code, 0);
  sim.Terminate();
  EXPECT_EQ(sim.ReadRest(kWaitMs), "");
  EXPECT_EQ(sim.Wait(kWaitMs), 0);
}

}  // namespace
}  // namespace veltrax::testing
