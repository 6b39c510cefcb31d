/*
 * Checks how AddressBook reads scale addresses, ports and settings from INI files and writes
 * results, the job log and the fixed list back. Most tests put INI text into a temporary folder
 * through Books, build an AddressBook on its paths and compare the answers with a table whose row
 * names show up in failures. Writes are checked by reading the file back through ProfileIni or by
 * comparing its raw bytes, so a mistake shared by AddressBook's own reader and writer would still
 * show. Two tests pass their own paths instead, for a second book that exists but is not in use
 * and for a folder that does not exist.
 */
#include "settings/address_book.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/profile_ini.h"
#include "platform/system_env.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::settings {
namespace {

using testing::TempDir;
using testing::Utf16LeBytes;

// Books::Book and Books::Value spell these two names again as UTF-16 literals, so a changed name
// has to change there too.
constexpr char kMainName[] = "ScaleAddress.ini";
constexpr char kNewName[] = "ScaleAddress_new.ini";

// A folder with the two address books; the second is in use only when given.
// The books are read on env.
class Books {
 public:
  // An empty main_text leaves the first file out altogether, while new_text tells two cases apart:
  // nullopt means no second book, and an empty string means a second book that is in use but has
  // no content.
  Books(const std::string& main_text, std::optional<std::string> new_text = std::nullopt,
        platform::Env& env = platform::SystemEnv())
      : env_(env) {
    if (!main_text.empty()) dir_.Write(kMainName, main_text);
    if (new_text) dir_.Write(kNewName, *new_text);
    has_new_ = new_text.has_value();
  }
  // Passes an empty second path when no second text was given; that is how AddressBook is told to
  // leave the second book alone.
  AddressBook Book() const {
    return AddressBook(env_, dir_.Path16() + u"ScaleAddress.ini",
                       has_new_ ? dir_.Path16() + u"ScaleAddress_new.ini" : u"");
  }
  // Reads the first book without going through AddressBook, and on SystemEnv whatever env the
  // books use. The fallback separates a key that is missing (u"<absent>") from one that is there
  // with an empty value (u"").
  std::u16string Value(const std::u16string& section, const std::u16string& key) const {
    return platform::ProfileIni(platform::SystemEnv(), dir_.Path16() + u"ScaleAddress.ini")
        .ReadString(section, key, u"<absent>");
  }
  const TempDir& Dir() const { return dir_; }

