// The start codes of the four transfer calls, as a host sees them: returned at
// once, without showing the dialog, with [TransLog] written for every send,
// and with the reason in the job log.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e/quick_recorder.h"
#include "platform/system_env.h"
#include "support/temp_dir.h"
#include "veltrax.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace veltrax {
namespace {

// Fixture whose SetUp gives each test a settings file with one scale, a job log and sample data
// files in its own folder. The calls under test find that folder through the library-wide
// application path, so a test can rewrite the files there between calls.
class StartCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scale 1 has an address nobody will be asked for: these calls never start a worker.
    dir_.Write("ScaleAddress.ini", "[1]\r\nIP=127.0.0.1\r\nPORT=9\r\n[Log]\r\nFile=job.log\r\n");
    // One byte short of a 1500-byte block, so the prebuilt-frame case meets the size limit from
    // just below.
    dir_.Write("small.dat", std::string(1499, '\0'));
    dir_.Write("items.txt", "1,apple\r\n");
    // This file exists but holds nothing: a send gets past the check for a missing file and is
    // refused for having no record.
    dir_.Write("empty.txt", "");
    SetApplicationPath(dir_.Path().c_str());
  }
  // The path is a setting of the library, not of the fixture, and would outlast this test's folder
  // if it were left set.
  void TearDown() override { SetApplicationPath(""); }

  std::string File(const std::string& name) const { return dir_.File(name); }
  // The last line of the job log, without its line end.
  std::string LastLogLine() const {
    // The final line end goes first, or the search below would find it and return an empty text.
    // With "a\r\nb\r\n" the log becomes "a\r\nb" and the result is "b"; a log of one line is
    // returned whole.
    std::string log = dir_.Read("job.log");
    if (log.size() >= 2) log.resize(log.size() - 2);
    const size_t start = log.rfind("\r\n");
    return start == std::string::npos ? log : log.substr(start + 2);
  }
  size_t TmpFiles() const {
    size_t n = 0;
    std::error_code ec;
    // With the error_code overload a tmp folder that does not exist sets ec instead of throwing,
    // so it counts as 0 files.
    for (auto it = std::filesystem::directory_iterator(dir_.File("tmp"), ec);
         !ec && it != std::filesystem::directory_iterator(); ++it) {
      ++n;
    }
    return n;
  }

  testing::TempDir dir_;
};

