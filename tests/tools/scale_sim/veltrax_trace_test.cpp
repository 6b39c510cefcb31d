// The wire trace, run as users run it: `veltrax -v` prints every frame sent
// and every reply received per scale on standard error; [Log] Trace=1 puts
// the same into the job log of a library host, bounded like the log. The
// WAN password shows in neither.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "controller/job_log.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::RunProgram;
using testing::TempDir;

// Overlapping matches count too, since the search resumes one character after each hit: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each test gets its own folder and simulator. The scales must be started before Veltrax or Peer
// is used, as both depend on what the start sets up.
class VeltraxTrace : public ::testing::Test {
 protected:
  ProgramOutcome Veltrax(std::vector<std::string> args) const {
    // The shared options go in right after the subcommand, so {"send", "-v"} runs as send
    // --app-dir DIR --hidden -v. args must hold at least the subcommand, or begin() + 1 is out of
    // range.
    args.insert(args.begin() + 1, {"--app-dir", dir_.Path(), "--hidden"});
    return RunProgram(VELTRAX_CLI_PROGRAM, args);
  }
  // k is the scale's number, counted from 1. The port is asked of the simulator, not fixed.
  std::string Peer(int k) const { return "127.0.0.1:" + std::to_string(sim_.ScalePort(k)); }
  // Runs also when an ASSERT has ended the test body early.
  void TearDown() override { sim_.Stop(); }

  TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxTrace, VerboseShowsEveryFrameAndReplyOfEachScaleOnStandardError) {
  testing::StartScalesWithAddresses(sim_, dir_, 2);
  dir_.Write("items.txt", testing::ItemLines(1001, 3));
  const ProgramOutcome send =
      Veltrax({"send", "-v", "-s", "1,2", "-t", "1207", dir_.File("items.txt")});
  ASSERT_EQ(send.exit_code, 0) << send.out << send.err;
  for (int k = 1; k <= 2; ++k) {
    // The row is the place in the job's scale list, not the scale's number. With "-s 1,2" the two
    // agree, so k serves for both.
    const std::string who = "ms row " + std::to_string(k) + " " + Peer(k);
    SCOPED_TRACE(who);
    // A pattern, because the time of day, the elapsed milliseconds and the frame's length are not
    // pinned here. The leading group ties the match to the start of a line.
    const std::regex sent("(^|\n)[0-9]{2}:[0-9]{2}:[0-9]{2} \\+[0-9]+" + who +
                          " => sent [0-9]+ bytes: frame, Command 1207 Operation 3552 \\(write\\) "
                          "Length [0-9]+ RecordCount 3 RecordSize 180\n");
    EXPECT_TRUE(std::regex_search(send.err, sent)) << send.err;
    // Exactly one reply per scale: the three records travel in a single frame. Its 18 bytes are
    // the Length of 8 and 10 more.
    EXPECT_EQ(Count(send.err, who + " <= received 18 bytes: reply, Status 0 Command 1207 "
                                    "Operation 3552 (write) Length 8 RecordCount 0 RecordSize 0\n"),
              1u)
        << send.err;
    // The bytes follow their heading: the frame opens with StartMark 2.
    EXPECT_NE(send.err.find(who + " => 0000: 02 "), std::string::npos);
    EXPECT_NE(send.err.find(who + " <= 0000: 66 02 08 00 "), std::string::npos);
  }
  EXPECT_EQ(send.out.find(" => "), std::string::npos) << "the trace stays off standard output";

  // A receive: each request and its answer; without -v nothing is traced.
  const ProgramOutcome recv = Veltrax({"recv", "-v", "-s", "2", "-t", "1207", "--from", "1002",
                                       "--to", "1002", dir_.File("out.txt")});
  ASSERT_EQ(recv.exit_code, 0) << recv.err;
  // Scale 2 is row 1 here, being the only one in this job's list. Length 12 is 8 plus one record
  // of 4, and the frame is 9 bytes longer: 21.
  EXPECT_NE(recv.err.find("ms row 1 " + Peer(2) +
                          " => sent 21 bytes: frame, Command 1207 Operation 3555 (read record) "
                          "Length 12 RecordCount 1 RecordSize 4\n"),
            std::string::npos)
      << recv.err;
  // The same sum for the answer: 8 plus one record of 480 gives Length 488, and a reply adds 10,
  // making 498.
  EXPECT_NE(recv.err.find(" <= received 498 bytes: reply, Status 0 Command 1207 Operation 3555 "
                          "(read record) Length 488 RecordCount 1 RecordSize 480\n"),
            std::string::npos)
      << recv.err;
  const ProgramOutcome quiet = Veltrax({"send", "-s", "1", "-t", "1207", dir_.File("items.txt")});
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.err.find(" => "), std::string::npos) << quiet.err;
}