 private:
  // Held by reference, so the environment given to the constructor must outlive this object.
  platform::Env& env_;
  TempDir dir_;
  bool has_new_ = false;
};

// Longer than any dotted IPv4 address, which has at most 15 characters. ReadScaleIp looks further
// after reading a text this long, but still returns it when the last lookup is the one that gave
// it.
const std::string kLong20 = "192.168.100.100.1234";  // 20 characters

// One ReadScaleIp call: the two books, the scale number asked for and the address expected, where
// an empty string means none was found.
struct IpCase {
  const char* name;
  std::string main_text;
  std::optional<std::string> new_text;
  int scale;
  std::string expected;
};

// For scale 7 the sections are tried in the order [7], [07], [007], first in the main book and
// then in the second. The zeros are put in front rather than padded to a width, so scale 123 is
// also found under [0123].
TEST(AddressBook, ReadScaleIpLooksUpEachSectionFormThenTheSecondBook) {
  const IpCase cases[] = {
      {"no files", "", std::nullopt, 5, ""},
      {"plain section", "[5]\nIP=10.0.0.5\n", std::nullopt, 5, "10.0.0.5"},
      {"only [005]", "[005]\nIP=10.0.0.5\n", std::nullopt, 5, "10.0.0.5"},
      {"only [05]", "[05]\nIP=10.0.0.5\n", std::nullopt, 5, "10.0.0.5"},
      {"[N] wins over [0N]", "[7]\nIP=10.0.0.7\n[07]\nIP=10.0.0.70\n", std::nullopt, 7, "10.0.0.7"},
      {"three digits", "[0123]\nIP=10.1.2.3\n", std::nullopt, 123, "10.1.2.3"},
      {"[12] is not scale 1", "[12]\nIP=10.0.0.12\n", std::nullopt, 1, ""},
      {"20 chars under [N], valid under [0N]", "[7]\nIP=" + kLong20 + "\n[07]\nIP=10.0.0.7\n",
       std::nullopt, 7, "10.0.0.7"},
      {"20 chars under [00N] is the value read", "[007]\nIP=" + kLong20 + "\n",
       "[7]\nIP=10.9.9.9\n", 7, kLong20},
      {"15 chars stops the lookups", "[7]\nIP=192.168.100.10\n[07]\nIP=10.0.0.7\n", std::nullopt, 7,
       "192.168.100.10"},
      // Each lookup replaces the one before, so a long text followed by
      // nothing leaves nothing, and the second book is asked.
      {"20 chars then nothing", "[7]\nIP=" + kLong20 + "\n", "[7]\nIP=10.9.9.9\n", 7, "10.9.9.9"},
      {"unusable but short is not looked up again", "[7]\nIP=192.168.1.255\n[07]\nIP=10.0.0.7\n",
       "[7]\nIP=10.9.9.9\n", 7, "192.168.1.255"},
      {"address only in the second book", "[8]\nIP=10.0.0.8\n", "[007]\nIP=10.9.9.7\n", 7,
       "10.9.9.7"},
      {"second book without the first file", "", "[07]\nIP=10.9.9.7\n", 7, "10.9.9.7"},
      {"second book not in use", "", std::nullopt, 7, ""},
      {"empty value counts as none", "[7]\nIP=\n", "[7]\nIP=10.9.9.9\n", 7, "10.9.9.9"},
  };
  for (const IpCase& c : cases) {
    // A new Books for each row matters because rows with empty text write no file and would
    // otherwise read the one left by the row before.
    Books books(c.main_text, c.new_text);
    EXPECT_EQ(books.Book().ReadScaleIp(c.scale), c.expected) << c.name;
  }
}

// Unlike the table row for a book not in use, the second file really exists here, so only the
// empty path keeps it from being read. 3001 is the port returned when no lookup finds one in
// range.
TEST(AddressBook, SecondBookIsNotReadWhenNotInUse) {
  TempDir dir;
  dir.Write(kNewName, "[7]\nIP=10.9.9.7\nPORT=4000\n");
  const AddressBook book(platform::SystemEnv(), dir.Path16() + u"ScaleAddress.ini", u"");
  EXPECT_EQ(book.ReadScaleIp(7), "");
  EXPECT_EQ(book.ReadScalePort(7), 3001);
}

// No scale number is kept, since the test asks for scale 5 in each row.
struct PortCase {
  const char* name;
  std::string main_text;
  std::optional<std::string> new_text;
  int32_t expected;
};

// Each section form is tried in both books until a number in range turns up: 0, -1, 65537 and the
// text 80a are passed over, 65536 is taken. This differs from ReadScaleIp, where a short but
// unusable text ends the search.
TEST(AddressBook, ReadScalePortTakesTheFirstPortInRange) {
  const PortCase cases[] = {
      {"none anywhere", "", std::nullopt, 3001},
      {"plain", "[5]\nPORT=4001\n", std::nullopt, 4001},
      {"0 under [N], 5001 under [00N]", "[5]\nPORT=0\n[005]\nPORT=5001\n", std::nullopt, 5001},
      {"first in range wins", "[5]\nPORT=4001\n[05]\nPORT=4002\n", "[5]\nPORT=4003\n", 4001},
      {"65536 is accepted", "[5]\nPORT=65536\n", std::nullopt, 65536},
      {"65537 moves on", "[5]\nPORT=65537\n[05]\nPORT=4002\n", std::nullopt, 4002},
      {"negative moves on", "[5]\nPORT=-1\n", "[005]\nPORT=4005\n", 4005},
      {"text moves on", "[5]\nPORT=80a\n", std::nullopt, 3001},
      {"only the second book", "[5]\nIP=10.0.0.5\n", "[05]\nPORT=4444\n", 4444},
      // The port does not follow the address: an address in the first book
      // does not stop the port lookup in the second.
      {"invalid everywhere", "[5]\nPORT=0\n[05]\nPORT=0\n[005]\nPORT=0\n", "[5]\nPORT=99999\n",
       3001},
  };
  for (const PortCase& c : cases) {
    Books books(c.main_text, c.new_text);
    EXPECT_EQ(books.Book().ReadScalePort(5), c.expected) << c.name;
  }
}

// The text of the main book and the ScaleSettings expected from it, field by field; the second
// book is not in use in these rows.
struct ScaleCase {
  const char* name;
  std::string text;
  bool lan;
  std::string password;
  uint32_t scale_id;
  std::string relay_host;
};

// LAN mode is off only when LANMode is the number 0; a missing key or a text leaves it on.
// ScaleID=-1 is cut to 32 bits and gives 4294967295, while 4294967296 gives 0. A missing RelayHost
// gives the built-in host, but one that is present and empty stays empty.
TEST(AddressBook, LoadScaleSettings) {
  // Comparing with the macro rather than a spelled-out host keeps the rows true when the built-in
  // host changes.
  const std::string built_in = VELTRAX_DEFAULT_RELAY_HOST;
  const ScaleCase cases[] = {
      {"no file", "", true, "", 0, built_in},
      {"wan", "[Scale]\nLANMode=0\nPwd=secret\nScaleID=123456\n", false, "secret", 123456,
       built_in},
      {"names in any case", "[scale]\nlanmode=0\npwd=p\nscaleid=9\n", false, "p", 9, built_in},
      {"lan mode non-zero", "[Scale]\nLANMode=2\n", true, "", 0, built_in},
      {"lan mode not a number", "[Scale]\nLANMode=WAN\n", true, "", 0, built_in},
      {"scale id too big", "[Scale]\nScaleID=4294967296\n", true, "", 0, built_in},
      {"scale id largest", "[Scale]\nScaleID=4294967295\n", true, "", 4294967295u, built_in},
      {"scale id -1", "[Scale]\nScaleID=-1\n", true, "", 4294967295u, built_in},
      {"scale id text", "[Scale]\nScaleID=abc\n", true, "", 0, built_in},
      {"relay host override", "[Scale]\nRelayHost=relay.test\n", true, "", 0, "relay.test"},
      {"relay host present but empty", "[Scale]\nRelayHost=\n", true, "", 0, ""},
      {"keys of another section", "[System]\nLANMode=0\nPwd=x\n", true, "", 0, built_in},
  };
  for (const ScaleCase& c : cases) {
    Books books(c.text);
    const ScaleSettings s = books.Book().LoadScaleSettings();
    EXPECT_EQ(s.lan_mode, c.lan) << c.name;
    EXPECT_EQ(s.scale_password, c.password) << c.name;
    EXPECT_EQ(s.scale_id, c.scale_id) << c.name;
    EXPECT_EQ(s.relay_host, c.relay_host) << c.name;
  }
}

TEST(AddressBook, PasswordComesInTheSystemCodePage) {
  // The GBK environment is passed in so that the expected bytes do not depend on the code page of
  // the machine running the test.
  Books books(Utf16LeBytes(u"[Scale]\r\nPwd=宋体\r\n", true), std::nullopt, testing::GbkEnv());
  const std::string password = books.Book().LoadScaleSettings().scale_password;
  // GBK takes two bytes for each of the two characters: CB CE and CC E5.
  EXPECT_EQ(password, "\xCB\xCE\xCC\xE5");
}

// Only the number 0 under [System] turns the flag off; a missing key, a text or the same key under
// [Scale] leaves it on.
TEST(AddressBook, PluName2Flag) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"[System]\nPluName2Flag=0\n", false},
      {"[System]\nPluName2Flag=1\n", true},
      {"[System]\nPluName2Flag=no\n", true},
      {"[Scale]\nPluName2Flag=0\n", true},
  };
  for (const auto& [text, expected] : cases) {
    Books books(text);
    EXPECT_EQ(books.Book().ReadPluName2Flag(), expected) << text;
  }
}

