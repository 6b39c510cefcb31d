// A call whose results could not be recorded is not a success: with
// ScaleAddress.ini read-only for the host (mode 444, an unprivileged
// process), a send, receive or delete whose every scale succeeded returns -1,
// the file keeps its earlier RESULT keys, and the job log says why, naming
// the file and the system's error. Results that are written make no warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e/sim/table_jobs.h"
#include "platform/files.h"
#include "support/recorder_view.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace veltrax::testing {
namespace {

#ifndef _WIN32
// Mode 444 stops an unprivileged process only: root (as CI runs) writes
// through it. So the call runs in a child process that, when we are root,
// first becomes this user, who owns the folder and so may write everything
// in it but the read-only file.
constexpr uid_t kUnprivileged = 65534;

class UnrecordedResults : public TableJobs {
 protected:
  // call's result, run in a child process as an unprivileged user.
  int RunUnprivileged(const std::function<int()>& call) {
    const bool root = geteuid() == 0;
    if (root) {
      EXPECT_EQ(chown(dir_.Path().c_str(), kUnprivileged, kUnprivileged), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
        EXPECT_EQ(chown(entry.path().c_str(), kUnprivileged, kUnprivileged), 0) << entry.path();
      }
    }
    EXPECT_EQ(chmod(dir_.File("ScaleAddress.ini").c_str(), 0444), 0);
    const pid_t child = fork();
    if (child == 0) {
      if (root && (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)) _exit(100);
      ScopedRecorder recorder;
      _exit(static_cast<unsigned char>(call()));
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    chmod(dir_.File("ScaleAddress.ini").c_str(), 0644);
    return static_cast<signed char>(WEXITSTATUS(status));
  }
};

TEST_F(UnrecordedResults, EveryCallFailsWhenItsResultsCannotBeWritten) {
  const std::string items = ExampleFile("table_1207.utf16.txt");
  const std::string out = dir_.File("out.txt");
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"send", [&] { return SendDataToScale("1", 1207, items.c_str(), 0); }},
      {"send-or-delete", [&] { return SendOrDeleteDataToScale("1", 1207, items.c_str(), 0, 1); }},
      {"receive", [&] { return RecvDataFromScale(1, 1207, 0, 0, out.c_str()); }},
      {"delete", [&] { return DeleteDataFromScale("1", 1207, 0, 0); }},
  };
  StartScales(1, {}, "[1]\r\nRESULT=4\r\n[Log]\r\nFile=job.log\r\n");
  ASSERT_FALSE(HasFatalFailure());
  // The scale holds the items, so that every call succeeds on its side.
  {
    ScopedRecorder recorder;
    ASSERT_EQ(SendDataToScale("1", 1207, items.c_str(), 0), 0);
  }
  const std::string before = dir_.Read("ScaleAddress.ini");
  const std::string port = std::to_string(sim_.ScalePort(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("job.log", "");
    EXPECT_EQ(RunUnprivileged(c.call), -1);
    // The file still says what the earlier job did; the result code is the truth.
    EXPECT_EQ(dir_.Read("ScaleAddress.ini"), before);
    const std::string log = dir_.Read("job.log");
    EXPECT_NE(log.find(" start 0 result -1\r\n  warning: the results of this call were not "
                       "recorded: " +
                       dir_.File("ScaleAddress.ini") +
                       " could not be written (Permission denied); its [TransLog] and RESULT "
                       "keys may still be an earlier call's, so the call returns -1 whatever "
                       "the scales did\r\n  scale 1 127.0.0.1:" +
                       port + " done (0)"),
              std::string::npos)
        << log;
    // One warning, though a send fails to write both [TransLog] and RESULT.
    EXPECT_EQ(log.find("warning:", log.find("warning:") + 1), std::string::npos) << log;
  }
  // The same calls with the file writable succeed and warn of nothing.
  dir_.Write("job.log", "");
  for (const auto& c : cases) {
    ScopedRecorder recorder;
    EXPECT_EQ(c.call(), 0) << c.what;
  }
  EXPECT_EQ(Result(1), "0");
  EXPECT_EQ(dir_.Read("job.log").find("warning"), std::string::npos);
}
#endif

}  // namespace
}  // namespace veltrax::testing
