#include "platform/testing/file_fault_env.h"

#include <gtest/gtest.h>

#include "platform/system_env.h"
#include "support/temp_dir.h"

namespace veltrax::platform::testing {
namespace {

using veltrax::testing::TempDir;

TEST(FileFaultEnv, TheChosenCallFailsWithItsErrorAndTheOthersGoThrough) {
  TempDir dir;
  FileFaultEnv env(SystemEnv());
  const std::u16string path = dir.Path16() + u"out.bin";
  env.Fail(FileCall::Write, 2);
  std::unique_ptr<File> file = env.OpenFile(path, FileMode::Write).file;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("a", 1));
  const FileResult second = file->Write("b", 1);
  EXPECT_FALSE(second);
  EXPECT_EQ(second.Error(), FileFaultEnv::DiskFullError());
  EXPECT_TRUE(file->Write("c", 1));  // only the second
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(env.Calls(FileCall::Write), 3);
  EXPECT_EQ(dir.Read("out.bin"), "ac");
}

TEST(FileFaultEnv, AFullDiskFailsEveryCallFromTheChosenOne) {
  TempDir dir;
  FileFaultEnv env(SystemEnv());
  env.Fail(FileCall::Write, 1, true);
  std::unique_ptr<File> file = env.OpenFile(dir.Path16() + u"out.bin", FileMode::Write).file;
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Write("a", 1));
  EXPECT_FALSE(file->Write("b", 1));
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(dir.Read("out.bin"), "");
}

TEST(FileFaultEnv, OpenFlushCloseAndRenameFail) {
  TempDir dir;
  FileFaultEnv env(SystemEnv());
  const std::u16string path = dir.Path16() + u"f.txt";

  env.Fail(FileCall::Open, 1, false, 13);
  const OpenedFile refused = env.OpenFile(path, FileMode::Write);
  EXPECT_EQ(refused.file, nullptr);
  EXPECT_EQ(refused.error, 13);
  EXPECT_FALSE(env.FileExists(path));  // the system was not asked

  env.Fail(FileCall::Flush, 1, false, 5);
  std::unique_ptr<File> file = env.OpenFile(path, FileMode::Write).file;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("x", 1));
  EXPECT_EQ(file->Flush().Error(), 5);
  EXPECT_TRUE(file->Close());  // the second flush, which the close does, goes through
  env.Fail(FileCall::Flush, 1);
  file = env.OpenFile(path, FileMode::Append).file;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("y", 1));
  const FileResult closed = file->Close();  // the close's flush fails...
  EXPECT_FALSE(closed);
  EXPECT_EQ(closed.Error(), FileFaultEnv::DiskFullError());
  EXPECT_FALSE(file->Write("z", 1));  // ...and the file is closed all the same
  EXPECT_EQ(dir.Read("f.txt"), "xy");

  env.Fail(FileCall::Rename, 1, false, 18);
  EXPECT_EQ(env.ReplaceFileContents(path, "new").Error(), 18);
  EXPECT_EQ(dir.Read("f.txt"), "xy");  // untouched
  EXPECT_TRUE(env.ReplaceFileContents(path, "new"));
  EXPECT_EQ(dir.Read("f.txt"), "new");

  // The Env's own whole-file read goes through the failing open as well.
  env.Fail(FileCall::Open, 1, false, 24);
  std::string bytes;
  EXPECT_EQ(env.ReadWholeFile(path, bytes).Error(), 24);
  EXPECT_TRUE(env.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "new");
}

}  // namespace
}  // namespace veltrax::platform::testing