// The same AddressBook object reads, writes and reads again, so the last checks also show that it
// does not answer from what it read before the write. The list is kept as text, which is why the
// blank in "7, 8" survives.
TEST(AddressBook, FixedListReadAndWrittenBack) {
  Books books("[FixScaleList]\nForceSendToFixScaleList=1\nScaleNoList=3,4\n");
  const AddressBook book = books.Book();
  FixScaleList list = book.ReadFixScaleList();
  EXPECT_TRUE(list.force);
  EXPECT_EQ(list.scale_no_list, "3,4");

  list.force = false;
  list.scale_no_list = "7, 8";
  ASSERT_TRUE(book.WriteFixScaleList(list));
  EXPECT_EQ(books.Value(u"FixScaleList", u"ForceSendToFixScaleList"), u"0");
  EXPECT_EQ(books.Value(u"FixScaleList", u"ScaleNoList"), u"7, 8");
  list = book.ReadFixScaleList();
  EXPECT_FALSE(list.force);
  EXPECT_EQ(list.scale_no_list, "7, 8");
}

TEST(AddressBook, FixedListDefaultsAndWriteIntoAMissingFile) {
  // Empty text means no file is written, so WriteFixScaleList has to create it.
  Books books("");
  const AddressBook book = books.Book();
  const FixScaleList list = book.ReadFixScaleList();
  EXPECT_FALSE(list.force);
  EXPECT_EQ(list.scale_no_list, "");
  ASSERT_TRUE(book.WriteFixScaleList(FixScaleList{true, ""}));
  // Both keys exist afterwards, the empty list included.
  EXPECT_EQ(books.Value(u"FixScaleList", u"ForceSendToFixScaleList"), u"1");
  EXPECT_EQ(books.Value(u"FixScaleList", u"ScaleNoList"), u"");
}

