// Tables 1209 and 1214 the whole way: a host data file through the table's
// converter and the send worker to the simulated scale, and back through the
// receive worker and the table's line writer into a received text file.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "handoff/worker_state.h"
#include "platform/system_env.h"
#include "records/converter.h"
#include "scale-sim/scale_sim.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"
#include "workers/receive_worker.h"
#include "workers/send_worker.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

class LongTextTablesOnSim : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    sim::SimConfig config;
    config.scale_ports = {0};
    ASSERT_EQ(sim_.Start(config), 0);
  }

  // Converts the host lines (UTF-16 file when the parameter is set, else
  // 8-bit), sends the frames and receives the table back.
  std::string RoundTrip(int32_t table, const std::u16string& host_lines, int32_t frames) {
    const bool wide = GetParam();
    dir_.Write("host.txt",
               wide ? Utf16LeBytes(host_lines, true) : GbkEnv().Utf16ToAnsi(host_lines));
    records::ConverterInput input;
    input.host_data_path = dir_.Path16() + u"host.txt";
    input.frame_path = dir_.Path16() + u"frames.tmp";
    input.data_type = table;
    records::Converter convert = records::FindConverter(table);
    EXPECT_NE(convert, nullptr);
    if (convert == nullptr) return {};
    EXPECT_EQ(convert(GbkEnv(), input).frames, frames);

    ScaleJobFields f = LanFields(sim_.ScalePort(1));
    f.data_type = table;
    f.file_path = dir_.File("frames.tmp");
    f.frame_count = frames;
    ReportLog sent;
    EXPECT_EQ(RunSendWorker(TestEnv(), WorkerJob(f), sent.Reporter()), WorkerState::Done);

    f.dest_file_name = dir_.File("out.txt");
    ReportLog received;
    RunReceiveWorker(TestEnv(), WorkerJob(f), received.Reporter());
    EXPECT_EQ(received.All().back(), (Report{WorkerState::Done, 0, frames}));
    return dir_.Read("out.txt");
  }

  sim::ScaleSim sim_;
  TempDir dir_;
};

TEST_P(LongTextTablesOnSim, Table1209LinesComeBackWithTheirMarks) {
  const std::u16string host =
      u"12,Line one[<br>]Line two\r\n"
      u"no comma\r\n"
      u"7,a,b,c\r\n"
      u"20,中文[<PR>]文本[<br>]\r\n";
  const std::u16string back =
      u"7,a[<2C>]b[<2C>]c\r\n"
      u"12,Line one[<br>]Line two\r\n"
      u"20,中文[<pr>]文本\r\n";
  EXPECT_EQ(RoundTrip(1209, host, 3), Utf16LeBytes(back, true));
}

TEST_P(LongTextTablesOnSim, Table1214LinesComeBackWithSignedValues) {
  const std::u16string host =
      u"3,1,2,3,4,5,6,Hello, world\r\n"
      u"3,1,2,3,4,5\r\n"
      u"9,200,200,256,-1,127,128,标签\r\n"
      u"4,0,0,0,0,0,0";
  const std::u16string back =
      u"3,1,2,3,4,5,6,Hello, world\r\n"
      u"4,0,0,0,0,0,0,\r\n"
      u"9,200,-56,0,-1,127,-128,标签\r\n";
  EXPECT_EQ(RoundTrip(1214, host, 3), Utf16LeBytes(back, true));
}

INSTANTIATE_TEST_SUITE_P(HostFileModes, LongTextTablesOnSim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Utf16" : "EightBit";
                         });

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
