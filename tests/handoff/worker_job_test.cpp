#include "handoff/worker_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include "platform/system_env.h"
#include "settings/address_book.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

ScaleJobFields ReceiveFields() {
  ScaleJobFields f;
  f.row = 1;
  f.host = "192.168.1.10";
  f.port = 0x0102;
  f.frame_count = 0x01020304;
  f.lan_mode = 1;
  f.scale_id = 0xFFFFFFFEu;
  f.password = "pw";
  f.file_path = "/app/tmp/123.dat";
  f.dest_file_name = "/app/out.txt";
  f.from_no = -1;
  f.to_no = 70000;
  f.data_type = 1207;
  f.plu_name2_off = 1;
  return f;
}

TEST(WorkerJob, HoldsEveryFieldAndTheTablesCatalogEntry) {
  const WorkerJob job(ReceiveFields());
  EXPECT_EQ(job.Row(), 1);
  EXPECT_EQ(job.Host(), "192.168.1.10");
  EXPECT_EQ(job.Port(), 0x0102);
  EXPECT_EQ(job.FrameCount(), 0x01020304);
  EXPECT_TRUE(job.LanMode());
  EXPECT_EQ(job.ScaleId(), 0xFFFFFFFEu);
  EXPECT_EQ(job.Password(), "pw");
  EXPECT_EQ(job.FramePath(), "/app/tmp/123.dat");
  EXPECT_EQ(job.DestinationPath(), "/app/out.txt");
  EXPECT_EQ(job.FromNo(), -1);
  EXPECT_EQ(job.ToNo(), 70000);
  EXPECT_EQ(job.DataType(), 1207);
  EXPECT_TRUE(job.PluName2Off());
  EXPECT_EQ(job.Table(), records::FindTable(1207));
  ASSERT_NE(job.Table(), nullptr);

  // A send's job names no table; only LANMode 1 is LAN.
  ScaleJobFields send = ReceiveFields();
  send.data_type = 0;
  send.lan_mode = 2;
  send.plu_name2_off = 0;
  const WorkerJob wan(send);
  EXPECT_EQ(wan.Table(), nullptr);
  EXPECT_FALSE(wan.LanMode());
  EXPECT_FALSE(wan.PluName2Off());
}

TEST(WorkerJob, LongTextsAreKeptToTheirBounds) {
  ScaleJobFields f;
  f.host = std::string(25, 'h');
  f.password = std::string(40, 'p');
  f.file_path = std::string(300, 'f');
  f.dest_file_name = std::string(300, 'd');
  const WorkerJob job(f);
  EXPECT_EQ(job.Host(), std::string(20, 'h'));
  EXPECT_EQ(job.Password(), std::string(32, 'p'));
  EXPECT_EQ(job.FramePath(), std::string(256, 'f'));
  EXPECT_EQ(job.DestinationPath(), std::string(256, 'd'));

  // The password is cut before it is trimmed: 32 blanks and then text leave
  // nothing, as a 32-byte field would.
  f.password = std::string(32, ' ') + "late";
  EXPECT_EQ(WorkerJob(f).Password(), "");
}

TEST(WorkerJob, TextsAreTrimmedAndTheHostEndsAtItsTerminator) {
  ScaleJobFields f;
  f.host = std::string("10.0.0.1\0junk", 13);
  f.password = std::string(" \t se cret\r\n\0\x01 ", 15);
  f.file_path = std::string("\0\0 /tmp/a b.dat \x1f", 18);
  f.dest_file_name = std::string(256, ' ');
  const WorkerJob job(f);
  EXPECT_EQ(job.Host(), "10.0.0.1");
  EXPECT_EQ(job.Password(), "se cret");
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
    // A cut password changes nothing the relay sees (its login takes 12 bytes).
    f.password.assign(40, 'w');
    EXPECT_EQ(PathsFitWorkerJob(f), c.fits);
  }
}

// A WAN job without RelayHost gives its worker the built-in name, which must
// arrive whole.
TEST(WorkerJob, TheBuiltInRelayHostReachesTheWorkerWhole) {
  const testing::TempDir dir;
  const settings::AddressBook no_file(platform::SystemEnv(), dir.Path16() + u"ScaleAddress.ini",
                                      u"");
  const std::string built_in = no_file.LoadScaleSettings().relay_host;
  ASSERT_FALSE(built_in.empty());
  ScaleJobFields f = ReceiveFields();
  f.host = built_in;
  EXPECT_EQ(WorkerJob(f).Host(), built_in);
}

// A short password sits inside the string object itself, so the storage the
// object lived in shows whether it was wiped when it ended.
template <typename Holder, typename Put>
bool LeavesPasswordBehind(const std::string& secret, Put put) {
  alignas(Holder) unsigned char storage[sizeof(Holder)];
  Holder* holder = put(storage);
  const auto holds_secret = [&] {
    return std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) !=
           storage + sizeof storage;
  };
  EXPECT_TRUE(holds_secret());
  holder->~Holder();
  return holds_secret();
}

TEST(WorkerJob, NeitherTheFieldsNorTheJobLeaveThePasswordInTheirStorage) {
  const std::string secret = "Pw-7Q2z";
  ScaleJobFields with_secret = ReceiveFields();
  with_secret.password = secret;
  EXPECT_FALSE(LeavesPasswordBehind<ScaleJobFields>(
      secret, [&](void* at) { return new (at) ScaleJobFields(with_secret); }));
  EXPECT_FALSE(LeavesPasswordBehind<WorkerJob>(
      secret, [&](void* at) { return new (at) WorkerJob(with_secret); }));
}

}  // namespace
}  // namespace veltrax