// Runs one refused call per row and checks its code, the dialog, the tmp folder and the log. A
// code has its meaning per call: -3 is a missing file for a send, but a table not taken for a
// receive or delete. Ranges are counted unsigned and inclusive: 5 to 1000005 is 1000001 numbers,
// one too many, while -5 to 10 starts at 4294967291, beyond its end, and so is empty.
TEST_F(StartCodes, EachRefusalIsReturnedAtOnceWithoutADialog) {
  const std::string items = File("items.txt");
  const std::string small = File("small.dat");
  const std::string missing = File("missing.txt");
  const std::string folder = dir_.Path();
  const std::string empty = File("empty.txt");
  struct Case {
    const char* what;
    // Wrapping the call delays it until the loop has its recorder in place, and lets calls with
    // different parameters share one table. The lambdas hold references to the strings above,
    // which must outlive the loop.
    std::function<int()> call;
    int expected;
    // A std::string, since several reasons contain paths that are known only once the temporary
    // folder exists.
    std::string reason;
  } cases[] = {
      {"no scale in the list", [&] { return SendDataToScale("0,256,abc", 1208, items.c_str(), 0); },
       -1, "the scale list \"0,256,abc\" names no scale 1..255"},
      {"DataFormat 2", [&] { return SendDataToScale("1", 1208, items.c_str(), 2); }, -2,
       "DataFormat 2 is neither 0 (a host data file) nor 1 (a prebuilt frame file)"},
      {"missing data file", [&] { return SendDataToScale("1", 1208, missing.c_str(), 0); }, -3,
       "the data file \"" + missing + "\" does not exist"},
      {"missing 1216 data file", [&] { return SendDataToScale("1", 1216, missing.c_str(), 0); }, -3,
       "the data file \"" + missing + "\" does not exist"},
      {"no converter", [&] { return SendDataToScale("1", 1210, items.c_str(), 0); }, -4,
       "there is no converter for table 1210 (a prebuilt frame file is sent with DataFormat 1)"},
      {"prebuilt file under one block",
       [&] { return SendDataToScale("1", 1210, small.c_str(), 1); }, -5,
       "the prebuilt frame file \"" + small + "\" holds no whole 1500-byte block"},
      {"no line in the data file", [&] { return SendDataToScale("1", 1208, empty.c_str(), 0); }, -5,
       "nothing of the data file \"" + empty + "\" became a record of table 1208"},
      {"send-or-delete, no scale",
       [&] { return SendOrDeleteDataToScale("", 1207, items.c_str(), 0, 1); }, -1,
       "the scale list \"\" names no scale 1..255"},
      {"receive, table not receivable", [&] { return RecvDataFromScale(1, 1238, 0, 0, "out.txt"); },
       -3, "table 1238 is not one a receive takes"},
      {"receive, scale without address",
       [&] { return RecvDataFromScale(2, 1207, 0, 0, "out.txt"); }, -1,
       "ScaleAddress.ini in " + folder + " has no IP for scale 2 under [2], [02] or [002]"},
      {"delete, no scale", [&] { return DeleteDataFromScale("300", 1207, 0, 0); }, -1,
       "the scale list \"300\" names no scale 1..255"},
      {"delete, table not deletable", [&] { return DeleteDataFromScale("1", 1217, 0, 0); }, -3,
       "table 1217 is not one a delete takes"},
      {"delete, range of a whole-only table", [&] { return DeleteDataFromScale("1", 1216, 1, 5); },
       -4, "table 1216 can only be deleted whole (FromNo=0 ToNo=0), not FromNo=1 ToNo=5"},
      {"delete, range of 1262", [&] { return DeleteDataFromScale("1", 1262, 3, 5); }, -4,
       "table 1262 can only be deleted whole (FromNo=0 ToNo=0), not FromNo=3 ToNo=5"},
      {"delete, empty range", [&] { return DeleteDataFromScale("1", 1208, 9, 3); }, -5,
       "the range FromNo=9 ToNo=3 names no record number"},
      // 1 to 4294967295 and one number past the limit of a million.
      {"delete, range up to -1", [&] { return DeleteDataFromScale("1", 1208, 1, -1); }, -4,
       "the range FromNo=1 ToNo=-1 holds more than 1000000 record numbers"},
      {"delete, range of 1000001 numbers",
       [&] { return DeleteDataFromScale("1", 1207, 5, 1000005); }, -4,
       "the range FromNo=5 ToNo=1000005 holds more than 1000000 record numbers"},
      {"delete, negative start", [&] { return DeleteDataFromScale("1", 1208, -5, 10); }, -5,
       "the range FromNo=-5 ToNo=10 names no record number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each row, so the visibility history checked below belongs to this call
    // alone.
    testing::QuickRecorder recorder;
    EXPECT_EQ(c.call(), c.expected);
    // An empty history means that the dialog was neither shown nor hidden, which is stricter than
    // finding it hidden at the end.
    EXPECT_TRUE(recorder->VisibilityHistory().empty());
    EXPECT_EQ(TmpFiles(), 0u);  // the job's frame file went with the dialog
    // The job log says why, in the words the command-line host prints.
    EXPECT_EQ(LastLogLine(), "  the job did not start: " + c.reason);
  }
}

TEST_F(StartCodes, EverySendWritesItsJobLogAlsoWhenRefused) {
  testing::QuickRecorder recorder;
  const std::string file = File("missing.txt");
  // Two things are wrong here, the format 7 and the missing file; -2 shows that the format is
  // judged first. The blanks around the list and the tab after the file name are there to be
  // trimmed.
  EXPECT_EQ(SendDataToScale(" 1,2 ", 1208, (" " + file + "\t").c_str(), 7), -2);
  const std::string ini = dir_.Read("ScaleAddress.ini");
  // SetUp wrote no such section, so finding it proves that the refused call added it.
  EXPECT_NE(ini.find("[TransLog]"), std::string::npos);
  EXPECT_NE(ini.find("LANMode=LAN"), std::string::npos);
  // With the line end included, the match also fails if a blank were left on either side of the
  // value.
  EXPECT_NE(ini.find("ScaleNoList=1,2\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DataType=1208"), std::string::npos);
  EXPECT_NE(ini.find("DataFileName=" + file + "\r\n"), std::string::npos);
  // The refused value is recorded as the host passed it.
  EXPECT_NE(ini.find("DataFormat=7"), std::string::npos);
}

#ifndef _WIN32
// A disk that fills while the frame file is written: a limit on the size of
// the files this process writes fails the write as a full disk does, also
// for root, and the reason names the system's error.
TEST_F(StartCodes, AFrameFileThatCannotBeWrittenNamesTheSystemsError) {
  dir_.Write("blocks.bin", std::string(4096, 'b'));
  const std::string blocks = File("blocks.bin");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ would end the test process. Ignored, it lets the write fail with
  // EFBIG, whose text is the "File too large" expected below.
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  // The hard limit stays as it was, so the soft one can be raised again afterwards without
  // privileges.
  rlimit small = saved;
  small.rlim_cur = 1000;  // room for the settings and the log, not for a block
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::QuickRecorder recorder;
  const int send = SendDataToScale("1", 1999, blocks.c_str(), 0);
  // Read before the delete runs, because that call adds its own last line to the same log.
  const std::string after_send = LastLogLine();
  const int remove = DeleteDataFromScale("1", 1207, 1, 5);
  const std::string after_delete = LastLogLine();
  // Limit and signal handling belong to the whole process, so they are put back before the checks,
  // whose own output could otherwise be cut off.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);

  // The name goes on after the process number with a part the test cannot foresee, so the line is
  // compared by its beginning and its end.
  const std::string start = "  the job did not start: the frame file " + dir_.Path() +
                            "tmp/frame-" +
                            std::to_string(platform::SystemEnv().CurrentProcessId()) + "-";
  const std::string end = ".dat could not be written: File too large";
  for (const auto& [code, line] : {std::pair{send, after_send}, std::pair{remove, after_delete}}) {
    EXPECT_EQ(code, -5);
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    // The length test keeps the subtraction from wrapping round; a line that is too short is
    // compared whole and fails with a readable message.
    EXPECT_EQ(line.size() >= end.size() ? line.substr(line.size() - end.size()) : line, end);
  }
  // The partly written frame files must be gone too.
  EXPECT_EQ(TmpFiles(), 0u);
}
#endif

// LANMode=0 selects WAN mode, where each of the three calls refuses with -1 and the same reason.
// The identifier 4294967296 is 2^32, one more than 32 bits hold, and is treated like a missing
// one.
TEST_F(StartCodes, WanJobsNeedAnIdentifierAndAPassword) {
  const std::string items = File("items.txt");
  const std::string wan = "WAN mode: ScaleAddress.ini in " + dir_.Path();
  const struct {
    const char* scale;
    std::string reason;
  } cases[] = {
      {"[Scale]\r\nLANMode=0\r\nPwd=secret\r\n", wan + " has no usable ScaleID under [Scale]"},
      {"[Scale]\r\nLANMode=0\r\nScaleID=4294967296\r\nPwd=secret\r\n",
       wan + " has no usable ScaleID under [Scale]"},
      {"[Scale]\r\nLANMode=0\r\nScaleID=7\r\n", wan + " has no Pwd under [Scale]"},
  };
  for (const auto& c : cases) {
    // Every variant gets the [Log] section again, since the file is replaced whole and the reason
    // is read from the log.
    dir_.Write("ScaleAddress.ini", std::string(c.scale) + "[Log]\r\nFile=job.log\r\n");
    testing::QuickRecorder recorder;
    EXPECT_EQ(SendDataToScale("1", 1208, items.c_str(), 0), -1) << c.scale;
    EXPECT_EQ(LastLogLine(), "  the job did not start: " + c.reason);
    EXPECT_EQ(RecvDataFromScale(1, 1207, 0, 0, "out.txt"), -1) << c.scale;
    EXPECT_EQ(LastLogLine(), "  the job did not start: " + c.reason);
    EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), -1) << c.scale;
    EXPECT_EQ(LastLogLine(), "  the job did not start: " + c.reason);
    // Searches the whole log, which has grown over the calls so far: the password of the first two
    // rows must not show up in it.
    EXPECT_EQ(dir_.Read("job.log").find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace veltrax
