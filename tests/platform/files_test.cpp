#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/system_env.h"
#include "support/temp_dir.h"

namespace veltrax::platform {
namespace {

using veltrax::testing::TempDir;

TEST(Files, ExistenceCreationCopyAndDelete) {
  TempDir dir;
  const std::u16string root = dir.Path16();
  const std::u16string tmp = root + u"tmp";
  EXPECT_FALSE(FolderExists(tmp));
  EXPECT_TRUE(CreateFolder(tmp));
  EXPECT_TRUE(CreateFolder(tmp));  // already there
  EXPECT_TRUE(FolderExists(tmp));
  EXPECT_FALSE(FileExists(tmp));

  // The length 4 keeps the NUL inside the contents, which a copy treating them as a C string would
  // cut to "ab". The target starts out longer, so a copy that did not empty it first would leave a
  // tail.
  dir.Write("a.txt", std::string("ab\0c", 4));
  dir.Write("b.txt", "much longer old contents");
  EXPECT_TRUE(FileExists(root + u"a.txt"));
  EXPECT_FALSE(FolderExists(root + u"a.txt"));
  EXPECT_FALSE(CreateFolder(root + u"a.txt"));  // a file holds the name
  EXPECT_EQ(FileSizeOf(root + u"a.txt"), 4);
  // A missing file gives -1, which keeps it apart from an empty one of size 0.
  EXPECT_EQ(FileSizeOf(root + u"none"), -1);

  EXPECT_TRUE(CopyFileOver(root + u"a.txt", root + u"b.txt"));
  EXPECT_EQ(dir.Read("b.txt"), std::string("ab\0c", 4));
  EXPECT_FALSE(CopyFileOver(root + u"none", root + u"c.txt"));
  // A copy without a source must not leave an empty target behind.
  EXPECT_FALSE(FileExists(root + u"c.txt"));

  EXPECT_TRUE(DeleteFileAt(root + u"a.txt"));
  EXPECT_FALSE(DeleteFileAt(root + u"a.txt"));
  EXPECT_FALSE(FileExists(root + u"a.txt"));
}

TEST(Files, FileObjectsAndWholeFiles) {
  TempDir dir;
  Env& env = SystemEnv();
  const std::u16string path = dir.Path16() + u"frames.tmp";
  std::unique_ptr<File> out = env.OpenFile(path, FileMode::Write).file;
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write("12", 2));
  EXPECT_TRUE(out->Flush());
  EXPECT_TRUE(out->Close());
  EXPECT_FALSE(out->Write("x", 1));  // closed
  EXPECT_FALSE(out->Close());
  out = env.OpenFile(path, FileMode::Append).file;
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Write("3", 1));
  out.reset();  // closed by its owner's end
  std::string bytes;
  EXPECT_TRUE(env.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "123");

  std::unique_ptr<File> in = env.OpenFile(path, FileMode::Read).file;
  ASSERT_NE(in, nullptr);
  char head[2] = {};
  size_t got = 9;
  EXPECT_TRUE(in->Read(head, sizeof head, got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(head, 2), "12");
  EXPECT_TRUE(in->Read(head, sizeof head, got));
  EXPECT_EQ(got, 1u);
  EXPECT_TRUE(in->Read(head, sizeof head, got));
  EXPECT_EQ(got, 0u);  // the end
  EXPECT_TRUE(in->Close());
  EXPECT_FALSE(in->Read(head, sizeof head, got));  // closed
  EXPECT_EQ(got, 0u);

  out = env.OpenFile(path, FileMode::Write).file;  // emptied
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->Close());
  EXPECT_TRUE(env.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "");

  // A file that is not there fails with the system's own error, whatever
  // calls came between.
  const FileResult missing = env.ReadWholeFile(dir.Path16() + u"none", bytes);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Error(), ENOENT);
  const OpenedFile none = env.OpenFile(dir.Path16() + u"none", FileMode::Read);
  EXPECT_EQ(none.file, nullptr);
  EXPECT_TRUE(env.ReadWholeFile(path, bytes));
  EXPECT_EQ(none.error, ENOENT);
  EXPECT_EQ(env.FileErrorText(none.error), std::strerror(ENOENT));
}

TEST(Files, ReplaceFileContentsSwapsTheWholeFile) {
  TempDir dir;
  const std::u16string path = dir.Path16() + u"ScaleAddress.ini";
  ASSERT_TRUE(ReplaceFileContents(path, "first, longer"));
  EXPECT_EQ(dir.Read("ScaleAddress.ini"), "first, longer");
  // The second text is shorter, so any remainder of the first would show.
  ASSERT_TRUE(ReplaceFileContents(path, "2nd"));
  EXPECT_EQ(dir.Read("ScaleAddress.ini"), "2nd");
  // The missing folder is not created; the replacement fails.
  EXPECT_FALSE(ReplaceFileContents(dir.Path16() + u"missing/x.ini", "x"));
}

TEST(HostFolder, IsTheFolderOfTheTestProgram) {
  const std::u16string folder = SystemEnv().HostExecutableFolder();
  ASSERT_FALSE(folder.empty());
  // The folder comes with its closing separator, so a file name can be appended directly.
  EXPECT_EQ(folder.back(), kPathSeparator);
  EXPECT_TRUE(FolderExists(folder));
#ifdef _WIN32
  EXPECT_TRUE(FileExists(folder + u"veltrax_tests.exe"));
#else
  EXPECT_TRUE(FileExists(folder + u"veltrax_tests"));
#endif
}

}  // namespace
}  // namespace veltrax::platform