TEST_F(VeltraxTrace, TraceOneWritesTheSameIntoTheJobLogBoundedLikeIt) {
  // 1000 items make about 125 frames, over a megabyte of trace.
  testing::StartScalesWithAddresses(sim_, dir_, 1, {}, "[Log]\r\nFile=job.log\r\nTrace=1\r\n");
  dir_.Write("items.txt", testing::ItemLines(1, 1000));
  const ProgramOutcome send = Veltrax({"send", "-s", "1", "-t", "1207", dir_.File("items.txt")});
  ASSERT_EQ(send.exit_code, 0) << send.err;
  EXPECT_EQ(send.err.find(" => "), std::string::npos) << "no -v: nothing on standard error";
  const std::string log = dir_.Read("job.log");
  const std::string older = dir_.Read("job.log.1");
  EXPECT_LE(log.size(), size_t(kJobLogLimit));
  EXPECT_LE(older.size(), size_t(kJobLogLimit));
  EXPECT_FALSE(older.empty()) << "the trace rotated the log";
  // Older part first, so that the text reads in the order it was written and a line may be found
  // on either side of the rotation.
  const std::string all = older + log;
  EXPECT_NE(all.find("ms row 1 " + Peer(1) + " => sent "), std::string::npos);
  EXPECT_NE(all.find(" bytes: frame, Command 1207 Operation 3552 (write)"), std::string::npos);
  EXPECT_NE(all.find(" <= received 18 bytes: reply, Status 0 Command 1207"), std::string::npos);
  // The first line feed must sit one past the first CR LF, which fails if the first line ends in a
  // bare line feed. Later line ends are not looked at.
  EXPECT_EQ(all.find("\n"), all.find("\r\n") + 1) << "CR LF like the rest of the log";
  // Searched in the newest file alone: the entry is written after the trace, so rotation cannot
  // have moved it to job.log.1.
  EXPECT_NE(log.find("SendDataToScale(ScaleNoList=\"1\", DataType=1207"), std::string::npos)
      << "the call's own entry follows its trace";

  // Without Trace=1 the log holds the entry alone.
  dir_.Write("ScaleAddress.ini",
             "[1]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(sim_.ScalePort(1)) +
                 "\r\n[Log]\r\nFile=plain.log\r\n");
  dir_.Write("few.txt", testing::ItemLines(1, 2));
  ASSERT_EQ(Veltrax({"send", "-s", "1", "-t", "1207", dir_.File("few.txt")}).exit_code, 0);
  // A log name of its own keeps the trace of the first job out of this search.
  const std::string plain = dir_.Read("plain.log");
  // Shows that the log was written at all; without it the absence of " => " below would prove
  // nothing.
  EXPECT_NE(plain.find("SendDataToScale("), std::string::npos);
  EXPECT_EQ(plain.find(" => "), std::string::npos) << plain;
}

// The relay on a loopback address of its own, so that other WAN tests can
// hold 127.0.0.1:56666 meanwhile.
constexpr char kRelayAddress[] = "127.0.21.5";
// The relay's account and the address book both take this number and the password below, so the
// login succeeds.
constexpr uint32_t kScaleId = 5813;
const std::string kPassword = "Zq8TrPw44";

TEST(VeltraxTraceWan, TheLoginIsTracedWithItsPasswordMasked) {
  std::unique_ptr<sim::ScaleSim> relay;
  testing::StartWanRelay(&relay, {{kScaleId, kPassword}}, kRelayAddress);
  // A failed ASSERT inside the helper only leaves the helper, so the test has to stop itself.
  if (HasFatalFailure()) return;
  TempDir dir;
  dir.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nRelayHost=" + std::string(kRelayAddress) +
                                    "\r\nScaleID=" + std::to_string(kScaleId) + "\r\nPwd=" +
                                    kPassword + "\r\n[Log]\r\nFile=job.log\r\nTrace=1\r\n");
  dir.Write("items.txt", testing::ItemLines(1, 2));
  const ProgramOutcome run =
      RunProgram(VELTRAX_CLI_PROGRAM, {"send", "-v", "--app-dir", dir.Path(), "--hidden", "-s", "1",
                                       "-t", "1207", dir.File("items.txt")});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string log = dir.Read("job.log");
  // One run fills both places, as it has -v and Trace=1 together; each must pass the same checks.
  for (const auto& [name, text] : {std::pair{"standard error", run.err}, {"the job log", log}}) {
    SCOPED_TRACE(name);
    const std::string who = "ms row 1 " + std::string(kRelayAddress) + ":56666";
    EXPECT_NE(text.find(who + " => sent 41 bytes: frame, Command 3331 (login) Operation 3552 "
                              "(write) Length 32 RecordCount 1 RecordSize 24"),
              std::string::npos)
        << text;
    // The login is answered by a frame, not by a reply as on the LAN, and of the same 41 bytes as
    // the one sent.
    EXPECT_NE(text.find(who + " <= received 41 bytes: frame, Command 3331 (login)"),
              std::string::npos);
    // Twelve masked bytes in a row, more than the password's nine characters, so the mask does not
    // end where the password does.
    EXPECT_NE(text.find(" ** ** ** ** ** ** ** ** ** ** ** **"), std::string::npos);
    // This looks for the password as readable text; its bytes in the hex dump are covered by the
    // mask check above.
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // The transfer went on on the same connection, traced as well.
    EXPECT_NE(text.find(who + " => sent "), text.rfind(who + " => sent "));
  }
  // A plain TEST has no TearDown, so the relay is stopped here.
  relay->Stop();
}

}  // namespace
}  // namespace veltrax
