// `veltrax check` run as a user runs it: the shipped examples pass, and each
// way a send refuses or changes a line is reported with the file, line,
// field and reason; --show prints the records as they would be sent.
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

// An item line of the standard layout with fields 5 (name), 6 (price) and
// 2 (code) as given.
std::string Item(const std::string& no, const std::string& code, const std::string& name,
                 const std::string& price) {
  // Gives all 41 fields of the line, with the texts and dates that may be empty left empty.
  // "Second" is the last field, number 46 in the table.
  return no + "," + code + ",0,0," + name + "," + price +
         ",0.00,0,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,,,0.00,0,0,0,0,0,Second\r\n";
}

// Each test gets its own fixture object and so its own folder. Tests write their data files into
// dir_ first and then call Check, which may run several times on the same files.
class VeltraxCheck : public ::testing::Test {
 protected:
  // Runs check in the test's folder (its application folder) under a fixed
  // locale, so the code page is the same on every machine.
  ProgramOutcome Check(const std::string& file, const std::string& table,
                       std::vector<std::string> extra = {}, const std::string& locale = "C.UTF-8") {
    // Options in extra follow the file and table, so a test can add --json or --show without
    // repeating the rest.
    std::vector<std::string> args = {"check", file, "-t", table};
    args.insert(args.end(), extra.begin(), extra.end());
    // The sell-by-date flags go as the files have them; the setting's own
    // notes are checked with the other rules.
    dir_.Write("config.ini", "[System]\r\nThirdSoftSellByDateMode=0\r\n");
    ProgramRun how;
    // Running inside the folder lets tests pass bare file names, and the reports they compare then
    // begin with "items.txt" and not with a path that differs on each run.
    how.working_dir = dir_.Path();
    how.env = {{"LC_ALL", locale}};
    how.unset_env = {"VELTRAX_APP_DIR"};
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }

  // Serves as working folder and application folder at once: it holds the data files and the
  // config.ini that Check rewrites before each run.
  testing::TempDir dir_;
};

TEST_F(VeltraxCheck, TheShippedExamplesBecomeTheirRecordsUnchanged) {
  // The summaries also pin how records are grouped: three records of 1207 or 1216 share one frame,
  // while the examples for 1208, 1209 and 1214 take one frame per record.
  struct Case {
    const char* table;
    const char* summary;
  } cases[] = {
      {"1207", "3 lines, 3 records, 1 frames; 0 refused, 0 changed"},
      {"1208", "2 lines, 2 records, 2 frames; 0 refused, 0 changed"},
      {"1209", "3 lines, 3 records, 3 frames; 0 refused, 0 changed"},
      {"1214", "2 lines, 2 records, 2 frames; 0 refused, 0 changed"},
      {"1216", "3 lines, 3 records, 1 frames; 0 refused, 0 changed"},
  };
  for (const Case& c : cases) {
    // The examples are read from the source tree by full path, and the report names the file as it
    // was given, so the expected text starts with that same path.
    const std::string file =
        std::string(VELTRAX_SOURCE_DIR "/examples/data/table_") + c.table + ".utf16.txt";
    ProgramOutcome run = Check(file, c.table);
    EXPECT_EQ(run.exit_code, 0) << c.table << "\n" << run.out << run.err;
    // Equality with the summary alone proves that no note was printed before it.
    EXPECT_EQ(run.out, file + ": " + c.summary + "\n") << c.table;
  }
}

TEST_F(VeltraxCheck, EachRefusedOrChangedLineIsNamedWithItsReason) {
  // Six lines: the first has a byte-order mark and a price with three decimals, the second too few
  // fields, the third a name and a price that are too big, the fourth a price that is no number,
  // the fifth nothing wrong, and the sixth is blank.
  dir_.Write("items.txt", "\xEF\xBB\xBF" + Item("1001", "A1", "Apples", "12.345") + "1002,x,y\r\n" +
                              Item("1003", "C3", std::string(30, 'n'), "99999999999") +
                              Item("1004", "D4", "Pears", "abc") +
                              Item("1005", "E5", "Plums", "1.50") + "\r\n");
  ProgramOutcome run = Check("items.txt", "1207");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.out,
            "items.txt line 1, field 1: the file starts with a UTF-8 byte-order mark; a send "
            "reads it as three bytes of field 1 (only a UTF-16LE mark, FF FE, makes a UTF-16 "
            "file)\n"
            "items.txt line 1, field 1: \"\xEF\xBB\xBF"
            "1001\" is not a whole number; 0 is sent\n"
            "items.txt line 1, field 6: \"12.345\" has more than 2 decimal places; it is rounded\n"
            "items.txt line 2: refused: too few fields: 3 where the table needs at least 40\n"
            "items.txt line 3, field 5: \"" +
                std::string(30, 'n') +
                "\" has 30 characters, the field 28; it is cut\n"
                "items.txt line 3, field 6: \"99999999999\" does not fit the field; only its low "
                "bits are sent\n"
                "items.txt line 4, field 6: \"abc\" is not a number; 0 is sent\n"
                "items.txt: 6 lines, 4 records, 1 frames; 1 refused, 3 changed\n");

  ProgramOutcome json = Check("items.txt", "1207", {"--json"});
  EXPECT_EQ(json.exit_code, 1);
  // Found at position 0, so the object must open with exactly these members in this order; the
  // wording of the details after that is left open.
  EXPECT_EQ(json.out.find("{\"file\":\"items.txt\",\"table\":1207,\"lines\":6,\"records\":4,"
                          "\"frames\":1,\"refused\":1,\"changed\":3,\"unchanged\":false,"
                          "\"problems\":[{\"line\":1,\"field\":1,\"kind\":\"byte-order mark\","),
            0u)
      << json.out;
  // A refusal of the whole line carries field 0, as no single field is to blame.
  EXPECT_NE(json.out.find("{\"line\":2,\"field\":0,\"kind\":\"refused\",\"detail\":\"too few "
                          "fields: 3 where the table needs at least 40\"}"),
            std::string::npos)
      << json.out;
}

