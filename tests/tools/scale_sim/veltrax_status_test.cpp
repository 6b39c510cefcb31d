// `veltrax status` run as a user runs it, against simulated scales and a
// simulated relay on loopback addresses: what each scale of the address book
// did with the connection, that nothing but the connection (WAN: the login)
// reached a peer, the JSON form, and a whole address book of 255 scales.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::RunProgram;
using testing::TempDir;

// One scale's section of ScaleAddress.ini. Scale 2 at port 3001 gives the lines [2], IP= and
// PORT=3001, each ended by CR LF; port 0 leaves the PORT line out.
std::string Section(int scale, const std::string& ip, int port) {
  std::string text = "[" + std::to_string(scale) + "]\r\nIP=" + ip + "\r\n";
  if (port != 0) text += "PORT=" + std::to_string(port) + "\r\n";
  return text;
}

class VeltraxStatus : public ::testing::Test {
 protected:
  ProgramOutcome Status(std::vector<std::string> args) const {
    // Inserted in front, so that a test's own options come after the command and the folder.
    args.insert(args.begin(), {"status", "--app-dir", dir_.Path()});
    return RunProgram(VELTRAX_CLI_PROGRAM, args);
  }
  // The line of the text report for one scale.
  static std::string LineOf(const std::string& out, int scale) {
    std::smatch m;
    // The row must begin at the start of the text or after a line break, and the space after the
    // number keeps scale 1 from matching scale 10. Group 2 is the row without that line break; a
    // scale without a row gives an empty string.
    const std::regex line("(^|\n)(scale " + std::to_string(scale) + " [^\n]*)");
    return std::regex_search(out, m, line) ? m[2].str() : "";
  }

  TempDir dir_;
};

TEST_F(VeltraxStatus, EachScaleSaysWhatItsConnectionDidAndNothingIsSent) {
  // Scale 2 refuses every connect: nothing listens on its port, which it
  // holds all the same, so no other test's scale is handed that port.
  sim::ScaleSim sim;
  sim::SimConfig config;
  config.scale_ports = {0, 0};
  config.scale_faults.resize(2);
  config.scale_faults[1].refuse = true;
  ASSERT_EQ(sim.Start(config), 0);
  const uint16_t listening = sim.ScalePort(1);
  const uint16_t closed = sim.ScalePort(2);
  dir_.Write("ScaleAddress.ini",
             Section(1, "127.0.0.1", listening) + Section(2, "127.0.0.1", closed) +
                 Section(3, "999.0.0.1", listening) + Section(4, "localhost", listening) +
                 Section(5, "127.0.0.1", 65535) + "[7]\r\nPORT=3001\r\n");

  const ProgramOutcome run = Status({});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  const std::string port = std::to_string(listening);
  EXPECT_TRUE(std::regex_match(
      LineOf(run.out, 1),
      std::regex("scale 1 +127\\.0\\.0\\.1:" + port + " +answered the connection in [0-9]+ ms")))
      << run.out;
  EXPECT_TRUE(std::regex_match(LineOf(run.out, 2),
                               std::regex("scale 2 +127\\.0\\.0\\.1:" + std::to_string(closed) +
                                          " +refused the connection")))
      << run.out;
  EXPECT_NE(LineOf(run.out, 3)
                .find("999.0.0.1:" + port + "  address unusable: \"999.0.0.1\" is no dotted IPv4"),
            std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, 4).find("address unusable: \"localhost\" is a name"), std::string::npos)
      << run.out;
  EXPECT_NE(LineOf(run.out, 5).find("port unusable: a job refuses port 65535"), std::string::npos)
      << run.out;
  // [7] has a port but no IP: not a scale of the address book.
  EXPECT_EQ(LineOf(run.out, 7), "") << run.out;
  EXPECT_NE(run.out.find("veltrax: status: 1 of 5 scales answered"), std::string::npos) << run.out;
  // The scale took a connection and got not one byte: no table was touched.
  EXPECT_TRUE(sim.ScaleTables(1).TableCodes().empty());
  const sim::Counters counters = sim.Scale(1).GetCounters();
  EXPECT_EQ(counters.frames + counters.bad_frames, 0u);
}

