#include "handoff/worker_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "protocol/scale_route.h"

namespace veltrax {
namespace {

ScaleJobFields ReceiveFields() {
  ScaleJobFields f;
  f.row = 1;
  f.route = std::make_shared<const DirectRoute>("192.168.1.10", 0x0102);
  f.frame_count = 0x01020304;
  f.file_path = "/app/tmp/123.dat";
  f.dest_file_name = "/app/out.txt";
  f.from_no = -1;
  f.to_no = 70000;
  f.data_type = 1207;
  f.plu_name2_off = 1;
  return f;
}

TEST(WorkerJob, HoldsEveryFieldAndTheTablesCatalogEntry) {
  const ScaleJobFields fields = ReceiveFields();
  const WorkerJob job(fields);
  EXPECT_EQ(job.Row(), 1);
  EXPECT_EQ(&job.Route(), fields.route.get());
  EXPECT_EQ(job.FrameCount(), 0x01020304);
  EXPECT_EQ(job.FramePath(), "/app/tmp/123.dat");
  EXPECT_EQ(job.DestinationPath(), "/app/out.txt");
  EXPECT_EQ(job.FromNo(), -1);
  EXPECT_EQ(job.ToNo(), 70000);
  EXPECT_EQ(job.DataType(), 1207);
  EXPECT_TRUE(job.PluName2Off());
  EXPECT_EQ(job.Table(), records::FindTable(1207));
  ASSERT_NE(job.Table(), nullptr);
  // Every copy, the worker thread's too, follows the one route.
  const WorkerJob copy(job);
  EXPECT_EQ(&copy.Route(), fields.route.get());

  // A send's job names no table.
  ScaleJobFields send = ReceiveFields();
  send.data_type = 0;
  send.plu_name2_off = 0;
  const WorkerJob sent(send);
  EXPECT_EQ(sent.Table(), nullptr);
  EXPECT_FALSE(sent.PluName2Off());
}

// A job made without a route reaches nothing: its connect fails.
TEST(WorkerJob, WithoutARouteGoesNowhere) {
  const WorkerJob job{ScaleJobFields{}};
  EXPECT_EQ(job.Route().Host(), "");
  EXPECT_EQ(job.Route().Port(), 0);
}

TEST(WorkerJob, LongPathsAreKeptToTheirBounds) {
  ScaleJobFields f;
  f.file_path = std::string(300, 'f');
  f.dest_file_name = std::string(300, 'd');
  const WorkerJob job(f);
  EXPECT_EQ(job.FramePath(), std::string(256, 'f'));
  EXPECT_EQ(job.DestinationPath(), std::string(256, 'd'));
}

TEST(WorkerJob, PathsAreTrimmed) {
  ScaleJobFields f;
  f.file_path = std::string("\0\0 /tmp/a b.dat \x1f", 18);
  f.dest_file_name = std::string(256, ' ');
  const WorkerJob job(f);
  EXPECT_EQ(job.FramePath(), "/tmp/a b.dat");
  EXPECT_EQ(job.DestinationPath(), "");
}

TEST(WorkerJob, PathsFitUpToTheirBound) {
  struct Case {
    size_t file_path;
    size_t dest;
    bool fits;
  } cases[] = {
      {256, 256, true},
      {257, 0, false},
      {16, 257, false},
      {0, 0, true},
  };
  for (const Case& c : cases) {
    ScaleJobFields f = ReceiveFields();
    f.file_path.assign(c.file_path, 'p');
    f.dest_file_name.assign(c.dest, 'd');
    EXPECT_EQ(PathsFitWorkerJob(f), c.fits) << c.file_path << " " << c.dest;
  }
}

}  // namespace
}  // namespace veltrax