TEST_F(VeltraxCheck, OtherTablesRefusalsAndBytesTheCodePageDoesNotDefine) {
  dir_.Write("keys.txt", "0,1,1,0,Shop,Hello\r\n0,9,1,0,Shop,Hello\r\n");
  dir_.Write("texts.txt", "1,Fine\r\n2\r\n");
  // The byte FF occurs nowhere in valid UTF-8, so the code field cannot be decoded under this
  // locale.
  dir_.Write("bytes.txt", Item("1001", "A\xFF", "Apples", "1.00"));
  struct Case {
    std::string file, table, locale, line;
  } cases[] = {
      {"keys.txt", "1216", "C.UTF-8",
       "keys.txt line 2: refused: field 2 is \"9\", not a whole number in 1..7\n"},
      {"texts.txt", "1209", "C.UTF-8",
       "texts.txt line 2: refused: no comma: the line has a number and no text\n"},
      {"bytes.txt", "1207", "C.UTF-8",
       "bytes.txt line 1, field 2: the field holds bytes that are not valid UTF-8 text; each "
       "becomes U+FFFD\n"},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = Check(c.file, c.table, {}, c.locale);
    // Refused lines and changed fields both end in exit code 1; the cases here include both kinds.
    EXPECT_EQ(run.exit_code, 1) << c.file << "\n" << run.out << run.err;
    EXPECT_EQ(run.out.find(c.line), 0u) << c.file << "\n" << run.out;
  }
}

TEST_F(VeltraxCheck, ShowPrintsTheRecordsAsTheyWouldBeSent) {
  dir_.Write("items.txt", Item("1001", "A1", "Apples", "1.505") + "bad\r\n" +
                              Item("1002", "B2", "Pears", "2") + "\r\n" +
                              Item("1003", "C3", "Plums", "3"));
  // The price 1.505 must come out as 1.51, the half rounded up, and a bare "2" as 2.00, which
  // shows that the output comes from the converted record and not from the file's text.
  ProgramOutcome run = Check("items.txt", "1207", {"--show"});
  EXPECT_EQ(run.exit_code, 1);
  // The records are what the frames hold: the price rounded, the refused
  // line skipped, each record named by its line, also after a blank line.
  EXPECT_NE(run.out.find("record 1 (line 1): 1001,A1,0,0,Apples,1.51,"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("record 2 (line 3): 1002,B2,0,0,Pears,2.00,"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("record 3 (line 5): 1003,C3,0,0,Plums,3.00,"), std::string::npos)
      << run.out;
  // In JSON the same records stand under "shown", with each field as a string, numbers included.
  ProgramOutcome json = Check("items.txt", "1207", {"--show", "--json"});
  EXPECT_NE(json.out.find("\"shown\":[{\"line\":1,\"fields\":[\"1001\",\"A1\",\"0\",\"0\","
                          "\"Apples\",\"1.51\","),
            std::string::npos)
      << json.out;
}

TEST_F(VeltraxCheck, FilesAndTablesItCannotCheckAreRefused) {
  // No file of this name was written. The failure has its own exit code, apart from the 1 that
  // stands for notes, and its message goes to the error stream.
  ProgramOutcome missing = Check("none.txt", "1207");
  EXPECT_EQ(missing.exit_code, 13);
  EXPECT_EQ(missing.err,
            "veltrax: cannot read the data file \"none.txt\": No such file or directory\n");
  // The file exists, so the table number alone causes the next failure.
  dir_.Write("x.txt", "1\r\n");
  ProgramOutcome table = Check("x.txt", "1999");
  EXPECT_EQ(table.exit_code, 2);
  EXPECT_NE(table.err.find("unknown table 1999 for \"check\"; it takes 1207, 1208, 1209, 1214, "
                           "1216"),
            std::string::npos)
      << table.err;
}

}  // namespace
}  // namespace veltrax
