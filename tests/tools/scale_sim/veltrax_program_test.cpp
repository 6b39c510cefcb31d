// The veltrax program run as a user runs it, against simulated scales on
// 127.0.0.1: each command's effect on the scales, its output and exit code,
// the plain refusals of unusable arguments, and, on a pseudo-terminal, the
// Stop button pressed with Ctrl-C.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/child_process.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/pty_process.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ItemLines;

using testing::ChildProcess;
using testing::PtyProcess;
using testing::StartScalesWithAddresses;

constexpr int kGenerousMs = 30000;

struct Outcome {
  int exit_code = -2;
  std::string output;
};

class VeltraxProgram : public ::testing::Test {
 protected:
  // The host's config.ini names Chinese, the library's own texts, so the
  // rows read the same whatever the machine's locale.
  void SetUp() override {
    dir_.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=0\r\n", true));
  }
  // Starts `scales` simulated scales, writes their addresses and five items
  // into items.txt.
  void StartScales(int scales, std::vector<sim::Faults> faults = {}) {
    StartScalesWithAddresses(sim_, dir_, scales, std::move(faults));
    dir_.Write("items.txt", ItemLines(1001, 5));
  }
  void TearDown() override { sim_.Stop(); }

  std::vector<std::string> WithAppDir(std::vector<std::string> args) const {
    args.insert(args.begin() + (args.empty() ? 0 : 1), {"--app-dir", dir_.Path()});
    return args;
  }

  // Runs the program with its output on a pipe (the line form).
  Outcome Run(const std::vector<std::string>& args) const {
    ChildProcess child;
    Outcome outcome;
    if (!child.Start(VELTRAX_CLI_PROGRAM, WithAppDir(args))) return outcome;
    outcome.output = child.ReadRest(kGenerousMs);
    outcome.exit_code = child.Wait(kGenerousMs);
    return outcome;
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxProgram, SendReceiveDeleteAndClockReachTheScales) {
  StartScales(3);
  const std::string items = dir_.File("items.txt");

  Outcome send = Run({"send", "--scales", "1,2,3", "--table", "1207", items});
  EXPECT_EQ(send.exit_code, 0) << send.output;
  EXPECT_EQ(Count(send.output, "下发成功, 5 条"), 3u) << send.output;
  EXPECT_NE(send.output.find("veltrax: send ended with 0: every scale succeeded"),
            std::string::npos);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(sim_.ScaleTables(k).Count(1207), 5u) << k;

  const std::string out = dir_.File("received.txt");
  Outcome recv =
      Run({"recv", "--scale", "2", "--table", "1207", "--from", "1002", "--to", "1004", out});
  EXPECT_EQ(recv.exit_code, 0) << recv.output;
  EXPECT_NE(recv.output.find("回收成功!(3 条"), std::string::npos) << recv.output;
  const std::string received = dir_.Read("received.txt");
  const std::string first = testing::Utf16LeBytes(u"1002,C1002,0,0,Item 1002,1.50,", false);
  EXPECT_NE(received.find(first), std::string::npos);
  EXPECT_EQ(received.find(testing::Utf16LeBytes(u"1001,", false)), std::string::npos);

  Outcome del =
      Run({"delete", "--scales", "1,2", "--table", "1207", "--from", "1002", "--to", "1003"});
  EXPECT_EQ(del.exit_code, 0) << del.output;
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 3u);
  EXPECT_FALSE(sim_.ScaleTables(2).Record(1207, 1002).has_value());
  EXPECT_EQ(sim_.ScaleTables(3).Count(1207), 5u);

  Outcome clock = Run({"clock", "--scales", "3"});
  EXPECT_EQ(clock.exit_code, 0) << clock.output;
  EXPECT_TRUE(sim_.ScaleTables(3).Clock().has_value());
  EXPECT_FALSE(sim_.ScaleTables(1).Clock().has_value());

