/*
 * Checks that writing keys into a profile file changes just the lines it must, in 8-bit and UTF-16
 * files, with CRLF, CR or LF line ends. The tests put known text into a fresh temporary folder,
 * write through ProfileIni, and mostly compare the raw bytes, since reading the value back would
 * not show damage elsewhere. Setting many keys at once is held to the bytes that single writes in
 * the same order give. The failure tests look at the returned flag, and some also at the error
 * text or at what is left in the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/profile_ini.h"
#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "platform/utf.h"
#include "support/temp_dir.h"

namespace veltrax::platform {
namespace {

using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

// One write and what it does to the file: the text `before` (empty: the end
// of the file) becomes `after`; every other byte stays.
struct RewriteCase {
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
  // Must occur in the original text, and its first occurrence must be the intended place, because
  // that is the one replaced.
  std::u16string before;
  std::u16string after;
};

// Builds the expected text. With before "3001\r\n" and after "3001\r\nRESULT=0\r\n", the new line
// lands right behind the PORT line and the blank line that followed it is kept.
std::u16string Rewritten(std::u16string text, const RewriteCase& c) {
  if (c.before.empty()) return text + c.after;
  const size_t at = text.find(c.before);
  EXPECT_NE(at, std::u16string::npos) << Utf16ToUtf8(c.before);
  return text.replace(at, c.before.size(), c.after);
}

// Every case starts from its own folder and a new copy of the original, so no case builds on the
// result of another and their order does not matter.
void CheckRewrites(const std::u16string& original, bool utf16, const RewriteCase* cases,
                   size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const RewriteCase& c = cases[i];
    TempDir dir;
    // A UTF-16 file gets its byte order mark both in the input and in the expected bytes, so a
    // write that dropped or doubled the mark would fail the comparison.
    const auto bytes = [utf16](const std::u16string& text) {
      return utf16 ? Utf16LeBytes(text, true) : Utf16ToUtf8(text);
    };
    dir.Write("host.ini", bytes(original));
    const ProfileIni ini(SystemEnv(), dir.Path16() + u"host.ini");
    // A refused write returns from this function, so the remaining cases of the table are not run.
    ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(dir.Read("host.ini"), bytes(Rewritten(original, c)))
        << "[" << Utf16ToUtf8(c.section) << "] " << Utf16ToUtf8(c.key) << "="
        << Utf16ToUtf8(c.value);
    // The value must also be found again under the names as the case spells them, even where the
    // file uses other letter case.
    EXPECT_EQ(ini.ReadString(c.section, c.key, u"<absent>"), c.value);
  }
}

TEST(ProfileIniWrite, Utf16HostFileKeepsEveryOtherByte) {
  const std::u16string original =
      u"; 秤的地址\r\n"
      u"\r\n"
      u"[Scale]\r\n"
      u"  LANMode = 1   \r\n"
      u"Pwd=abc\r\n"
      u"\r\n"
      u"\r\n"
      u"[1]\r\n"
      u"IP=192.168.0.10\r\n"
      u"\t PORT\t=\t3001\r\n"
      u"\r\n";
  // An existing key keeps its indent and its spelling in the file, while the blanks around '=' and
  // behind the old value go. A new key goes behind the last line of its section that is not blank,
  // so the two blank lines before [1] stay where they are. A new section goes to the very end,
  // behind the closing blank line.
  const RewriteCase cases[] = {
      {u"scale", u"lanmode", u"0", u"  LANMode = 1   \r\n", u"  LANMode=0\r\n"},
      {u"Scale", u"ScaleID", u"42", u"Pwd=abc\r\n", u"Pwd=abc\r\nScaleID=42\r\n"},
      {u"1", u"PORT", u"3002", u"\t PORT\t=\t3001\r\n", u"\t PORT=3002\r\n"},
      {u"1", u"RESULT", u"0", u"3001\r\n", u"3001\r\nRESULT=0\r\n"},
      {u"2", u"RESULT", u"4", u"", u"[2]\r\nRESULT=4\r\n"},
      {u"Scale", u"Pwd", u"口令", u"Pwd=abc", u"Pwd=口令"},
  };
  CheckRewrites(original, true, cases, std::size(cases));
}

TEST(ProfileIniWrite, EightBitFileWithLfKeepsEveryOtherByte) {
  // The comment holds a byte that is no UTF-8; it must survive untouched.
  const std::string original =
      "[Scale]\n"
      "LANMode=1\n"
      ";note \xFF\n"
      "NoEquals\n"
      "\n"
      "[1]\n"
      "IP=10.0.0.1\n"
      "PORT=3001";
  // Plain bytes are compared here because 0xFF would turn into a replacement character in UTF-16
  // and could not be converted back.
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::string before;
    std::string after;
  } cases[] = {
      {u"Scale", u"LANMode", u"0", "LANMode=1\n", "LANMode=0\n"},
      {u"Scale", u"noequals", u"v", "NoEquals\n", "NoEquals=v\n"},
      {u"Scale", u"Pwd", u"x", "NoEquals\n", "NoEquals\nPwd=x\n"},
      {u"1", u"RESULT", u"0", "PORT=3001", "PORT=3001\nRESULT=0\n"},
      {u"2", u"RESULT", u"4", "PORT=3001", "PORT=3001\n[2]\nRESULT=4\n"},
  };
  // PORT=3001 has no line end, so anything added behind it must first end that line with the
  // file's LF: "PORT=3001" becomes "PORT=3001\nRESULT=0\n". The line NoEquals counts as a key
  // without a value and gains "=v" in place.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("host.ini", original);
    const ProfileIni ini(SystemEnv(), dir.Path16() + u"host.ini");
    ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
    std::string expected = original;
    expected.replace(expected.find(c.before), c.before.size(), c.after);
    EXPECT_EQ(dir.Read("host.ini"), expected) << Utf16ToUtf8(c.key);
  }
}

TEST(ProfileIniWrite, EightBitValuesAreWrittenInTheSystemCodePage) {
  platform::testing::CodePageEnv gbk(SystemEnv(), "GBK");
  TempDir dir;
  // Without a byte order mark the file is read in the environment's code page. The two header
  // bytes must decode to 秤 for the section to be found; otherwise a second header would be
  // appended instead of just the key line.
  dir.Write("gbk.ini", "[\xB3\xD3]\r\n");
  const ProfileIni ini(gbk, dir.Path16() + u"gbk.ini");
  ASSERT_TRUE(ini.WriteString(u"秤", u"字体", u"宋体"));
  EXPECT_EQ(dir.Read("gbk.ini"), "[\xB3\xD3]\r\n\xD7\xD6\xCC\xE5=\xCB\xCE\xCC\xE5\r\n");
}

TEST(ProfileIniWrite, FirstLineEndIsUsedForNewLines) {
  // The last case mixes line ends: its first is CRLF, so the new lines use CRLF although the line
  // just before them ends in LF, which stays as it is.
  const struct {
    std::string original;
    std::string expected;
  } cases[] = {
      {"", "[S]\r\nK=v\r\n"},  // an empty file has none: CRLF
      {"[A]\rX=1\r", "[A]\rX=1\r[S]\rK=v\r"},
      {"[A]\nX=1", "[A]\nX=1\n[S]\nK=v\n"},
      {"; c\r\nX=1\n", "; c\r\nX=1\n[S]\r\nK=v\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("le.ini", c.original);
    ASSERT_TRUE(ProfileIni(SystemEnv(), dir.Path16() + u"le.ini").WriteString(u"S", u"K", u"v"));
    EXPECT_EQ(dir.Read("le.ini"), c.expected) << ::testing::PrintToString(c.original);
  }
}

TEST(ProfileIniWrite, OnlyTheFirstMatchingSectionAndKeyChange) {
  TempDir dir;
  // Section [1] occurs twice, and its first copy holds the key twice. Only the 9 may change,
  // because the first match is also the one a read returns.
  dir.Write("dup.ini", "[1]\r\nRESULT=9\r\nresult=8\r\n[1]\r\nRESULT=7\r\n");
  ASSERT_TRUE(
      ProfileIni(SystemEnv(), dir.Path16() + u"dup.ini").WriteString(u"1", u"Result", u"0"));
  EXPECT_EQ(dir.Read("dup.ini"), "[1]\r\nRESULT=0\r\nresult=8\r\n[1]\r\nRESULT=7\r\n");
}

TEST(ProfileIniWrite, MissingFileIsCreatedAsEightBitText) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"ScaleAddress.ini");
  // The three writes build on each other: the first creates the file with a header and CRLF, the
  // second finds TransLog and adds its key behind LANMode, the third appends a new section.
  ASSERT_TRUE(ini.WriteString(u"TransLog", u"LANMode", u"LAN"));
  ASSERT_TRUE(ini.WriteString(u"TransLog", u"DataType", u"1207"));
  ASSERT_TRUE(ini.WriteString(u"1", u"RESULT", u"0"));
  EXPECT_EQ(dir.Read("ScaleAddress.ini"),
            "[TransLog]\r\nLANMode=LAN\r\nDataType=1207\r\n[1]\r\nRESULT=0\r\n");
}

TEST(ProfileIniWrite, WritesFromManyThreadsAreNotLost) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"ScaleAddress.ini");
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    // Thread t writes the sections t * 10 to t * 10 + 9, so thread 3 writes 30 to 39 and no two
    // threads share a section. A write based on an outdated copy of the file would drop the
    // section of another thread, and the final loop would find it absent.
    writers.emplace_back([&ini, t] {
      for (int k = 0; k < 10; ++k) {
        const std::string n = std::to_string(t * 10 + k);
        ini.WriteString(Utf8ToUtf16(n), u"RESULT", Utf8ToUtf16(n));
      }
    });
  }
  // The threads hold a reference to ini, so they must end before it is destroyed, and before the
  // results are read.
  for (std::thread& w : writers) w.join();
  for (int n = 0; n < 80; ++n) {
    const std::u16string text = Utf8ToUtf16(std::to_string(n));
    EXPECT_EQ(ini.ReadString(text, u"RESULT", u"<absent>"), text);
  }
}

TEST(ProfileIniWrite, FailedWriteReturnsFalseAndLeavesNoTemporaryFile) {
  TempDir dir;
  // A folder where the file should be: the rename over it must fail.
  dir.Write("taken.ini/keep", "x");
  const ProfileIni taken(SystemEnv(), dir.Path16() + u"taken.ini");
  EXPECT_FALSE(taken.WriteString(u"S", u"K", u"v"));
  EXPECT_EQ(dir.Read("taken.ini/keep"), "x");
  // The caller learns why, in the system's words.
  EXPECT_EQ(taken.LastWriteError(), "Is a directory");
  // A missing file is created by a write, but a missing folder is not.
  const ProfileIni nowhere(SystemEnv(), dir.Path16() + u"no-such-folder/a.ini");
  EXPECT_FALSE(nowhere.WriteString(u"S", u"K", u"v"));
  EXPECT_EQ(nowhere.LastWriteError(), "No such file or directory");
  const ProfileIni fine(SystemEnv(), dir.Path16() + u"fine.ini");
  EXPECT_TRUE(fine.WriteString(u"S", u"K", u"v"));
  EXPECT_EQ(fine.LastWriteError(), "");
  // Removed so that the count below sees only what the refused writes left behind, which must be
  // the folder taken.ini alone.
  ASSERT_TRUE(platform::DeleteFileAt(dir.Path16() + u"fine.ini"));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename(), "taken.ini");
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

#ifndef _WIN32
// The permissions are checked by an unprivileged user: root writes through
// them. As root, the files are handed to that user and the writes run in a
// child process that has become it; otherwise they run here.
constexpr uid_t kUnprivileged = 65534;

// Both writes refused: each bit set in the result is a write that went through.
int WritesThatWentThrough(const TempDir& dir) {
  int through = 0;
  if (ProfileIni(SystemEnv(), dir.Path16() + u"locked/a.ini").WriteString(u"S", u"K", u"2"))
    through |= 1;
  if (ProfileIni(SystemEnv(), dir.Path16() + u"b.ini").WriteString(u"S", u"K", u"2")) through |= 2;
  return through;
}

TEST(ProfileIniWrite, ReadOnlyFolderOrFileRefusesTheWriteOfAnUnprivilegedUser) {
  TempDir dir;
  dir.Write("locked/a.ini", "[S]\r\nK=1\r\n");
  dir.Write("b.ini", "[S]\r\nK=1\r\n");
  const bool root = geteuid() == 0;
  if (root) {
    // The user owns the folders and files, so only the modes below stop it.
    for (const std::string& path :
         {dir.Path(), dir.File("locked"), dir.File("locked/a.ini"), dir.File("b.ini")}) {
      ASSERT_EQ(chown(path.c_str(), kUnprivileged, kUnprivileged), 0) << path;
    }
    // The user must be able to enter the temporary folder and create files in it; otherwise the
    // write to b.ini would fail for the wrong reason.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  }
  // Without write permission on the folder, no file can be created in it or renamed over a.ini.
  ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
  // The folder of b.ini stays writable, and a rename over a file asks only for the folder's
  // permission. The refusal must therefore come from the mode of the file itself.
  ASSERT_EQ(chmod(dir.File("b.ini").c_str(), 0444), 0);

  if (root) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, because after setuid has given up root the process may no
      // longer change its group.
      if (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0) _exit(100);
      // The exit code carries the result to the parent: 0 to 3 are the bits of the writes, 100
      // means the change of user failed. _exit runs no destructors, so the child does not remove
      // the folder the parent still checks.
      _exit(WritesThatWentThrough(dir));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit status has a meaning only for a child that ended by itself, not for one killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 1: the folder's file, bit 2: the read-only file";
  } else {
    EXPECT_EQ(WritesThatWentThrough(dir), 0)
        << "bit 1: the folder's file, bit 2: the read-only file";
  }
  EXPECT_EQ(dir.Read("locked/a.ini"), "[S]\r\nK=1\r\n");
  EXPECT_EQ(dir.Read("b.ini"), "[S]\r\nK=1\r\n");
  chmod(dir.File("locked").c_str(), 0755);  // so the folder can be removed
}
#endif

}  // namespace
}  // namespace veltrax::platform

namespace veltrax::platform {
namespace {

// Many keys set in one rewrite give exactly the bytes that setting them one
// by one gives: existing keys, a key set twice, new keys behind a section's
// last line (one lacking its line end among them), new sections named in
// other letter cases, and names the one-pass rewrite leaves to the slow way.
TEST(ProfileIniWrite, ManyKeysAtOnceGiveTheBytesOfOneWriteEach) {
  const std::u16string files[] = {
      u"",
      u"[1]\r\nIP=10.0.0.1\r\nRESULT=9\r\n\r\n[2]\r\n  ip = 10.0.0.2",
      u"; head\n[2]\nA=1\n\n\n[1]\nresult = 5 ; old\n[1]\nRESULT=7\n[3]\n",
      u"orphan=1\r\n[S]\r\nK=v\r\n[Tail]",
  };
  // Later edits must see earlier ones: in the second list RESULT of section 2 is set to 1 and then
  // to 2, so 2 remains, and NEW must join the section that new has just added.
  const std::vector<ProfileEdit> edit_lists[] = {
      {{u"1", u"RESULT", u"0"}, {u"2", u"RESULT", u"4"}, {u"3", u"RESULT", u"-1"}},
      {{u"2", u"RESULT", u"1"},
       {u"2", u"result", u"2"},
       {u"9", u"RESULT", u"3"},
       {u"new", u"A", u"x"},
       {u"NEW", u"B", u"y"},
       {u"9", u"Other", u""},
       {u"1", u"RESULT", u"8"}},
      {{u"Tail", u"K", u"1"}, {u"S", u"K", u"w"}, {u"Fresh", u"K", u"2"}},
      {{u"1", u" spaced", u"1"}, {u"1", u"RESULT", u"2"}, {u"[x]", u"K", u"3"}},
  };
  for (bool utf16 : {false, true}) {
    const auto bytes = [utf16](const std::u16string& text) {
      return utf16 ? Utf16LeBytes(text, true) : Utf16ToUtf8(text);
    };
    // Two encodings, four files and four lists give 32 combinations. No expected text is spelled
    // out: the file written key by key is the reference.
    for (const std::u16string& file : files) {
      for (const std::vector<ProfileEdit>& edits : edit_lists) {
        TempDir dir;
        dir.Write("one.ini", bytes(file));
        dir.Write("many.ini", bytes(file));
        const ProfileIni one(SystemEnv(), dir.Path16() + u"one.ini");
        for (const ProfileEdit& e : edits) ASSERT_TRUE(one.WriteString(e.section, e.key, e.value));
        ASSERT_TRUE(ProfileIni(SystemEnv(), dir.Path16() + u"many.ini").WriteStrings(edits));
        EXPECT_EQ(dir.Read("many.ini"), dir.Read("one.ini"))
            << (utf16 ? "UTF-16 " : "8-bit ") << Utf16ToUtf8(file) << " / "
            << Utf16ToUtf8(edits[0].section);
      }
    }
  }
  // An odd last byte of a UTF-16 file stays last either way.
  TempDir dir;
  // The x makes the byte count odd, so it belongs to no 16-bit unit, and the new lines must go
  // between K=1 and it.
  dir.Write("one.ini", Utf16LeBytes(u"[A]\r\nK=1", true) + "x");
  dir.Write("many.ini", Utf16LeBytes(u"[A]\r\nK=1", true) + "x");
  const std::vector<ProfileEdit> edits = {{u"A", u"L", u"2"}, {u"B", u"K", u"3"}};
  for (const ProfileEdit& e : edits)
    ASSERT_TRUE(
        ProfileIni(SystemEnv(), dir.Path16() + u"one.ini").WriteString(e.section, e.key, e.value));
  ASSERT_TRUE(ProfileIni(SystemEnv(), dir.Path16() + u"many.ini").WriteStrings(edits));
  EXPECT_EQ(dir.Read("many.ini"), dir.Read("one.ini"));
}

TEST(ProfileIniWrite, ManyKeysThatCannotBeWrittenLeaveTheFileAlone) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"missing/host.ini");
  EXPECT_FALSE(ini.WriteStrings({{u"1", u"RESULT", u"0"}}));
  EXPECT_TRUE(ini.WriteStrings({}));  // nothing to write is no failure
  // Neither the refused write nor the empty one may create the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "missing"));
}

}  // namespace
}  // namespace veltrax::platform
