// A call whose results could not be recorded is not a success: with
// ScaleAddress.ini read-only for the host (mode 444, an unprivileged
// process), a send, send-or-delete, receive or delete whose every scale
// succeeded returns -1 (the program exits with 11), the file keeps its
// earlier RESULT keys, and one warning names the file and the system's
// error, in the job log and on standard error. Results that are written
// make no warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/quick_recorder.h"
#include "e2e/scale_sim/table_jobs.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace veltrax::testing {
namespace {

#if !defined(_WIN32) && defined(VELTRAX_CLI_PROGRAM)
// Mode 444 stops an unprivileged process only: root (as CI runs) writes
// through it. So the calls run in the command-line host, started as this
// user when we are root; the user owns the folder, and so may write
// everything in it but the read-only file. (A program, not a forked copy of
// this process: threads may not be started after a fork of a process that
// has them.)
constexpr uid_t kUnprivileged = 65534;

struct HostRun {
  int exit_code = -1;
  std::string output;  // standard output and standard error
};

class UnrecordedResults : public TableJobs {
 protected:
  HostRun RunUnprivileged(const std::vector<std::string>& args) {
    const bool root = geteuid() == 0;
    if (root) {
      EXPECT_EQ(chown(dir_.Path().c_str(), kUnprivileged, kUnprivileged), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
        EXPECT_EQ(chown(entry.path().c_str(), kUnprivileged, kUnprivileged), 0) << entry.path();
      }
    }
    EXPECT_EQ(chmod(dir_.File("ScaleAddress.ini").c_str(), 0444), 0);
    std::vector<std::string> all = {VELTRAX_CLI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--app-dir", dir_.Path()});
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    HostRun run;
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      if (root && (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)) _exit(100);
      execv(argv[0], argv.data());
      _exit(101);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
    close(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    chmod(dir_.File("ScaleAddress.ini").c_str(), 0644);
    return run;
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(UnrecordedResults, EveryCallFailsWhenItsResultsCannotBeWritten) {
  const std::string items = ExampleFile("table_1207.utf16.txt");
  const std::string out = dir_.File("out.txt");
  const std::vector<std::string> cases[] = {
      {"send", "-s", "1", "-t", "1207", items},
      {"send", "--delete-flag", "1", "-s", "1", "-t", "1207", items},
      {"recv", "-s", "1", "-t", "1207", out},
      {"delete", "-s", "1", "-t", "1207"},
  };
  StartScales(1, {}, "[1]\r\nRESULT=4\r\n[Log]\r\nFile=job.log\r\n");
  ASSERT_FALSE(HasFatalFailure());
  // The scale holds the items, so that every call succeeds on its side.
  {
    QuickRecorder recorder;
    ASSERT_EQ(SendDataToScale("1", 1207, items.c_str(), 0), 0);
  }
  const std::string before = dir_.Read("ScaleAddress.ini");
  const std::string port = std::to_string(sim_.ScalePort(1));
  const std::string warning =
      "the results of this call were not recorded: " + dir_.File("ScaleAddress.ini") +
      " could not be written (Permission denied); its [TransLog] and RESULT keys may still be an "
      "earlier call's, so the call returns -1 whatever the scales did";
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    dir_.Write("job.log", "");
    const HostRun run = RunUnprivileged(args);
    EXPECT_EQ(run.exit_code, 11) << run.output;
    // Said once, though a send fails to write both [TransLog] and RESULT.
    EXPECT_EQ(Count(run.output, "veltrax: warning: " + warning + "\n"), 1u) << run.output;
    // The file still says what the earlier job did; the result code is the truth.
    EXPECT_EQ(dir_.Read("ScaleAddress.ini"), before);
    const std::string log = dir_.Read("job.log");
    EXPECT_NE(log.find(" start 0 result -1\r\n  warning: " + warning +
                       "\r\n  scale 1 127.0.0.1:" + port + " done (0)"),
              std::string::npos)
        << log;
    EXPECT_EQ(Count(log, "warning:"), 1u) << log;
  }
  // The same calls with the file writable succeed and warn of nothing.
  dir_.Write("job.log", "");
  EXPECT_EQ(SendDataToScale("1", 1207, items.c_str(), 0), 0);
  EXPECT_EQ(RecvDataFromScale(1, 1207, 0, 0, out.c_str()), 0);
  EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), 0);
  EXPECT_EQ(Result(1), "0");
  EXPECT_EQ(dir_.Read("job.log").find("warning"), std::string::npos);
}
#endif

}  // namespace
}  // namespace veltrax::testing