TEST_F(VeltraxStatus, AListNamesTheScalesAndJsonCarriesEveryRow) {
  sim::ScaleSim sim;
  sim::SimConfig config;
  config.scale_ports = {0, 0};
  ASSERT_EQ(sim.Start(config), 0);
  dir_.Write("ScaleAddress.ini",
             Section(1, "127.0.0.1", sim.ScalePort(1)) + Section(2, "127.0.0.1", sim.ScalePort(2)));

  // Scale 9 is not in the address book. Because the list names it, it gets a row of its own and
  // counts as a failure instead of being dropped.
  const ProgramOutcome listed = Status({"-s", "2,9"});
  EXPECT_EQ(listed.exit_code, 1) << listed.out << listed.err;
  EXPECT_EQ(LineOf(listed.out, 1), "") << "scale 1 is not in the list: " << listed.out;
  EXPECT_NE(LineOf(listed.out, 2).find("answered the connection"), std::string::npos);
  EXPECT_NE(LineOf(listed.out, 9)
                .find("no address: ScaleAddress.ini in " + dir_.Path() + " has no IP for scale 9"),
            std::string::npos)
      << listed.out;

  // Without -s the whole address book is tried; both scales listen, hence exit code 0.
  const ProgramOutcome json = Status({"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.out << json.err;
  // The text stops after the outcome, so whatever the row carries next is not fixed by this test.
  const std::string row2 =
      "{\"scale\":2,\"address\":\"127.0.0.1\",\"port\":" + std::to_string(sim.ScalePort(2)) +
      ",\"outcome\":\"answered\"";
  // With a start position of 0, rfind can match only at the very beginning, so this tests a
  // prefix.
  EXPECT_EQ(json.out.rfind("{\"command\":\"status\",\"mode\":\"LAN\",\"exit_code\":0,", 0), 0u)
      << json.out;
  EXPECT_NE(json.out.find(row2), std::string::npos) << json.out;
  // The first line break has to be the last character.
  EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one JSON line only: " << json.out;
}

TEST_F(VeltraxStatus, NoScaleToTryIsAnArgumentError) {
  // The file exists and has a setting, but no numbered section with an IP. That gives 2, the code
  // for arguments, and not the 1 of a scale that failed to answer.
  dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=1\r\n");
  const ProgramOutcome run = Status({});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("no scale to try: ScaleAddress.ini in " + dir_.Path()), std::string::npos)
      << run.err;
  // Both numbers lie outside 1 to 255, so the list names no scale at all.
  EXPECT_EQ(Status({"-s", "0,300"}).exit_code, 2);
}

TEST_F(VeltraxStatus, AFullAddressBookOf255ScalesIsTriedAtOnce) {
  sim::ScaleSim sim;
  sim::SimConfig config;
  config.scale_ports.assign(255, 0);
  ASSERT_EQ(sim.Start(config), 0);
  std::string ini;
  for (int k = 1; k <= 255; ++k) ini += Section(k, "127.0.0.1", sim.ScalePort(k));
  dir_.Write("ScaleAddress.ini", ini);
  const ProgramOutcome run = Status({"--json"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  size_t answered = 0;
  // The quotes are part of the search text, so the word inside a longer message is not counted.
  for (size_t at = run.out.find("\"answered\""); at != std::string::npos;
       at = run.out.find("\"answered\"", at + 1)) {
    ++answered;
  }
  EXPECT_EQ(answered, 255u) << run.out;
}

// The relay on a loopback address of its own, so that other WAN tests can
// hold 127.0.0.1:56666 meanwhile.
constexpr char kRelayAddress[] = "127.0.21.4";
// The expected messages below spell this number out as text, so a change here has to be made there
// too.
constexpr uint32_t kScaleId = 4711;
// The test searches the program's whole output for this text, so it must not be something a report
// prints anyway.
const std::string kPassword = "Zq5-status-pw";

TEST_F(VeltraxStatus, WanTriesTheRelayAndItsLoginWithoutShowingThePassword) {
  std::unique_ptr<sim::ScaleSim> relay;
  testing::StartWanRelay(&relay, {{kScaleId, kPassword}}, kRelayAddress);
  // A failed ASSERT inside StartWanRelay leaves only that helper. Without this line the test would
  // go on and use a relay that may not be there.
  if (HasFatalFailure()) return;
  // LANMode=0 selects the relay instead of the scales' own addresses. The text ends inside
  // [Scale], so the Pwd line that each case appends still belongs to that section.
  const std::string scale = "[Scale]\r\nLANMode=0\r\nRelayHost=" + std::string(kRelayAddress) +
                            "\r\nScaleID=" + std::to_string(kScaleId) + "\r\n";

  struct Case {
    std::string pwd;
    std::string says;
    int exit_code;
  };
  // Both cases reach the relay and differ only in the password, so the exit code follows the login
  // and not the connection alone.
  const Case cases[] = {
      {kPassword, "the relay accepted the login of scale ID 4711", 0},
      {"not-the-one", "the relay refused the password of scale ID 4711", 1},
  };
  for (const Case& c : cases) {
    dir_.Write("ScaleAddress.ini", scale + "Pwd=" + c.pwd + "\r\n");
    const ProgramOutcome run = Status({});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_NE(run.out.find("relay     127.0.21.4:56666  answered the connection in "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // Checked for the refused password as well, and on both streams, since an error message could
    // repeat it.
    EXPECT_EQ((run.out + run.err).find(c.pwd), std::string::npos) << "the password was shown";
  }
  // The two logins were all that the relay got.
  const sim::Counters counters = relay->Relay()->GetCounters();
  EXPECT_EQ(counters.logins, 2u);
  EXPECT_EQ(counters.logins_accepted, 1u);
  // Each of the two runs sent one login and that is one frame, so a total of 2 leaves no room for
  // any other frame, good or bad.
  EXPECT_EQ(counters.frames + counters.bad_frames, 2u);

  // The host name has 30 characters, above the limit of 19, and is reported without a login. The
  // counters were read before this run, so it cannot affect them.
  dir_.Write("ScaleAddress.ini",
             "[Scale]\r\nLANMode=0\r\nRelayHost=relay.example.invalid.far.away\r\n");
  const ProgramOutcome long_host = Status({});
  EXPECT_EQ(long_host.exit_code, 1);
  EXPECT_NE(long_host.out.find("relay host unusable: \"relay.example.invalid.far.away\" has 30 "
                               "characters; a job takes 1 to 19"),
            std::string::npos)
      << long_host.out;
  relay->Stop();
}

}  // namespace
}  // namespace veltrax
