// The command-line host at its edges, run as a user runs it against
// simulated scales on 127.0.0.1: ranges refused before any job, a receive
// that fails leaving OUT as it was, --json alone on standard output, the
// row texts in the user's locale, and standard input as FILE.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ItemLines;
using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

// The names of the files in a folder of the test's.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload does not throw: a folder that is missing or cannot be opened gives an
  // end iterator, so the list comes back empty just as for an empty folder. The order of the names
  // is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Every case gets its own folder and one running scale, so nothing a case sends or writes reaches
// the next. TearDown also runs after a failed ASSERT, which stops the scale in that case too.
class VeltraxEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartScalesWithAddresses(sim_, dir_, 1);
    dir_.Write("items.txt", ItemLines(1001, 3));
  }
  void TearDown() override { sim_.Stop(); }

  // In the test's folder, the locale fixed unless the case sets its own.
  ProgramOutcome Run(const std::vector<std::string>& args, ProgramRun how = {}) const {
    how.working_dir = dir_.Path();
    // What the machine running the tests has set must not pick the folder or the language. LANG
    // stands in this list and may also be set through env, so the cases rely on env winning over
    // unset_env.
    how.unset_env.insert(how.unset_env.end(), {"VELTRAX_APP_DIR", "LC_ALL", "LC_MESSAGES", "LANG"});
    // A case that sets any variable gets no default LANG and must name its own. The parameter is a
    // copy, so a caller can pass the same ProgramRun to several runs.
    if (how.env.empty()) how.env = {{"LANG", "C.UTF-8"}};
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxEdges, DeleteRangesADeleteJobRefusesAreRefusedBeforeAnyJob) {
  ASSERT_EQ(Run({"send", "-s", "1", "-t", "1207", "items.txt"}).exit_code, 0);
  // Read after the send, because a job records its results in this file. If the text is still the
  // same after the refusals, no delete job got as far as recording one.
  const std::string addresses = dir_.Read("ScaleAddress.ini");
  // Negative numbers wrap at 32 bits: -5 is 4294967291, which lies above 10, and -1 is 4294967295,
  // so 1 to -1 holds 4294967295 numbers. Without --from the range starts at 0, yet 0 to 2000000 is
  // counted as 2000000, so 0 itself is not counted.
  struct Case {
    std::vector<std::string> range;
    std::string reason;
  } cases[] = {
      {{"--from", "5", "--to", "3"},
       "veltrax: the range --from 5 --to 3 holds no record number to delete: --from lies above "
       "--to\n"},
      {{"--from", "-5", "--to", "10"},
       "veltrax: the range --from -5 --to 10 holds no record number to delete: --from lies above "
       "--to (a negative number stands for itself plus 4294967296)\n"},
      {{"--to", "2000000"},
       "veltrax: the range --from 0 --to 2000000 holds 2000000 record numbers, more than the "
       "1000000 one delete job takes (a frame of 1500 bytes each)\n"},
      {{"--from", "1", "--to", "-1"},
       "veltrax: the range --from 1 --to -1 holds 4294967295 record numbers, more than the "
       "1000000 one delete job takes (a frame of 1500 bytes each)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"delete", "-s", "1", "-t", "1207"};
    args.insert(args.end(), c.range.begin(), c.range.end());
    ProgramOutcome run = Run(args);
    EXPECT_EQ(run.exit_code, 2) << c.reason;
    // Position 0 means that standard error begins with the reason; more text may follow it.
    EXPECT_EQ(run.err.find(c.reason), 0u) << run.err;
    EXPECT_EQ(run.out, "") << c.reason;
  }
  // No job started: nothing deleted, no log of a job, no row result.
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 3u);
  EXPECT_EQ(dir_.Read("ScaleAddress.ini"), addresses);
  // A range that holds numbers still goes.
  EXPECT_EQ(Run({"delete", "-s", "1", "-t", "1207", "--from", "1001", "--to", "1002"}).exit_code,
            0);
  // Both ends of the range are deleted: of 1001, 1002 and 1003 only 1003 remains.
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 1u);
}

TEST_F(VeltraxEdges, AReversedReceiveRangeGivesTheMarkAloneAndSaysSo) {
  ASSERT_EQ(Run({"send", "-s", "1", "-t", "1207", "items.txt"}).exit_code, 0);
  ProgramOutcome run =
      Run({"recv", "-s", "1", "-t", "1207", "--from", "5", "--to", "3", "out.txt"});
  // Unlike delete, recv accepts a reversed range: the job succeeds, and only the message on
  // standard error tells the user why the file is empty.
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(dir_.Read("out.txt"), "\xFF\xFE");
  EXPECT_NE(run.err.find("veltrax: --from 5 --to 3 asks for no record (--from lies above --to), "
                         "so \"out.txt\" holds no line, only the byte-order mark\n"),
            std::string::npos)
      << run.err;
  // An ordinary range says nothing of the kind.
  ProgramOutcome whole = Run({"recv", "-s", "1", "-t", "1207", "--from", "1", "--to", "2000", "-"});
  EXPECT_EQ(whole.exit_code, 0);
  EXPECT_EQ(whole.err.find("asks for no record"), std::string::npos) << whole.err;
}

