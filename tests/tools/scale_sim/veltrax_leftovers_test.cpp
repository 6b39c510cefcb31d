// What the veltrax program leaves behind and what it tells: a job ended by
// SIGTERM or Ctrl-C (hidden, so no Stop button takes it) removes its frame
// file from tmp/, a job killed outright leaves one that the next job start
// removes, and neither touches another file there; results that cannot be
// recorded and a frame file the disk refuses are said, and the exit code is
// not 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/child_process.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ChildProcess;
using testing::ItemLines;
using testing::ProgramOutcome;
using testing::RunProgram;

constexpr int kGenerousMs = 30000;

class VeltraxLeftovers : public ::testing::Test {
 protected:
  void TearDown() override { sim_.Stop(); }

  // A scale that takes 2 s over each frame: a send of many items runs long.
  void StartSlowScale() {
    sim::Faults slow;
    slow.late_ms = 2000;
    testing::StartScalesWithAddresses(sim_, dir_, 1, {slow});
    dir_.Write("items.txt", ItemLines(1001, 60));
    dir_.Write("tmp/keep.txt", "the host's");
  }

  std::vector<std::string> FrameFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("tmp"), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("frame-", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Starts a long hidden send and waits until its frame file is there.
  bool StartSend(ChildProcess& child) {
    if (!child.Start(VELTRAX_CLI_PROGRAM, {"send", "--app-dir", dir_.Path(), "--hidden", "-s", "1",
                                           "-t", "1207", dir_.File("items.txt")})) {
      return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (FrameFiles().empty()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxLeftovers, SigtermAndCtrlCRemoveTheFrameFile) {
  StartSlowScale();
  for (const bool terminate : {true, false}) {
    SCOPED_TRACE(terminate ? "SIGTERM" : "SIGINT");
    ChildProcess child;
    ASSERT_TRUE(StartSend(child));
    if (terminate) {
      child.Terminate();
    } else {
      child.Interrupt();
    }
    // Ended by the signal, as the shell expects.
    EXPECT_EQ(child.Wait(kGenerousMs), -1);
    EXPECT_TRUE(FrameFiles().empty());
    EXPECT_EQ(dir_.Read("tmp/keep.txt"), "the host's");
  }
}

TEST_F(VeltraxLeftovers, TheFrameFileOfAKilledJobGoesAtTheNextStart) {
  StartSlowScale();
  {
    ChildProcess child;
    ASSERT_TRUE(StartSend(child));
  }  // killed outright (SIGKILL) and reaped
  ASSERT_EQ(FrameFiles().size(), 1u);
  dir_.Write("tmp/123456.dat", "a frame file of another name");
  ProgramOutcome clock =
      RunProgram(VELTRAX_CLI_PROGRAM, {"clock", "--app-dir", dir_.Path(), "-q", "-s", "1"});
  EXPECT_EQ(clock.exit_code, 0) << clock.out << clock.err;
  EXPECT_TRUE(FrameFiles().empty());
  EXPECT_EQ(dir_.Read("tmp/keep.txt"), "the host's");
  EXPECT_EQ(dir_.Read("tmp/123456.dat"), "a frame file of another name");
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(VeltraxLeftovers, ResultsThatCannotBeRecordedAreSaidAndFailTheRun) {
  testing::StartScalesWithAddresses(sim_, dir_, 1);
  // A folder where ScaleAddress.ini should be: no one writes that file, not
  // even root (as CI runs), for whom a mode of 444 changes nothing. The
  // addresses come from the second book.
  std::filesystem::rename(dir_.File("ScaleAddress.ini"), dir_.File("ScaleAddress_new.ini"));
  std::filesystem::create_directory(dir_.File("ScaleAddress.ini"));
  const std::string warning = "veltrax: warning: the results of this call were not recorded: " +
                              dir_.File("ScaleAddress.ini") + " could not be written (";
  ProgramOutcome plain =
      RunProgram(VELTRAX_CLI_PROGRAM, {"clock", "--app-dir", dir_.Path(), "-s", "1"});
  EXPECT_EQ(plain.exit_code, 11) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("veltrax: clock ended with -1"), std::string::npos) << plain.out;
  // Told once: the library leaves it to the program.
  EXPECT_EQ(Count(plain.err, warning), 1u) << plain.err;

  ProgramOutcome json =
      RunProgram(VELTRAX_CLI_PROGRAM, {"clock", "--app-dir", dir_.Path(), "--json", "-s", "1"});
  EXPECT_EQ(json.exit_code, 11);
  EXPECT_NE(json.out.find("\"warnings\":[\"the results of this call were not recorded: "),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"state\":0,"), std::string::npos) << json.out;
}

TEST_F(VeltraxLeftovers, AFrameFileTheDiskRefusesNamesTheSystemsError) {
  testing::StartScalesWithAddresses(sim_, dir_, 1);
  dir_.Write("items.txt", ItemLines(1001, 60));
  // The program inherits a limit on the size of the files it writes, which
  // fails a write as a full disk does, also for root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ProgramOutcome run = RunProgram(VELTRAX_CLI_PROGRAM, {"send", "--app-dir", dir_.Path(), "-s", "1",
                                                        "-t", "1207", dir_.File("items.txt")});
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  EXPECT_EQ(run.exit_code, 15) << run.out << run.err;
  EXPECT_NE(run.out.find("the job did not start: the frame file " + dir_.File("tmp/frame-")),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(".dat could not be written: File too large\n"), std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace veltrax
