// The start codes of the four transfer calls, as a host sees them: returned at
// once, without showing the dialog, and with [TransLog] written for every send.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax {
namespace {

class StartCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scale 1 has an address nobody will be asked for: these calls never start a worker.
    dir_.Write("ScaleAddress.ini", "[1]\r\nIP=127.0.0.1\r\nPORT=9\r\n");
    dir_.Write("small.dat", std::string(1499, '\0'));
    dir_.Write("items.txt", "1,apple\r\n");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override { SetApplicationPath(""); }

  std::string File(const std::string& name) const { return dir_.File(name); }
  size_t TmpFiles() const {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir_.File("tmp"), ec);
         !ec && it != std::filesystem::directory_iterator(); ++it) {
      ++n;
    }
    return n;
  }

  testing::TempDir dir_;
};

TEST_F(StartCodes, EachRefusalIsReturnedAtOnceWithoutADialog) {
  const std::string items = File("items.txt");
  const std::string small = File("small.dat");
  const std::string missing = File("missing.txt");
  struct Case {
    const char* what;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"no scale in the list", [&] { return SendDataToScale("0,256,abc", 1208, items.c_str(), 0); },
       -1},
      {"DataFormat 2", [&] { return SendDataToScale("1", 1208, items.c_str(), 2); }, -2},
      {"missing data file", [&] { return SendDataToScale("1", 1208, missing.c_str(), 0); }, -3},
      {"missing 1216 data file", [&] { return SendDataToScale("1", 1216, missing.c_str(), 0); },
       -3},
      {"no converter", [&] { return SendDataToScale("1", 1210, items.c_str(), 0); }, -4},
      {"prebuilt file under one block",
       [&] { return SendDataToScale("1", 1210, small.c_str(), 1); }, -5},
      {"send-or-delete, no scale",
       [&] { return SendOrDeleteDataToScale("", 1207, items.c_str(), 0, 1); }, -1},
      {"receive, table not receivable", [&] { return RecvDataFromScale(1, 1238, 0, 0, "out.txt"); },
       -3},
      {"receive, scale without address",
       [&] { return RecvDataFromScale(2, 1207, 0, 0, "out.txt"); }, -1},
      {"delete, no scale", [&] { return DeleteDataFromScale("300", 1207, 0, 0); }, -1},
      {"delete, table not deletable", [&] { return DeleteDataFromScale("1", 1217, 0, 0); }, -3},
      {"delete, range of a whole-only table", [&] { return DeleteDataFromScale("1", 1216, 1, 5); },
       -4},
      {"delete, range of 1262", [&] { return DeleteDataFromScale("1", 1262, 3, 5); }, -4},
      {"delete, empty range", [&] { return DeleteDataFromScale("1", 1208, 9, 3); }, -5},
      // 1 to 4294967295 and one number past the limit of a million.
      {"delete, range up to -1", [&] { return DeleteDataFromScale("1", 1208, 1, -1); }, -4},
      {"delete, range of 1000001 numbers",
       [&] { return DeleteDataFromScale("1", 1207, 5, 1000005); }, -4},
      {"delete, negative start", [&] { return DeleteDataFromScale("1", 1208, -5, 10); }, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedRecorder recorder;
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_TRUE(recorder->VisibilityHistory().empty());
    EXPECT_EQ(TmpFiles(), 0u);  // the job's frame file went with the dialog
  }
}

TEST_F(StartCodes, EverySendWritesItsJobLogAlsoWhenRefused) {
  testing::ScopedRecorder recorder;
  const std::string file = File("missing.txt");
  EXPECT_EQ(SendDataToScale(" 1,2 ", 1208, (" " + file + "\t").c_str(), 7), -2);
  const std::string ini = dir_.Read("ScaleAddress.ini");
  EXPECT_NE(ini.find("[TransLog]"), std::string::npos);
  EXPECT_NE(ini.find("LANMode=LAN"), std::string::npos);
  EXPECT_NE(ini.find("ScaleNoList=1,2\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DataType=1208"), std::string::npos);
  EXPECT_NE(ini.find("DataFileName=" + file + "\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DataFormat=7"), std::string::npos);
}

TEST_F(StartCodes, WanJobsNeedAnIdentifierAndAPassword) {
  const std::string items = File("items.txt");
  for (const char* scale : {"[Scale]\r\nLANMode=0\r\nPwd=secret\r\n",
                            "[Scale]\r\nLANMode=0\r\nScaleID=4294967296\r\nPwd=secret\r\n",
                            "[Scale]\r\nLANMode=0\r\nScaleID=7\r\n"}) {
    dir_.Write("ScaleAddress.ini", scale);
    testing::ScopedRecorder recorder;
    EXPECT_EQ(SendDataToScale("1", 1208, items.c_str(), 0), -1) << scale;
    EXPECT_EQ(RecvDataFromScale(1, 1207, 0, 0, "out.txt"), -1) << scale;
    EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), -1) << scale;
  }
}

}  // namespace
}  // namespace veltrax
