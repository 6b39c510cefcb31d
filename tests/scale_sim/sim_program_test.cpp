// The scale-sim program run as a process: the ports it prints, stopping on
// SIGTERM or SIGINT with exit code 0, the dump it writes, its options.
#include <regex>
#include <sstream>

#include "scale_sim/sim_fixture.h"
#include "scale_sim/support/child_process.h"
#include "scale_sim/support/program_run.h"
#include "support/temp_dir.h"

namespace veltrax::testing {
namespace {

// An upper limit for a line or an exit to come, not a fixed pause.
constexpr int kWaitMs = 10000;

// The port of a line "<what> listening on 127.0.0.1:PORT...", or 0.
uint16_t PortOf(const std::string& line, const std::string& what) {
  std::smatch m;
  // The text in what goes into the pattern unescaped, so it must not hold characters with a
  // meaning in a regex. The anchor keeps a match from starting in the middle of a line.
  if (!std::regex_search(line, m,
                         std::regex("^" + what + " listening on 127\\.0\\.0\\.1:([0-9]+)")))
    return 0;
  return uint16_t(std::stoi(m[1]));
}

TEST(SimProgramTest, TwoScalesOnChosenPortsDumpTheirTablesOnSigterm) {
  TempDir dir;
  ChildProcess sim;
  ASSERT_TRUE(sim.Start(VELTRAX_SCALE_SIM_PROGRAM,
                        {"--scales", "2", "--base-port", "0", "--dump", dir.File("dump")}));
  std::string line1, line2;
  ASSERT_TRUE(sim.ReadLine(&line1, kWaitMs));
  ASSERT_TRUE(sim.ReadLine(&line2, kWaitMs));
  const uint16_t port1 = PortOf(line1, "scale 1"), port2 = PortOf(line2, "scale 2");
  ASSERT_NE(port1, 0) << line1;
  ASSERT_NE(port2, 0) << line2;
  EXPECT_NE(port1, port2);

  SimClient client;
  ASSERT_TRUE(client.Connect(port2));
  ASSERT_TRUE(
      client
          .Exchange(MakeFrame(1204, OpWrite, 52,
                              Join({NumberedRecord(52, 2, 0xAB), NumberedRecord(52, 1, 0xCD)})))
          .ok);
  ASSERT_TRUE(client.Connect(port1));
  ASSERT_TRUE(client.Exchange(MakeFrame(1238, OpWrite, 6, Bytes{5, 3, 26, 14, 7, 9})).ok);

  sim.Terminate();
  EXPECT_EQ(sim.Wait(kWaitMs), 0);
  std::string cd, ab;  // the 48 fill bytes behind each number
  for (int i = 0; i < 48; ++i) cd += "cd", ab += "ab";
  EXPECT_EQ(dir.Read("dump/scale2_1204.txt"), "1 01000000" + cd + "\n2 02000000" + ab + "\n");
  EXPECT_EQ(dir.Read("dump/scale1_1238.txt"), "clock 05031a0e0709 26-03-05 14:07:09\n");
  EXPECT_FALSE(dir.Exists("dump/scale1_1204.txt"));
}

TEST(SimProgramTest, RelayWithAccountsAndFaultsStopsOnSigintWithoutShowingPasswords) {
  TempDir dir;
  // A dump of an earlier run: account 7 holds item 12.
  Bytes item = NumberedRecord(480, 12, 0);
  std::string hex;
  for (uint8_t b : item) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
  dir.Write("account7_1207.txt", "12 " + hex + "\n");

  ChildProcess sim;
  ASSERT_TRUE(sim.Start(VELTRAX_SCALE_SIM_PROGRAM,
                        {"--relay", "--port", "0", "--account", "7:Zq9hidden", "--account",
                         "8:Zq9other", "--fault", "late=50@relay", "--load", dir.Path()}));
  std::string line;
  ASSERT_TRUE(sim.ReadLine(&line, kWaitMs));
  const uint16_t port = PortOf(line, "relay");
  ASSERT_NE(port, 0) << line;

  SimClient client;
  ASSERT_TRUE(client.Connect(port));
  EXPECT_EQ(LoginResultOf(client.Exchange(LoginFrame(8, "nope"), true)), 5);
  ASSERT_TRUE(client.Connect(port));
  EXPECT_EQ(LoginResultOf(client.Exchange(LoginFrame(7, "Zq9hidden"), true)), 3);
  const Reply r = client.Exchange(MakeFrame(1207, OpReadRecord, 4, Le32(0)));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.record, item);