  // Send-or-delete with flag 1 turns the same file into delete orders.
  Outcome remove = Run({"send", "--scales", "3", "--table", "1207", "--delete-flag", "1", items});
  EXPECT_EQ(remove.exit_code, 0) << remove.output;
  EXPECT_NE(remove.output.find("删除成功, 5 条"), std::string::npos) << remove.output;
  EXPECT_EQ(sim_.ScaleTables(3).Count(1207), 0u);
}

TEST_F(VeltraxProgram, APrebuiltFrameFileGoesUnchanged) {
  StartScales(1);
  // One frame of four 10-byte records of a table no converter knows.
  std::array<uint8_t, kFrameBlockSize> block{};
  BuildFrameHeader(block.data(), 1210, 10, OpWrite, 4);
  for (uint32_t r = 0; r < 4; ++r) {
    PutU32Le(block.data() + frame_layout::kPayload + r * 10, 501 + r);
  }
  SealFrame(block.data());
  dir_.Write("frames.dat", std::string(block.begin(), block.end()));

  Outcome run =
      Run({"send", "--prebuilt", "--scales", "1", "--table", "1210", dir_.File("frames.dat")});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const auto records = sim_.ScaleTables(1).Records(1210);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records.begin()->first, 501u);
  // Without --prebuilt the same file is a host data file of a table that
  // has no converter: refused before any job.
  Outcome text = Run({"send", "--scales", "1", "--table", "1210", dir_.File("frames.dat")});
  EXPECT_EQ(text.exit_code, 2);
}

TEST_F(VeltraxProgram, ResultsOtherThanSuccessHaveTheirExitCodes) {
  StartScales(1);
  dir_.Write("empty.txt", "");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string shown;
  } cases[] = {
      // Scale 9 has no address: its row fails, the dialog closes itself.
      {{"send", "--scales", "1,9", "--table", "1207", dir_.File("items.txt")}, 11, "秤地址有误!"},
      {{"recv", "--scale", "9", "--table", "1207", dir_.File("out.txt")},
       11,
       "ended with -1: no usable scale"},
      {{"delete", "--scales", "1", "--table", "1216", "--from", "1", "--to", "5"},
       14,
       "ended with -4: no converter for this table, or this table can only be deleted whole"},
      {{"send", "--scales", "1", "--table", "1207", dir_.File("empty.txt")}, 15, "ended with -5"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
  }
  // The failed row's result went into ScaleAddress.ini as for any host.
  EXPECT_NE(dir_.Read("ScaleAddress.ini").find("[9]\r\nRESULT=5"), std::string::npos)
      << dir_.Read("ScaleAddress.ini");
}

TEST_F(VeltraxProgram, HiddenJobsShowOnlyTheirOutcome) {
  StartScales(2);
  Outcome run =
      Run({"send", "--hidden", "--scales", "1,2", "--table", "1207", dir_.File("items.txt")});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const size_t hidden = run.output.find("(the dialog is hidden; the job goes on)");
  ASSERT_NE(hidden, std::string::npos) << run.output;
  // After the dialog hid, only the final rows and the result are printed.
  const std::string after = run.output.substr(hidden);
  EXPECT_EQ(Count(after, "下发成功, 5 条"), 2u) << after;
  EXPECT_EQ(after.find("下发中"), std::string::npos) << after;
  EXPECT_EQ(sim_.ScaleTables(2).Count(1207), 5u);
}

