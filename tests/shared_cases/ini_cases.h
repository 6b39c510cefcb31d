// One table of INI and code-page cases that the Linux build (our own profile
// reader, iconv fixed to GBK) and the Windows build (the system's profile API
// and code page 936, run under Wine) must answer alike. The native gtest and
// tests/win32/ini_cases_main.cpp both run it. Header only, so each build
// compiles it into its own program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/profile_ini.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"

namespace veltrax::shared_cases {

// Chooses the call that answers a case; RunIniCase has a branch for each value, and a new one
// needs a branch there too. String and WriteResult use both section and key, Utf16ToAnsi uses key
// alone as its input, and the rest ignore both.
enum class Read {
  String,        // ProfileIni::ReadString of section/key in ScaleAddress.ini, fallback u"<default>"
  ScalePort,     // AddressBook::ReadScalePort(1)
  LANMode,       // AddressBook::LoadScaleSettings().lan_mode
  ScaleId,       // AddressBook::LoadScaleSettings().scale_id
  PluName2Flag,  // AddressBook::ReadPluName2Flag()
  SellByDateMode,  // ReadSellByDateMode, the file being config.ini
  AnsiToUtf16,     // the file's bytes converted from the code page
  Utf16ToAnsi,     // key's UTF-16 text converted to the code page, as hex bytes
  WriteResult,     // AddressBook::WriteResult(3, 4), then [3] RESULT and the encoding read back
};

// One row of the table. Each answer is compared as text, so want holds a port or id in decimal, a
// flag as 0 or 1 and converted bytes as hex digits.
struct IniCase {
  const char* name;
  Read read;
  // When false, no file is there during the read and the file field is ignored; true with empty
  // bytes means a file that exists but has no content.
  bool has_file;
  std::string file;  // bytes of ScaleAddress.ini (config.ini for SellByDateMode)
  std::u16string section;
  std::u16string key;
  std::u16string want;
};

// Writes the byte-order mark FF FE and then each unit with its low byte first, whatever the byte
// order of the machine: U+82F9 becomes F9 82. A surrogate pair is simply two units in a row.
inline std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// GBK bytes of "苹果" and "价格".
inline const std::string kGbkApple = "\xC6\xBB\xB9\xFB";
// Kept as constants and joined with + because a hex escape takes in all hex digits after it:
// "\xFB" followed directly by "ab" in one literal would be read as a single escape.
inline const std::string kGbkPrice = "\xBC\xDB\xB8\xF1";

// Builds the whole table anew on each call. Rows are meant to hold on both builds, so a new one
// should state an answer that the system's profile API gives as well, not just our own reader.
inline std::vector<IniCase> IniCases() {
  using R = Read;
  // The fallback u"<default>" keeps missing and empty apart: "k=" gives an empty text, a missing
  // key the fallback. A semicolon starts a comment only at the beginning of a line, so "1 ;note"
  // is a whole value. Outer blanks go first and then one matching pair of quotes, so blanks inside
  // the quotes stay. In the hex rows GBK gives two bytes for a Chinese character and one for a
  // letter; a character it lacks becomes 3f, once for each UTF-16 unit, so a surrogate pair gives
  // 3f3f.
  return {
      // Blanks and quotes.
      {"blanks around the value go", R::String, true, "[1]\r\nIP =  127.0.0.1 \t\r\n", u"1", u"IP",
       u"127.0.0.1"},
      {"blanks inside the value stay", R::String, true, "[a]\r\nk= x  y \r\n", u"a", u"k", u"x  y"},
      {"blanks before the key go", R::String, true, "[a]\r\n   k = v\r\n", u"a", u"k", u"v"},
      {"double quotes go, blanks inside stay", R::String, true, "[a]\r\nk=\"  q  \"\r\n", u"a",
       u"k", u"  q  "},
      {"single quotes go", R::String, true, "[a]\r\nk='v'\r\n", u"a", u"k", u"v"},
      {"quotes behind blanks go", R::String, true, "[a]\r\nk=  \"v\"  \r\n", u"a", u"k", u"v"},
      {"an unmatched quote stays", R::String, true, "[a]\r\nk=\"v\r\n", u"a", u"k", u"\"v"},
      {"quotes inside stay", R::String, true, "[a]\r\nk=a\"b\"c\r\n", u"a", u"k", u"a\"b\"c"},
      {"an empty value is not the default", R::String, true, "[a]\r\nk=\r\n", u"a", u"k", u""},
      {"LF line ends", R::String, true, "[a]\nk=v\nm=w\n", u"a", u"m", u"w"},
      {"last line without a line end", R::String, true, "[a]\r\nk=v", u"a", u"k", u"v"},
      // Comments.
      {"a commented key is skipped", R::String, true, "[a]\r\n;k=1\r\nk=2\r\n", u"a", u"k", u"2"},
      {"a commented key alone is absent", R::String, true, "[a]\r\n;k=1\r\n", u"a", u"k",
       u"<default>"},
      {"a semicolon after the value is part of it", R::String, true, "[a]\r\nk=1 ;note\r\n", u"a",
       u"k", u"1 ;note"},
      {"a commented section header starts no section", R::String, true,
       "[a]\r\nk=1\r\n;[b]\r\nm=2\r\n", u"b", u"m", u"<default>"},
      {"keys under a commented header stay in the section before", R::String, true,
       "[a]\r\nk=1\r\n;[b]\r\nm=2\r\n", u"a", u"m", u"2"},
      {"a lone quote stays", R::String, true, "[a]\r\nk=\"\r\n", u"a", u"k", u"\""},
      {"outer quotes go, an inner one stays", R::String, true, "[a]\r\nk=\"a\"b\"\r\n", u"a", u"k",
       u"a\"b"},
      {"mixed quotes stay", R::String, true, "[a]\r\nk=\"a'\r\n", u"a", u"k", u"\"a'"},
      {"CR line ends", R::String, true, "[a]\rk=1\rm=2\r", u"a", u"m", u"2"},
      // Section headers.
      {"blanks inside the brackets go", R::String, true, "[ a ]\r\nk=1\r\n", u"a", u"k", u"1"},
      {"tabs inside the brackets go", R::String, true, "[\ta\t]\r\nk=1\r\n", u"a", u"k", u"1"},
      {"text after the bracket is ignored", R::String, true, "[a] ;note\r\nk=1\r\n", u"a", u"k",
       u"1"},
      {"a header without its bracket is no header", R::String, true, "[a]\r\n[b\r\nk=1\r\n", u"a",
       u"k", u"1"},
      {"of two sections of a name the first counts", R::String, true,
       "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", u"a", u"k", u"1"},
      {"keys of a second section of a name are not found", R::String, true,
       "[a]\r\nk=1\r\n[a]\r\nm=2\r\n", u"a", u"m", u"<default>"},
      {"blanks inside a key name stay", R::String, true, "[a]\r\nmy key = 1\r\n", u"a", u"my key",
       u"1"},
      // Missing parts and names.
      {"missing section", R::String, true, "[a]\r\nk=1\r\n", u"b", u"k", u"<default>"},
      {"missing key", R::String, true, "[a]\r\nk=1\r\n", u"a", u"m", u"<default>"},
      {"missing file", R::String, false, "", u"a", u"k", u"<default>"},
      {"a key of the next section is not found", R::String, true, "[a]\r\n[b]\r\nk=1\r\n", u"a",
       u"k", u"<default>"},
      {"names ignore letter case", R::String, true, "[Scale]\r\nlanmode=0\r\n", u"SCALE",
       u"LANMode", u"0"},
      {"the first of two keys counts", R::String, true, "[a]\r\nk=1\r\nk=2\r\n", u"a", u"k", u"1"},
      {"zero-prefixed section is its own", R::String, true, "[05]\r\nIP=1.2.3.4\r\n", u"5", u"IP",
       u"<default>"},
      // UTF-16LE files with a byte-order mark.
      {"UTF-16LE value", R::String, true, Utf16File(u"[1]\r\nIP=127.0.0.2\r\n"), u"1", u"IP",
       u"127.0.0.2"},
      {"UTF-16LE Chinese value", R::String, true, Utf16File(u"[a]\r\nk= 苹果 \r\n"), u"a", u"k",
       u"苹果"},
      {"UTF-16LE Chinese names", R::String, true, Utf16File(u"[价格]\r\n苹果=3\r\n"), u"价格",
       u"苹果", u"3"},
      {"UTF-16LE quotes and comments", R::String, true, Utf16File(u"[a]\r\n;k=1\r\nk=\"x\"\r\n"),
       u"a", u"k", u"x"},
      {"UTF-16LE typed port", R::ScalePort, true, Utf16File(u"[001]\r\nPORT=4001\r\n"), u"", u"",
       u"4001"},
      // GBK text in 8-bit files.
      {"GBK value", R::String, true, "[a]\r\nk=" + kGbkApple + "\r\n", u"a", u"k", u"苹果"},
      {"GBK names", R::String, true, "[" + kGbkPrice + "]\r\n" + kGbkApple + "=7\r\n", u"价格",
       u"苹果", u"7"},
      {"GBK value in quotes", R::String, true,
       "[a]\r\nk=\"" + kGbkApple + " " + kGbkPrice + "\"\r\n", u"a", u"k", u"苹果 价格"},
      // Typed reads through the settings layer: a wrong type gives the default.
      {"port", R::ScalePort, true, "[1]\r\nPORT=3002\r\n", u"", u"", u"3002"},
      {"port with blanks", R::ScalePort, true, "[1]\r\nPORT=  3003 \r\n", u"", u"", u"3003"},
      {"port in quotes", R::ScalePort, true, "[1]\r\nPORT=\"3004\"\r\n", u"", u"", u"3004"},
      {"port not a number", R::ScalePort, true, "[1]\r\nPORT=abc\r\n", u"", u"", u"3001"},
      {"port with a tail", R::ScalePort, true, "[1]\r\nPORT=3005x\r\n", u"", u"", u"3001"},
      {"port out of range falls to the next section", R::ScalePort, true,
       "[1]\r\nPORT=70000\r\n[01]\r\nPORT=3006\r\n", u"", u"", u"3006"},
      {"LANMode 0", R::LANMode, true, "[Scale]\r\nLANMode=0\r\n", u"", u"", u"0"},
      {"LANMode not a number", R::LANMode, true, "[Scale]\r\nLANMode=no\r\n", u"", u"", u"1"},
      {"LANMode 2 is true", R::LANMode, true, "[Scale]\r\nLANMode=2\r\n", u"", u"", u"1"},
      {"ScaleID -1", R::ScaleId, true, "[Scale]\r\nScaleID=-1\r\n", u"", u"", u"4294967295"},
      {"ScaleID too large", R::ScaleId, true, "[Scale]\r\nScaleID=4294967296\r\n", u"", u"", u"0"},
      {"ScaleID in quotes", R::ScaleId, true, "[Scale]\r\nScaleID=\"77\"\r\n", u"", u"", u"77"},
      {"ScaleID with a tail", R::ScaleId, true, "[Scale]\r\nScaleID=12ab\r\n", u"", u"", u"0"},
      {"PluName2Flag 0", R::PluName2Flag, true, "[System]\r\nPluName2Flag=0\r\n", u"", u"", u"0"},
      {"PluName2Flag not a number", R::PluName2Flag, true, "[System]\r\nPluName2Flag=off\r\n", u"",
       u"", u"1"},
      {"sell-by-date mode 0", R::SellByDateMode, true, "[System]\r\nThirdSoftSellByDateMode=0\r\n",
       u"", u"", u"0"},
      {"sell-by-date mode not a number", R::SellByDateMode, true,
       "[system]\r\nthirdsoftsellbydatemode=x\r\n", u"", u"", u"1"},
      {"sell-by-date mode without config.ini", R::SellByDateMode, false, "", u"", u"", u"1"},
      {"sell-by-date mode from UTF-16LE", R::SellByDateMode, true,
       Utf16File(u"[System]\r\nThirdSoftSellByDateMode=0\r\n"), u"", u"", u"0"},
      // Writes keep the file's encoding and its other values.
      {"result into a UTF-16LE file", R::WriteResult, true, Utf16File(u"[1]\r\nIP=苹果\r\n"), u"1",
       u"IP", u"RESULT=4 UTF-16 IP=苹果"},
      {"result into a GBK file", R::WriteResult, true,
       "[1]\r\nIP=" + kGbkApple + "\r\n[3]\r\nRESULT=1\r\n", u"1", u"IP",
       u"RESULT=4 8-bit IP=苹果"},
      {"result over a quoted value with a note", R::WriteResult, true,
       "[3]\r\nRESULT = \"1\"  ;x\r\n", u"3", u"RESULT", u"RESULT=4 8-bit RESULT=4"},
      {"result into a missing file", R::WriteResult, false, "", u"1", u"IP",
       u"RESULT=4 8-bit IP=<default>"},
      // The code page itself.
      {"GBK bytes to UTF-16", R::AnsiToUtf16, true, kGbkApple + "ab" + kGbkPrice, u"", u"",
       u"苹果ab价格"},
      {"UTF-16 to GBK bytes", R::Utf16ToAnsi, true, "", u"", u"苹果a价格", u"c6bbb9fb61bcdbb8f1"},
      {"byte 0x80 is the euro sign", R::AnsiToUtf16, true, "a\x80", u"", u"", u"a\u20AC"},
      {"the euro sign is byte 0x80", R::Utf16ToAnsi, true, "", u"", u"\u20AC", u"80"},
      {"a character outside GBK becomes a question mark", R::Utf16ToAnsi, true, "", u"",
       u"a\u0E01b", u"613f62"},
      {"a pair outside GBK becomes two question marks", R::Utf16ToAnsi, true, "", u"",
       u"a\U0001F600b", u"613f3f62"},
  };
}

// The text holds only ASCII digits, so widening it character by character is exact.
inline std::u16string Decimal(uint64_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

// Runs one case in its own folder below dir (which ends with the separator)
// and gives its answer as text, to compare with want; the settings are read
// and the text converted through env.
inline std::u16string RunIniCase(platform::Env& env, const IniCase& c, const std::u16string& dir,
                                 size_t index) {
  // The index gives each case a folder of its own, so callers must not use one index for two cases
  // that run at the same time under the same dir.
  const std::u16string folder = dir + u"case" + Decimal(index) + platform::kPathSeparator;
  platform::CreateFolder(folder);
  // ReadSellByDateMode is given only the folder and looks for config.ini itself, so the file has
  // to carry that name for those cases.
  const std::u16string ini =
      folder + (c.read == Read::SellByDateMode ? u"config.ini" : u"ScaleAddress.ini");
  // A file left by an earlier run in the same dir would otherwise answer the cases that expect
  // none.
  platform::DeleteFileAt(ini);
  // Failures come back as texts in angle brackets that no row wants, so they show as an ordinary
  // mismatch with the reason in it.
  if (c.has_file && !platform::ReplaceFileContents(ini, c.file)) return u"<file not written>";
  // The empty second path leaves the second book out, so a port that ScaleAddress.ini does not
  // supply falls straight to the default 3001.
  const settings::AddressBook book(env, folder + u"ScaleAddress.ini", u"");
  switch (c.read) {
    case Read::String:
      // The fallback has to stay the same text as in the rows that expect a missing value.
      return platform::ProfileIni(env, ini).ReadString(c.section, c.key, u"<default>");
    case Read::ScalePort:
      // The cast loses nothing, since ports outside the range, negative ones included, are never
      // returned by the lookup.
      return Decimal(static_cast<uint64_t>(book.ReadScalePort(1)));
    case Read::LANMode:
      return book.LoadScaleSettings().lan_mode ? u"1" : u"0";
    case Read::ScaleId:
      return Decimal(book.LoadScaleSettings().scale_id);
    case Read::PluName2Flag:
      return book.ReadPluName2Flag() ? u"1" : u"0";
    case Read::SellByDateMode:
      return settings::ReadSellByDateMode(env, folder) ? u"1" : u"0";
    case Read::AnsiToUtf16:
      // Converts the bytes of the row itself; the copy written to disk plays no part.
      return env.AnsiToUtf16(c.file);
    case Read::Utf16ToAnsi: {
      static const char digits[] = "0123456789abcdef";
      std::u16string hex;
      // The bytes are taken as unsigned because a GBK byte such as C6 can be negative as a plain
      // char, and the shift would then index in front of digits. As unsigned, C6 gives 12 and 6,
      // written as c6.
      for (unsigned char b : env.Utf16ToAnsi(c.key)) {
        hex.push_back(static_cast<char16_t>(digits[b >> 4]));
        hex.push_back(static_cast<char16_t>(digits[b & 15]));
      }
      return hex;
    }
    case Read::WriteResult: {
      // The fixed scale 3 and state 4 are what the rows count on: section [3] may be there
      // already, hold an old RESULT or have to be created.
      if (!book.WriteResult(3, 4)) return u"<not written>";
      // Opened only after the write, so that it reads the new contents.
      const platform::ProfileIni file(env, ini);
      std::string bytes;
      platform::ReadWholeFile(ini, bytes);
      // The size is tested first because the file may hold fewer than two bytes. Both sides of
      // each comparison are plain char, so it works whether char is signed or not.
      const bool wide = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
      // Three facts in one text: the result written, the encoding the file has now and one more
      // value. For the GBK row that is "RESULT=4 8-bit IP=苹果", which shows that the address next
      // to the new result survived the write.
      return u"RESULT=" + file.ReadString(u"3", u"RESULT", u"<default>") +
             (wide ? u" UTF-16 " : u" 8-bit ") + c.key + u"=" +
             file.ReadString(c.section, c.key, u"<default>");
    }
  }
  // Reached only by a value of Read without a branch above. The switch has no default label, which
  // lets compilers that check enum switches warn about a forgotten one.
  return u"<unknown read>";
}

}  // namespace veltrax::shared_cases
