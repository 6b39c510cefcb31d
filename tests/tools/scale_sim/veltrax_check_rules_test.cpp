// `veltrax check` says of every field exactly what a send does to it: each
// value the send changes (a number kept to its low 8 bits or cut to its
// field, a text cut, a character the code page lacks) is named by the
// field's number in the table's own numbering, and a field that is never
// sent is never named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scale_sim/support/program_run.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

// Joins the fields with commas and ends the line with CR LF, so results can be appended to one
// another to make a file of several lines. An empty field after the first still gets its comma:
// "1", "", "" becomes "1,,".
std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
  return line + "\r\n";
}

// A standard-layout item line of 41 fields whose every value is stored as
// written; set(number, text) puts a field by the table's numbering (the
// eighth field of the line is field 13).
struct ItemLine {
  // Starts at the full 41 fields of "0". The vector's index is not the table's field number beyond
  // field 7, so tests go through Set, except where they change the length itself.
  std::vector<std::string> fields = std::vector<std::string>(41, "0");
  // The plain indexes here are places in the line, while the loop goes by table numbers: dates 27,
  // 31, 35, 38 and 39 land at indexes 21, 25, 29, 32 and 33.
  ItemLine() {
    fields[1] = "A1";
    fields[4] = "Apples";
    fields[17] = "";                                      // field 23, a text
    for (int date : {27, 31, 35, 38, 39}) Set(date, "");  // now, unchanged
  }
  // Returns the line itself so that calls chain, and a later Set of the same number wins.
  ItemLine& Set(int number, const std::string& text) {
    // Numbers 8 to 12 have no place in the line, so the offset grows from 1 to 6 after field 7:
    // field 7 is index 6, field 13 is index 7 and field 46 is index 40, the last. Passing 8 to 12
    // would overwrite fields 3 to 7.
    fields[static_cast<size_t>(number <= 7 ? number - 1 : number - 6)] = text;
    return *this;
  }
  std::string Text() const { return Join(fields); }
};

// A table 1208 line of 46 fields, every value stored as written.
std::string Line1208(int number, const std::string& text) {
  // This table's numbers have no gap, so field n is index n - 1 throughout.
  std::vector<std::string> fields(46, "0");
  // Ten entry texts stand four apart, at indexes 6, 10 and so on to 42, which are fields 7, 11 and
  // so on to 43.
  for (int k = 0; k < 10; ++k) fields[static_cast<size_t>(6 + 4 * k)] = "e";
  fields[1] = fields[44] = fields[45] = "t";
  // Comes after the defaults so that the tested value replaces them, as when field 7 gets 33
  // letters in place of "e".
  fields[static_cast<size_t>(number - 1)] = text;
  return Join(fields);
}

// Writes the mark FF FE and then each unit low byte first. Units are not checked for pairing,
// which lets a test put a lone surrogate in a file.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// The report's lines ahead of its summary.
std::vector<std::string> NoteLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Takes text up to each newline; anything after the last newline is dropped.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  // The last complete line is the summary. Empty output has none, so it gives an empty list
  // instead of popping from nothing.
  if (!lines.empty()) lines.pop_back();
  return lines;
}