TEST_F(VeltraxProgram, UnusableArgumentsExitWithTwoAndAPlainMessage) {
  StartScales(1);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"send", "--scales", "1", "--table", "9999", dir_.File("items.txt")},
       "veltrax: unknown table 9999 for \"send\""},
      {{"delete", "--scales", "0,300", "--table", "1207"}, "names no scale 1..255"},
      {{"frobnicate"}, "veltrax: unknown command \"frobnicate\""},
  };
  for (const Case& c : cases) {
    PtyProcess program;  // the terminal carries standard error too
    ASSERT_TRUE(program.Start(VELTRAX_CLI_PROGRAM, WithAppDir(c.args)));
    EXPECT_EQ(program.Wait(kGenerousMs), 2) << program.Output();
    EXPECT_NE(program.Output().find(c.message), std::string::npos) << program.Output();
  }
  // A data file it cannot read has the code of the library's missing file.
  PtyProcess missing;
  ASSERT_TRUE(missing.Start(VELTRAX_CLI_PROGRAM, WithAppDir({"send", "-s", "1", "-t", "1207",
                                                             dir_.File("missing.txt")})));
  EXPECT_EQ(missing.Wait(kGenerousMs), 13) << missing.Output();
  EXPECT_NE(missing.Output().find("cannot read the data file \"" + dir_.File("missing.txt") +
                                  "\": No such file or directory"),
            std::string::npos)
      << missing.Output();
  // Nothing was sent and no job ran.
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 0u);
  EXPECT_FALSE(dir_.Exists("tmp"));
}

TEST_F(VeltraxProgram, HelpAndTheEmptyDialogEndWithZero) {
  Outcome help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("exit codes:"), std::string::npos);
  Outcome recv_help = Run({"recv", "--help"});
  EXPECT_EQ(recv_help.exit_code, 0);
  EXPECT_NE(recv_help.output.find("usage: veltrax recv"), std::string::npos);

  const auto start = std::chrono::steady_clock::now();
  Outcome dialog = Run({"dialog"});
  EXPECT_EQ(dialog.exit_code, 0) << dialog.output;
  EXPECT_NE(dialog.output.find("== 数据传输... =="), std::string::npos) << dialog.output;
  // It closes itself after about 2.5 s.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

class VeltraxOnATerminal : public VeltraxProgram {
 protected:
  // A send slow enough to stop: every frame is answered 400 ms late.
  void StartSlowSend(PtyProcess& program) {
    sim::Faults late;
    late.late_ms = 400;
    StartScales(2, {late, late});
    dir_.Write("many.txt", ItemLines(1, 70));  // 10 frames
    ASSERT_TRUE(program.Start(VELTRAX_CLI_PROGRAM, WithAppDir({"send", "--scales", "1,2", "--table",
                                                               "1207", dir_.File("many.txt")})));
    // The block is redrawn in place while the frames go out.
    ASSERT_TRUE(program.WaitFor("下发中,", kGenerousMs)) << program.Output();
    ASSERT_TRUE(program.WaitFor("\r\x1b[", kGenerousMs)) << program.Output();
  }
};

TEST_F(VeltraxOnATerminal, CtrlCStopsTheSendAndEndsWith99AtOnce) {
  PtyProcess program;
  StartSlowSend(program);
  const size_t before = program.Output().size();
  // Enter does nothing while the button is Stop.
  ASSERT_TRUE(program.Type("\r"));
  ASSERT_FALSE(program.WaitFor("veltrax: send ended", 700, before));
  ASSERT_TRUE(program.Type("\x03"));
  // No close button to press and no self-close to wait for: the terminal
  // view ends the run as soon as the job is over.
  EXPECT_EQ(program.Wait(kGenerousMs), 99) << program.Output();
  EXPECT_NE(program.Output().find("veltrax: send ended with 99: stopped by the operator"),
            std::string::npos);
  EXPECT_EQ(program.Output().find("Enter or Ctrl-C: close"), std::string::npos);
  // Stopped mid-send: neither scale has the whole table, and the rows'
  // results read "still running".
  EXPECT_LT(sim_.ScaleTables(1).Count(1207), 70u);
  const std::string ini = dir_.Read("ScaleAddress.ini");
  EXPECT_NE(ini.find("RESULT=2"), std::string::npos) << ini;
}

}  // namespace
}  // namespace veltrax