// Blanks and control characters at the ends of a text are dropped and blanks inside it stay. Each
// CR or LF inside becomes one blank, so "1\r\n[1]" is stored as "1  [1]" with two.
TEST(AddressBook, TransLogTrimsTheCallersTexts) {
  struct LogCase {
    TransLogEntry entry;
    std::u16string lan_mode, list, type, file, format;
  };
  // The file name in the second row needs its explicit length of 20 because it holds a zero byte,
  // at which a plain literal would end: 3 characters in front, 16 of path and the final CR.
  const LogCase cases[] = {
      {{true, "1,2,3", 1207, "plu.txt", 0}, u"LAN", u"1,2,3", u"1207", u"plu.txt", u"0"},
      {{false, " \t1, 2 ,3\x01", 1999, std::string("\x1f\0 /data/my plu.txt\r", 20), 7},
       u"WAN",
       u"1, 2 ,3",
       u"1999",
       u"/data/my plu.txt",
       u"7"},
      {{true, "\r\n", -5, "", -1}, u"LAN", u"", u"-5", u"", u"-1"},
      // A line break inside a caller's text must not add keys to the file.
      {{true, "1\r\n[1]\r\nIP=6.6.6.6", 1207, "a\nb.txt", 0},
       u"LAN",
       u"1  [1]  IP=6.6.6.6",
       u"1207",
       u"a b.txt",
       u"0"},
  };
  for (const LogCase& c : cases) {
    // LANMode is already there and has to be replaced, while the other four keys have to be added
    // to the section.
    Books books("[TransLog]\nLANMode=old\n");
    ASSERT_TRUE(books.Book().WriteTransLog(c.entry));
    EXPECT_EQ(books.Value(u"TransLog", u"LANMode"), c.lan_mode);
    EXPECT_EQ(books.Value(u"TransLog", u"ScaleNoList"), c.list);
    EXPECT_EQ(books.Value(u"TransLog", u"DataType"), c.type);
    EXPECT_EQ(books.Value(u"TransLog", u"DataFileName"), c.file);
    EXPECT_EQ(books.Value(u"TransLog", u"DataFormat"), c.format);
    // No control byte of the caller's texts reaches the file.
    const std::string bytes = books.Dir().Read(kMainName);
    for (char b : {'\x01', '\x1f', '\0'}) EXPECT_EQ(bytes.find(b), std::string::npos);
    // Had the line breaks of the last row been kept, its text would have opened a section [1] with
    // an IP of its own.
    EXPECT_EQ(books.Value(u"1", u"IP"), u"<absent>");
  }
}

