// A row whose address, port or relay host cannot be used gets no worker and
// says so, with the value and why, instead of a transfer that was never
// tried; a settings file that cannot be read as meant and a job log that
// cannot be written each leave one warning on the system's debug output
// (standard error here) and, when it can be written, in the job log.
#include <gtest/gtest.h>

#include <string>

#include "e2e/quick_recorder.h"
#include "platform/utf.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax {
namespace {

using testing::QuickRecorder;
using testing::TempDir;

class UnusableRows : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("items.txt", "");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override { SetApplicationPath(""); }

  TempDir dir_;
};

TEST_F(UnusableRows, EachSaysWhatIsUnusableAndWhy) {
  dir_.Write("ScaleAddress.ini",
             "[1]\r\nIP=999.0.0.1\r\n[2]\r\nIP=localhost\r\n[003]\r\nIP=192.168.100.100.1234\r\n"
             "[4]\r\nIP=127.0.0.1\r\nPORT=65535\r\n[5]\r\nIP=192.168.1.\r\n"
             "[6]\r\nIP=192.168.100.100.1234\r\n");
  QuickRecorder recorder;
  EXPECT_EQ(SendDataToScale("1,2,3,4,5,6", 1238, "", 0), -1);
  const char* const expected[] = {
      "the address \"999.0.0.1\" of scale 1 is unusable: its part 1 (999) is above 254",
      "the address \"localhost\" of scale 2 is unusable: host names are not taken, only an IPv4 "
      "address (four numbers 0 to 254 joined by dots)",
      "the address \"192.168.100.100.1234\" of scale 3 is unusable: it has 20 characters, and an "
      "IPv4 address at most 15",
      "port 65535 of scale 4 is unusable: a scale's port is 1 to 65534",
      "the address \"192.168.1.\" of scale 5 is unusable: its part 4 is empty",
      // Too long under [6], the lookup goes on to the empty [06] and [006].
      "the address \"192.168.100.100.1234\" of scale 6 ([6] in ScaleAddress.ini) is unusable: "
      "it has 20 characters, and an IPv4 address at most 15",
  };
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(platform::Utf16ToUtf8(recorder->ReasonOf(row)), expected[row - 1]) << row;
  }
}

TEST_F(UnusableRows, ARelayHostTooLongOrEmptyIsSaidToBe) {
  const struct {
    const char* relay;
    const char* reason;
  } cases[] = {
      {"relay-01234567.local",
       "the relay host name \"relay-01234567.local\" ([Scale] RelayHost) "
       "is unusable: it has 20 characters, and a job carries at most 19"},
      {"", "the relay host name ([Scale] RelayHost in ScaleAddress.ini) is empty"},
  };
  for (const auto& c : cases) {
    dir_.Write("ScaleAddress.ini", std::string("[Scale]\r\nLANMode=0\r\nScaleID=7\r\nPwd=Zq9\r\n"
                                               "RelayHost=") +
                                       c.relay + "\r\n");
    QuickRecorder recorder;
    EXPECT_EQ(SendDataToScale("1", 1238, "", 0), -1);
    EXPECT_EQ(platform::Utf16ToUtf8(recorder->ReasonOf(1)), c.reason);
  }
}

// Lines of standard error that begin with "veltrax: ".
std::vector<std::string> DebugLines(const std::string& err) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < err.size()) {
    const size_t end = err.find('\n', at);
    const std::string line = err.substr(at, end == std::string::npos ? end : end - at);
    if (line.rfind("veltrax: ", 0) == 0) lines.push_back(line.substr(9));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST_F(UnusableRows, AFileWithAUtf8MarkOrALogThatDoesNotOpenLeavesOneWarning) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string mark_warning =
      " begins with a UTF-8 byte-order mark, which is not read as one: the mark becomes part of "
      "the first line, so the first section or key is not found; save the file without the "
      "mark (8-bit text in the system code page) or as UTF-16LE";
  // The mark hides [1]; the log still works, since [Log] is not first.
  dir_.Write("ScaleAddress.ini", mark + "[1]\r\nIP=127.0.0.1\r\n[Log]\r\nFile=job.log\r\n");
  dir_.Write("Language.ini", mark + "[EN]\r\n");
  {
    QuickRecorder recorder;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RecvDataFromScale(1, 1207, 0, 0, dir_.File("out.txt").c_str()), -1);
    const std::vector<std::string> lines = DebugLines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], dir_.File("Language.ini") +
                            " begins with a UTF-8 byte-order mark, but it is read as UTF-16LE: "
                            "none of its texts are found; save it as UTF-16LE");
    EXPECT_EQ(lines[1], dir_.File("ScaleAddress.ini") + mark_warning);
    const std::string log = dir_.Read("job.log");
    EXPECT_NE(log.find("\r\n  warning: " + lines[1] + "\r\n"), std::string::npos) << log;
  }

  // A log in a folder that is not there.
  dir_.Write("ScaleAddress.ini", "[Log]\r\nFile=logs/x.log\r\n");
  dir_.Write("Language.ini", "");
  QuickRecorder recorder;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), -1);
  const std::vector<std::string> lines = DebugLines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "the job log " + dir_.File("logs/x.log") +
                          " named by ScaleAddress.ini [Log] File could not be written (No such "
                          "file or directory); this call is not logged");
}

#ifndef _WIN32
// A log that opens but whose bytes the disk refuses names the disk's error,
// not one of the close that came after it.
TEST_F(UnusableRows, AJobLogTheDiskRefusesNamesTheDisksError) {
  dir_.Write("ScaleAddress.ini", "[Log]\r\nFile=/dev/full\r\n");
  QuickRecorder recorder;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), -1);
  const std::vector<std::string> lines = DebugLines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "the job log /dev/full named by ScaleAddress.ini [Log] File could not be written (No "
            "space left on device); this call is not logged");
}
#endif

}  // namespace
}  // namespace veltrax