  sim.Interrupt();
  EXPECT_EQ(sim.Wait(kWaitMs), 0);
  const std::string output = line + sim.ReadRest(1000);
  EXPECT_EQ(output.find("Zq9"), std::string::npos) << output;
}

TEST(SimProgramTest, HelpAndBadOptions) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"--help"}, 0},
      {{"--fault", "loud"}, 2},
      {{"--scales", "2", "--fault", "silent@3"}, 2},
      {{"--port", "70000"}, 2},
      {{"--bind", "0.0.0.0"}, 2},
      {{"--account", "x:Zq9pw"}, 2},
      {{"--frobnicate"}, 2},
  };
  // Help ends with 0 and a bad option with 2, which keeps it apart from the 1 of a port that
  // cannot be listened on. "silent@3" is refused because only two scales are started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    ChildProcess sim;
    ASSERT_TRUE(sim.Start(VELTRAX_SCALE_SIM_PROGRAM, c.args));
    EXPECT_EQ(sim.Wait(kWaitMs), c.exit_code);
    if (c.exit_code == 0) {
      EXPECT_NE(sim.ReadRest(1000).find("--fault"), std::string::npos);
    }
  }
}

TEST(SimProgramTest, APortItCannotListenOnIsNamedWithTheReason) {
  ChildProcess first;
  // This process keeps the port taken while the others try it, so it must run until the loop is
  // over.
  ASSERT_TRUE(first.Start(VELTRAX_SCALE_SIM_PROGRAM, {"--port", "0"}));
  std::string line;
  ASSERT_TRUE(first.ReadLine(&line, kWaitMs));
  const uint16_t taken = PortOf(line, "scale 1");
  ASSERT_NE(taken, 0) << line;
  const std::string port = std::to_string(taken);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--port", port}, "scale-sim: scale 1 could not listen on 127.0.0.1:" + port},
      {{"--relay", "--port", port}, "scale-sim: the relay could not listen on 127.0.0.1:" + port},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = RunProgram(VELTRAX_SCALE_SIM_PROGRAM, c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.message + ": Address already in use\n");
  }
  first.Terminate();
  EXPECT_EQ(first.Wait(kWaitMs), 0);
}

TEST(SimProgramTest, HelpDescriptionsStartInOneColumn) {
  ProgramOutcome help = RunProgram(VELTRAX_SCALE_SIM_PROGRAM, {"--help"});
  ASSERT_EQ(help.exit_code, 0);
  // An option's text starts at column 25, a fault's at column 40, and a
  // line that goes on from either starts where its text did.
  constexpr size_t kOptionText = 25;
  constexpr size_t kFaultText = 40;
  std::istringstream lines(help.out);
  int checked = 0;
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("  ", 0) != 0) continue;
    SCOPED_TRACE(l);
    EXPECT_LE(l.size(), 100u);
    const size_t first = l.find_first_not_of(' ');
    // Two spaces in a row end a name, since a name with its value may hold single ones. A line
    // without such a gap is all text, so its text starts where the line does.
    const size_t gap = l.find("  ", first);
    const size_t text = gap == std::string::npos ? first : l.find_first_not_of(' ', gap);
    if (first == 2) {
      EXPECT_EQ(text, kOptionText);
    } else if (first == kOptionText) {
      // A fault ("name   text") or the text of an option going on.
      EXPECT_TRUE(text == first || text == kFaultText);
    } else {
      EXPECT_EQ(first, kFaultText);
    }
    ++checked;
  }
  // Guards against a pass without any checks, should the help change so that no line is indented
  // as expected.
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace veltrax::testing