// The host's file knows scale 7 only as [007], yet its result goes to a new section [7] and [007]
// stays as it was.
TEST(AddressBook, ResultGoesToThePlainSectionAndKeepsAUtf16File) {
  const std::u16string host_text = u"; scales\r\n[007]\r\nIP=10.0.0.7\r\nPORT=3001\r\n";
  Books books(Utf16LeBytes(host_text, true));
  const AddressBook book = books.Book();
  ASSERT_TRUE(book.WriteResult(7, 4));
  ASSERT_TRUE(book.WriteResult(12, 0));
  // The second result for scale 7 has to replace the 4 written above rather than add another key.
  ASSERT_TRUE(book.WriteResult(7, 0));

  EXPECT_EQ(books.Value(u"7", u"RESULT"), u"0");
  EXPECT_EQ(books.Value(u"12", u"RESULT"), u"0");
  EXPECT_EQ(books.Value(u"007", u"RESULT"), u"<absent>");
  // The new section [7] has no IP, so the lookup passes it and still reaches [007].
  EXPECT_EQ(book.ReadScaleIp(7), "10.0.0.7");

  const std::string bytes = books.Dir().Read(kMainName);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.find("RESULT"), std::string::npos);  // only as UTF-16LE
  EXPECT_NE(bytes.find(Utf16LeBytes(u"RESULT=0", false)), std::string::npos);
  // The byte-order mark takes 2 bytes and each UTF-16 unit 2 more, so this compares the whole
  // original text: new sections may only follow it.
  EXPECT_EQ(bytes.substr(0, 2 + host_text.size() * 2), Utf16LeBytes(host_text, true));
}

// A job's results go in one rewrite and leave what one write per row
// leaves; the rows' addresses are read from one parse of the file.
TEST(AddressBook, AllResultsOfAJobLeaveWhatOneWriteEachLeaves) {
  // Odd numbers get a section and even ones none, so the writes cover both adding a key to a
  // section and creating the section.
  std::string text = "; scales\r\n";
  for (int n = 1; n <= 255; n += 2) {
    text += "[" + std::to_string(n) + "]\r\nIP=10.0.0." + std::to_string(n) + "\r\n";
  }
  // Two copies of one file: the first takes a write per scale, the second a single write of all
  // the results.
  Books each(text);
  Books once(text);
  std::vector<ScaleResult> results;
  for (int n = 1; n <= 255; ++n) {
    EXPECT_EQ(once.Book().ReadScaleIp(n), n % 2 == 1 ? "10.0.0." + std::to_string(n) : "") << n;
    // Multiples of 5 get -1 and the rest 0, hence -1 for 255 and 0 for 254 below.
    results.push_back(ScaleResult{n, n % 5 == 0 ? -1 : 0});
    ASSERT_TRUE(each.Book().WriteResult(n, results.back().row_state));
  }
  ASSERT_TRUE(once.Book().WriteResults(results));
  // Comparing bytes also covers the order in which the missing sections are added, which reading
  // single values would not show.
  EXPECT_EQ(once.Dir().Read(kMainName), each.Dir().Read(kMainName));
  EXPECT_EQ(once.Value(u"255", u"RESULT"), u"-1");
  EXPECT_EQ(once.Value(u"254", u"RESULT"), u"0");
}