TEST_F(VeltraxEdges, AFailedReceiveLeavesAnExistingOutAsItWas) {
  ASSERT_EQ(Run({"send", "-s", "1", "-t", "1207", "items.txt"}).exit_code, 0);
  dir_.Write("out.txt", "kept");
  // Scale 9 has no address.
  ProgramOutcome failed = Run({"recv", "-s", "9", "-t", "1207", "out.txt"});
  // 11 is the exit code for a job in which a scale did not succeed, as opposed to 2 for a command
  // line refused before any job.
  EXPECT_EQ(failed.exit_code, 11) << failed.out << failed.err;
  EXPECT_EQ(dir_.Read("out.txt"), "kept");
  // One that succeeds replaces it, and leaves nothing of its own behind.
  ProgramOutcome got = Run({"recv", "-s", "1", "-t", "1207", "out.txt"});
  EXPECT_EQ(got.exit_code, 0) << got.out << got.err;
  const std::string received = dir_.Read("out.txt");
  // The length 4 is given because the text holds a zero byte, where a plain C string would end.
  // The literal is split after \xFE since a following 1 would be read as another hex digit. The
  // four bytes are the byte-order mark and the UTF-16LE "1" that opens record 1001.
  EXPECT_EQ(received.compare(0, 4,
                             std::string("\xFF\xFE"
                                         "1\0",
                                         4)),
            0);
  EXPECT_EQ(FilesIn(dir_.File("tmp")), std::vector<std::string>());
  // The second failure meets a file the program wrote itself, which must survive as the
  // hand-written one did.
  EXPECT_EQ(Run({"recv", "-s", "9", "-t", "1207", "out.txt"}).exit_code, 11);
  EXPECT_EQ(dir_.Read("out.txt"), received);
}

TEST_F(VeltraxEdges, JsonIsAloneOnStandardOutput) {
  ASSERT_EQ(Run({"send", "-s", "1", "-t", "1207", "items.txt"}).exit_code, 0);
  ProgramOutcome recv = Run({"recv", "--json", "-s", "1", "-t", "1207", "out.txt"});
  EXPECT_EQ(recv.exit_code, 0) << recv.err;
  EXPECT_EQ(recv.out.find("{\"command\":\"recv\",\"result\":0,"), 0u) << recv.out;
  // The first line break is also the last character, so the report is exactly one line with
  // nothing after it.
  EXPECT_EQ(recv.out.find('\n'), recv.out.size() - 1) << recv.out;
  // More than the two bytes of the byte-order mark: the table itself went to the file.
  EXPECT_GT(dir_.Read("out.txt").size(), 2u);

  ProgramOutcome mixed = Run({"recv", "--json", "-s", "1", "-t", "1207", "-"});
  EXPECT_EQ(mixed.exit_code, 2);
  EXPECT_EQ(mixed.out, "");
  EXPECT_EQ(mixed.err.find("veltrax: --json puts the report on standard output, so \"recv\" "
                           "cannot write the table there too: give OUT a file\n"),
            0u)
      << mixed.err;
}

TEST_F(VeltraxEdges, RowTextsFollowTheLocaleUnlessLangOrConfigIniSay) {
  const std::string zh = "== 数据传输... ==", en = "== Data transfer... ==",
                    ru = "== Передача данных... ==";
  // The cases fix the order of precedence: --lang, then config.ini, then LC_ALL, LC_MESSAGES and
  // LANG. A locale without texts of its own, such as de_DE or C, gives English.
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> extra;
    bool config_names_chinese;
    std::string title;
  } cases[] = {
      {{{"LANG", "zh_CN.UTF-8"}}, {}, false, zh},
      {{{"LANG", "ru_RU.UTF-8"}}, {}, false, ru},
      {{{"LANG", "de_DE.UTF-8"}}, {}, false, en},
      {{{"LANG", "C"}}, {}, false, en},
      {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, {}, false, ru},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}, {}, false, zh},
      {{{"LANG", "en_US.UTF-8"}}, {}, true, zh},                // config.ini says
      {{{"LANG", "zh_CN.UTF-8"}}, {"--lang", "en"}, true, en},  // --lang says
  };
  for (const Case& c : cases) {
    if (c.config_names_chinese) {
      dir_.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=0\r\n", true));
    } else {
      // Removing a file that is not there is no error, so this works from the first case on, and
      // the cases can be reordered without one inheriting another's config.ini.
      std::filesystem::remove(dir_.File("config.ini"));
    }
    ProgramRun how;
    how.env = c.env;
    std::vector<std::string> args = {"send", "-s", "1", "-t", "1207", "items.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProgramOutcome run = Run(args, how);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(c.title), std::string::npos) << c.env[0].second << "\n" << run.out;
  }
}

TEST_F(VeltraxEdges, StandardInputIsTheFileOfCheckSendAndConvert) {
  ProgramRun how;
  // Field 2 holds 300, which does not fit in a byte: 300 - 256 = 44 is what the check reports. A
  // changed value alone is enough for exit code 1.
  how.input = "1,300,0,0,0,0,0,text\r\n";
  ProgramOutcome check = Run({"check", "-", "-t", "1214"}, how);
  EXPECT_EQ(check.exit_code, 1) << check.err;
  EXPECT_EQ(check.out,
            "standard input line 1, field 2: \"300\" is outside -128..255; only its low 8 bits "
            "are sent, which read back as 44\n"
            "standard input: 1 lines, 1 records, 1 frames; 0 refused, 1 changed\n");

  // Run took its copy of how, so the same nine items feed both the send and the convert below.
  how.input = ItemLines(2001, 9);
  ProgramOutcome send = Run({"send", "-s", "1", "-t", "1207", "-"}, how);
  EXPECT_EQ(send.exit_code, 0) << send.out << send.err;
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 9u);

  ProgramOutcome convert = Run({"convert", "-", "-t", "1207", "-o", "frames.dat"}, how);
  EXPECT_EQ(convert.exit_code, 0) << convert.err;
  // 3000 bytes are two frames of 1500.
  EXPECT_EQ(dir_.Read("frames.dat").size(), 3000u);
  // Nothing of standard input is left in tmp/.
  EXPECT_EQ(FilesIn(dir_.File("tmp")), std::vector<std::string>());
}

}  // namespace
}  // namespace veltrax
