// The job log: with ScaleAddress.ini [Log] File set, every transfer call
// appends when it ran, the call and its arguments, its start code and
// result, and each row's scale, address, port, state, count, seconds and
// reason; never the WAN password; bounded by one rotation. Without the key
// nothing is written.
#include "controller/job_log.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e/quick_recorder.h"
#include "e2e/scale_sim/table_jobs.h"
#include "platform/files.h"
#include "platform/system_env.h"

namespace veltrax::testing {
namespace {

class JobLog : public TableJobs {};

TEST_F(JobLog, EachCallAppendsItsArgumentsStartCodeAndRows) {
  StartScales(2, {}, "[Log]\r\nFile=logs/veltrax.log\r\n");
  ASSERT_TRUE(platform::CreateFolder(dir_.Path16() + u"logs"));
  QuickRecorder recorder;
  const std::string items = ExampleFile("table_1207.utf16.txt");
  EXPECT_EQ(SendDataToScale("1,7", 1207, items.c_str(), 0), -1);
  EXPECT_EQ(DeleteDataFromScale("1", 1216, 1, 5), -4);

  const std::string log = dir_.Read("logs/veltrax.log");
  const std::string port = std::to_string(sim_.ScalePort(1));
  EXPECT_NE(log.find(" SendDataToScale(ScaleNoList=\"1,7\", DataType=1207, DataFileName=\"" +
                     items + "\", DataFormat=0) start 0 result -1\r\n  scale 1 127.0.0.1:" + port +
                     " done (0) count 3 seconds "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n  scale 7 (no address):3001 transfer failed (5) count 0 seconds 0: "
                     "ScaleAddress.ini in " +
                     dir_.Path() + " has no IP for scale 7 under [7], [07] or [007]\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" DeleteDataFromScale(ScaleNoList=\"1\", DataType=1216, FromNo=1, ToNo=5) "
                     "start -4 result -4\r\n"),
            std::string::npos)
      << log;
  // Each entry starts with its time.
  EXPECT_EQ(log.find(" SendDataToScale("), 19u) << log;
}

TEST_F(JobLog, TheWanPasswordNeverReachesTheLog) {
  StartScales(1, {},
              "[Scale]\r\nLANMode=0\r\nScaleID=7\r\nPwd=Zq9secret\r\nRelayHost=127.0.0.1\r\n"
              "[Log]\r\nFile=wan.log\r\n");
  QuickRecorder recorder;
  // No relay listens: the row fails; the call is logged all the same.
  (void)RecvDataFromScale(1, 1207, 0, 0, dir_.File("out.txt").c_str());
  const std::string log = dir_.Read("wan.log");
  EXPECT_NE(log.find("RecvDataFromScale(ScaleNo=1, DataType=1207, FromNo=0, ToNo=0, "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Zq9secret"), std::string::npos) << log;
  // The row names its relay, host and port.
  EXPECT_NE(log.find("\r\n  scale 1 127.0.0.1:56666 "), std::string::npos) << log;
}

TEST_F(JobLog, NoKeyNoLog) {
  StartScales(1);
  QuickRecorder recorder;
  EXPECT_EQ(DeleteDataFromScale("1", 1207, 0, 0), 0);
  EXPECT_FALSE(dir_.Exists("veltrax.log"));
  EXPECT_EQ(JobLogPath(dir_.Path16(), u""), u"");
  EXPECT_EQ(JobLogPath(u"/srv/shop/", u"logs/a.log"), u"/srv/shop/logs/a.log");
  EXPECT_EQ(JobLogPath(u"/srv/shop/", u"/var/log/a.log"), u"/var/log/a.log");
  EXPECT_EQ(JobLogPath(u"C:\\shop\\", u"D:\\a.log"), u"D:\\a.log");
}

TEST(JobLogFile, PastTheLimitTheLogMovesToItsOneOlderFile) {
  TempDir dir;
  const std::u16string path = dir.Path16() + u"job.log";
  dir.Write("job.log.1", "the oldest\r\n");
  const std::string big(static_cast<size_t>(kJobLogLimit) - 10, 'x');
  ASSERT_TRUE(AppendJobLog(platform::SystemEnv(), path, big));
  ASSERT_TRUE(AppendJobLog(platform::SystemEnv(), path, "fits\r\n"));
  EXPECT_EQ(dir.Read("job.log"), big + "fits\r\n");
  ASSERT_TRUE(AppendJobLog(platform::SystemEnv(), path, "the next entry\r\n"));
  EXPECT_EQ(dir.Read("job.log"), "the next entry\r\n");
  EXPECT_EQ(dir.Read("job.log.1"), big + "fits\r\n");
  // A folder that is not there: the write fails, nothing else happens.
  EXPECT_FALSE(AppendJobLog(platform::SystemEnv(), dir.Path16() + u"missing/job.log", "x"));
}

}  // namespace
}  // namespace veltrax::testing