TEST(AddressBook, WritesThatCannotBeDoneReturnFalse) {
  TempDir dir;
  // The folder does not exist, so nothing can be written there.
  const AddressBook book(platform::SystemEnv(), dir.Path16() + u"missing/ScaleAddress.ini", u"");
  EXPECT_FALSE(book.WriteResult(1, 0));
  EXPECT_FALSE(book.WriteResults({ScaleResult{1, 0}}));
  EXPECT_FALSE(book.WriteTransLog(TransLogEntry{}));
  EXPECT_FALSE(book.WriteFixScaleList(FixScaleList{}));
  // Reads from a file that is not there do not fail; they give the defaults, here no address and
  // LAN mode on.
  EXPECT_EQ(book.ReadScaleIp(1), "");
  EXPECT_TRUE(book.LoadScaleSettings().lan_mode);
}

}  // namespace
}  // namespace veltrax::settings

namespace veltrax::settings {
namespace {

// A job's writes (fixed list, job log, results) leave every other byte of a
// host's file as it was, in its own encoding and line ends.
TEST(AddressBook, AJobsWritesKeepTheHostsFileByteForByte) {
  // Holds what a careless rewrite would lose: blanks around the equals sign, a note after a value,
  // an indented lower-case key, blank lines and an old RESULT.
  const std::u16string before =
      u"; shop scales\r\n"
      u"[FixScaleList]\r\n"
      u"ScaleNoList = 3,4\r\n"
      u"\r\n"
      u"[1]\r\n"
      u"IP=10.0.0.1   ; counter\r\n"
      u"PORT=3001\r\n"
      u"RESULT=9\r\n"
      u"\r\n"
      u"[2]\r\n"
      u"  ip = 10.0.0.2\r\n";
  // A key that is written becomes plain key=value, so "ScaleNoList = 3,4" loses its blanks even
  // though its value is the same. A new key goes after the last key of its section and before the
  // blank line that follows, and a new section goes to the end of the file.
  const std::u16string after =
      u"; shop scales\r\n"
      u"[FixScaleList]\r\n"
      u"ScaleNoList=3,4\r\n"
      u"ForceSendToFixScaleList=0\r\n"
      u"\r\n"
      u"[1]\r\n"
      u"IP=10.0.0.1   ; counter\r\n"
      u"PORT=3001\r\n"
      u"RESULT=0\r\n"
      u"\r\n"
      u"[2]\r\n"
      u"  ip = 10.0.0.2\r\n"
      u"RESULT=4\r\n"
      u"[TransLog]\r\n"
      u"LANMode=LAN\r\n"
      u"ScaleNoList=1,2\r\n"
      u"DataType=1207\r\n"
      u"DataFileName=plu.txt\r\n"
      u"DataFormat=0\r\n";
  // The force key is missing at first, reads as false and is therefore written as 0. A failed
  // ASSERT leaves only this lambda, so the byte comparison after the call still runs.
  auto run_job = [](const AddressBook& book) {
    const FixScaleList fixed = book.ReadFixScaleList();
    ASSERT_TRUE(book.WriteFixScaleList(fixed));
    ASSERT_TRUE(book.WriteTransLog(TransLogEntry{true, "1,2", 1207, "plu.txt", 0}));
    ASSERT_TRUE(book.WriteResult(1, 0));
    ASSERT_TRUE(book.WriteResult(2, 4));
  };

  {  // UTF-16LE with its byte-order mark stays UTF-16LE.
    Books books(Utf16LeBytes(before, true));
    run_job(books.Book());
    EXPECT_EQ(books.Dir().Read(kMainName), Utf16LeBytes(after, true));
  }
  {  // 8-bit text with LF line ends keeps its LFs.
    // Dropping the upper byte is harmless because both texts are plain ASCII.
    auto lf = [](const std::u16string& text) {
      std::string out;
      for (char16_t c : text) {
        if (c != u'\r') out.push_back(static_cast<char>(c));
      }
      return out;
    };
    Books books(lf(before));
    run_job(books.Book());
    EXPECT_EQ(books.Dir().Read(kMainName), lf(after));
  }
}

}  // namespace
}  // namespace veltrax::settings