// The expected byte values follow from two's complement: 300 is 0x12C, whose low byte 0x2C is 44;
// -129 ends in 0x7F, 127; -1000 is -1024 + 24, so 24 remains. Cases with an empty list of notes
// hold values right at the limits, such as 255 and -128, which must pass in silence.
TEST(VeltraxCheckRules, EveryValueTheSendChangesIsNamedAndNothingElse) {
  // Longer than the 500 characters that tables 1214 and 1209 take, so both cases cut it.
  const std::string long_text(600, 'x');
  struct Case {
    const char* name;
    const char* table;
    std::string bytes;
    const char* locale;
    // Compared as a whole and in order, so a case must list each note its file causes.
    std::vector<std::string> notes;  // "f: " is the file's name
    // With the mode on, just the flags that differ from their forced values are noted: in that
    // case 24 is already 1, and 25 and 33 are already 0, so 28, 29 and 32 remain.
    bool sell_by_date_mode = false;  // config.ini's ThirdSoftSellByDateMode
  } cases[] = {
      {"1214: the low 8 bits of six one-byte fields, read back signed but the first",
       "1214",
       "1,300,300,-129,256,-1000,0,text\r\n",
       "C.UTF-8",
       {"f line 1, field 2: \"300\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 44",
        "f line 1, field 3: \"300\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 44",
        "f line 1, field 4: \"-129\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 127",
        "f line 1, field 5: \"256\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 0",
        "f line 1, field 6: \"-1000\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 24"}},
      {"1214: every value a byte's bits hold goes as written",
       "1214",
       "1,255,-128,127,0,-1,128,text\r\n1,0,0,0,0,0,0\r\n",
       "C.UTF-8",
       {}},
      {"1214: a number that is none, and a text cut to 500",
       "1214",
       "1,x,0,0,0,0,0," + long_text + "\r\n",
       "C.UTF-8",
       {"f line 1, field 2: \"x\" is not a whole number; 0 is sent",
        "f line 1, field 8: \"" + long_text + "\" has 600 characters, the field 500; it is cut"}},
      {"1208: field 4 keeps its low 8 bits",
       "1208",
       Line1208(4, "300") + Line1208(4, "255") + Line1208(4, "-128"),
       "C.UTF-8",
       {"f line 1, field 4: \"300\" is outside -128..255; only its low 8 bits are sent, which "
        "read back as 44"}},
      {"1208: a 32-bit number cut, an entry text cut",
       "1208",
       Line1208(5, "4294967296") + Line1208(7, std::string(33, 'e')),
       "C.UTF-8",
       {"f line 1, field 5: \"4294967296\" is outside -2147483648..4294967295; only its low bits "
        "are sent",
        "f line 2, field 7: \"" + std::string(33, 'e') +
            "\" has 33 characters, the field 32; it is cut"}},
      {"1207: fields behind field 7 are named by the table's numbers",
       "1207",
       ItemLine().Set(13, "256").Set(26, "70000").Text(),
       "C.UTF-8",
       {"f line 1, field 13: \"256\" is outside 0..255; 0 is sent",
        "f line 1, field 26: \"70000\" is outside -32768..65535; only its low bits are sent"}},
      {"1207: ThirdSoftSellByDateMode replaces the sell-by-date flags",
       "1207",
       ItemLine().Set(24, "1").Set(25, "0").Set(28, "0").Set(29, "1").Set(32, "").Text(),
       "C.UTF-8",
       {"f line 1, field 28: \"0\" is sent as 1: ThirdSoftSellByDateMode in config.ini (on "
        "unless it is 0) sets fields 24, 28 and 32 to 1 and fields 25, 29 and 33 to 0",
        "f line 1, field 29: \"1\" is sent as 0: ThirdSoftSellByDateMode in config.ini (on "
        "unless it is 0) sets fields 24, 28 and 32 to 1 and fields 25, 29 and 33 to 0",
        "f line 1, field 32: \"\" is sent as 1: ThirdSoftSellByDateMode in config.ini (on "
        "unless it is 0) sets fields 24, 28 and 32 to 1 and fields 25, 29 and 33 to 0"},
       true},
      {"1207: the second name is never sent, so never named",
       "1207",
       ItemLine().Set(46, std::string(400, 'n')).Text() +
           [] {
             // Builds the shorter form of the line, with 40 fields. Dropping the last one makes
             // index 39, field 45, the end of the line, and the long name there must cause no note
             // either.
             ItemLine forty;
             forty.fields.pop_back();
             forty.fields.back() = std::string(400, 'n');  // field 45, the last: the name
             return forty.Text();
           }(),
       "C.UTF-8",
       {}},
      {"1207: characters the code page lacks, in an 8-bit field of a UTF-16 file (a lone "
       "surrogate)",
       "1207",
       Utf16(u"1,\xD800"
             u"A,0,0,Apples,0,0,0,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,,,0,0,0,0,"
             u"0,0,n\r\n"),
       "C.UTF-8",
       {"f line 1, field 2: \"\xEF\xBF\xBD"
        "A\" has characters the code page UTF-8 lacks; each becomes \"?\""}},
      {"1209: the text after its marks cut to 500 units",
       "1209",
       "7," + long_text + "\r\n8,[<br>]" + std::string(499, 'y') + "\r\n",
       "C.UTF-8",
       {"f line 1, field 2: \"" + long_text + "\" has 600 characters, the field 500; it is cut"}},
      {"1216: the 8-bit text cut to 40 bytes, blanks counted",
       "1216",
       "0,1,1,0, " + std::string(40, 't') + ",x\r\n0,1,1,0," + std::string(40, 't') + ",x\r\n",
       "C.UTF-8",
       {"f line 1, field 5: \"" + std::string(40, 't') +
        "\" has 41 bytes, the field 40; it is cut"}},
      {"1216: the UTF-16 text cut to 28 units",
       "1216",
       "0,1,1,0,a," + std::string(29, 'u') + "\r\n",
       "C.UTF-8",
       {"f line 1, field 6: \"" + std::string(29, 'u') +
        "\" has 29 characters, the field 28; it is cut"}},
  };
  // A new folder for each case keeps one case's file and settings out of the next.
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.Write("f", c.bytes);
    // The setting counts as on unless it is 0, so the 0 is written out; leaving the key away would
    // bring sell-by-date notes into the other 1207 cases.
    dir.Write("config.ini", std::string("[System]\r\nThirdSoftSellByDateMode=") +
                                (c.sell_by_date_mode ? "1" : "0") + "\r\n");
    ProgramRun how;
    how.working_dir = dir.Path();
    how.env = {{"LC_ALL", c.locale}};
    // An application folder inherited from the caller's environment must not take the place of
    // this one, whose config.ini the case depends on.
    how.unset_env = {"VELTRAX_APP_DIR"};
    ProgramOutcome run = RunProgram(VELTRAX_CLI_PROGRAM, {"check", "f", "-t", c.table}, how);
    EXPECT_EQ(NoteLines(run.out), c.notes) << c.name << "\n" << run.out << run.err;
    EXPECT_EQ(run.exit_code, c.notes.empty() ? 0 : 1) << c.name;
    // Looked for in the whole output because NoteLines removes the summary. A changed value must
    // not turn into a refused line.
    EXPECT_NE(run.out.find("0 refused"), std::string::npos) << c.name << "\n" << run.out;
  }
}

}  // namespace
}  // namespace veltrax
