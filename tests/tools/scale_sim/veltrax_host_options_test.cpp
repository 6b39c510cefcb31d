// The veltrax program's options as a user meets them, against simulated
// scales on 127.0.0.1: where the application folder comes from and the
// errors that name it, what goes to standard output and what to standard
// error (-q, --json, recv -), --lang, --version, the end of a job without
// the dialog's end wait and the rows that did not succeed.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ItemLines;

using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

// Two scales run, numbered 1 and 2, and both are in the address book. Scale 9 is left out of it,
// so the cases use that number for a row that has to fail.
class VeltraxHost : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SimConfig config;
    // Port 0 leaves the choice of a free port to the system, so test programs can run side by
    // side. The real ports are known only after Start, which is why the address book is written
    // after it.
    config.scale_ports.assign(2, 0);
    // A fatal failure here skips the test body, so no case runs against scales that did not start.
    ASSERT_EQ(sim_.Start(config), 0);
    dir_.Write("ScaleAddress.ini", AddressBook());
    dir_.Write("items.txt", ItemLines(1001, 3));
    // The host's config.ini names Chinese, the library's own texts, so the
    // rows read the same whatever the machine's locale.
    dir_.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=0\r\n", true));
  }
  void TearDown() override { sim_.Stop(); }

  std::string AddressBook() const {
    std::string ini;
    for (int k = 1; k <= 2; ++k) {
      ini += "[" + std::to_string(k) +
             "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(sim_.ScalePort(k)) + "\r\n";
    }
    return ini;
  }

  // Runs the program in the test's folder, with no VELTRAX_APP_DIR unless
  // the test sets one.
  ProgramOutcome Run(const std::vector<std::string>& args, ProgramRun how = {}) const {
    // Only a run that names no folder gets the test's own; the cases about the application folder
    // start elsewhere on purpose.
    if (how.working_dir.empty()) how.working_dir = dir_.Path();
    // Only a value inherited from the machine is meant to go: a case that sets VELTRAX_APP_DIR
    // through env relies on that setting winning over this entry.
    how.unset_env.push_back("VELTRAX_APP_DIR");
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }

  // The messages under test add "/tmp" to the folder as the user typed it, so a path that kept its
  // separator would not match them.
  static std::string Folder(const testing::TempDir& dir) {
    std::string path = dir.Path();
    path.pop_back();  // without its separator, as a user types it
    return path;
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(VeltraxHost, TheApplicationFolderIsTheCurrentOneUnlessTheEnvironmentOrAnOptionNamesOne) {
  // The current folder by default, for every command.
  ProgramOutcome here = Run({"send", "-s", "1", "-t", "1207", "items.txt"});
  EXPECT_EQ(here.exit_code, 0) << here.out << here.err;
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 3u);
  EXPECT_TRUE(dir_.Exists("tmp"));

  // VELTRAX_APP_DIR names another folder; --app-dir overrides it.
  testing::TempDir other;
  // This book knows scale 2 alone and the current folder has no book at all, so a send that
  // reaches scale 2 must have taken its address from VELTRAX_APP_DIR.
  other.Write("ScaleAddress.ini",
              "[2]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(sim_.ScalePort(2)) + "\r\n");
  testing::TempDir elsewhere;  // the current folder of these runs: no addresses there
  ProgramRun from_env;
  from_env.working_dir = elsewhere.Path();
  from_env.env = {{"VELTRAX_APP_DIR", Folder(other)}};
  ProgramOutcome env = Run({"send", "-s", "2", "-t", "1207", dir_.File("items.txt")}, from_env);
  EXPECT_EQ(env.exit_code, 0) << env.out << env.err;
  EXPECT_EQ(sim_.ScaleTables(2).Count(1207), 3u);
  // The result is recorded in the book of the folder that was used.
  EXPECT_NE(other.Read("ScaleAddress.ini").find("RESULT=0"), std::string::npos);

  // The environment still names the folder without scale 1, so emptying that scale's table proves
  // that --app-dir won. A delete without a range removes all three records, and scale 2 keeps its
  // own.
  ProgramOutcome option =
      Run({"delete", "--app-dir=" + Folder(dir_), "-s", "1", "-t", "1207"}, from_env);
  EXPECT_EQ(option.exit_code, 0) << option.out << option.err;
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 0u);
  EXPECT_EQ(sim_.ScaleTables(2).Count(1207), 3u);
}

TEST_F(VeltraxHost, AnUnusableApplicationFolderIsRefusedByNameBeforeAnyJob) {
  testing::TempDir blocked;
  // A plain file called tmp stops the program from making its folder of that name, whatever rights
  // the user has.
  blocked.Write("tmp", "a file where the folder would go");
  blocked.Write("ScaleAddress.ini", AddressBook());
  const std::string missing = dir_.File("no-such-folder");
  // Each message says which way the folder was named, so there is one case for the option, one for
  // the variable and one for the current folder. The ProgramRun values are given by position and
  // have to follow the order of its members.
  struct Case {
    std::vector<std::string> args;
    ProgramRun how;
    std::string message;
  } cases[] = {
      {{"send", "-C", missing, "-s", "1", "-t", "1207", dir_.File("items.txt")},
       {},
       "the application folder \"" + missing + "\" (given with --app-dir) does not exist"},
      {{"clock", "-s", "1"},
       {"", {{"VELTRAX_APP_DIR", missing}}, {}, 30000, {}},
       "the application folder \"" + missing + "\" (given by VELTRAX_APP_DIR) does not exist"},
      {{"send", "-s", "1", "-t", "1207", dir_.File("items.txt")},
       {blocked.Path(), {}, {}, 30000, {}},
       "cannot make the folder \"" + Folder(blocked) + "/tmp\""},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = Run(c.args, c.how);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("veltrax: " + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(sim_.ScaleTables(1).Count(1207), 0u);
  // The clock case names scale 1, so a clock that was never set shows that its job did not start
  // either.
  EXPECT_FALSE(sim_.ScaleTables(1).Clock().has_value());
}

TEST_F(VeltraxHost, AJobEndsAsSoonAsEveryRowIsFinal) {
  const auto start = std::chrono::steady_clock::now();
  ProgramOutcome run = Run({"send", "-s", "1,2", "-t", "1207", "items.txt"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // The dialog's pause and self-close alone take 2.5 s.
  EXPECT_LT(took, std::chrono::milliseconds(2400));
}

TEST_F(VeltraxHost, RowsThatDidNotSucceedAreListedAtTheEnd) {
  // One row that fails is enough: scale 1 succeeds, yet the job ends with -1 and the program with
  // 11.
  ProgramOutcome run = Run({"send", "-s", "1,9", "-t", "1207", "items.txt"});
  EXPECT_EQ(run.exit_code, 11) << run.out << run.err;
  const size_t result = run.out.find("veltrax: send ended with -1");
  ASSERT_NE(result, std::string::npos) << run.out;
  // Only the text from the result line on is searched, because the rows shown while the job runs
  // may well name scale 1.
  const std::string tail = run.out.substr(result);
  EXPECT_NE(tail.find("rows that did not succeed:\n  scale 9 (no address): transfer failed "
                      "(秤地址有误!): ScaleAddress.ini in " +
                      dir_.Path() + " has no IP for scale 9 under [9], [09] or [009]\n"),
            std::string::npos)
      << tail;
  EXPECT_EQ(tail.find("scale 1 "), std::string::npos) << tail;
}

TEST_F(VeltraxHost, QuietPrintsTheResultLineOnlyAndHiddenDrawsNoStopHint) {
  ProgramOutcome quiet = Run({"send", "-q", "-s", "1", "-t", "1207", "items.txt"});
  EXPECT_EQ(quiet.exit_code, 0);
  // Compared whole, so a single row or title on standard output would fail the case.
  EXPECT_EQ(quiet.out, "veltrax: send ended with 0: every scale succeeded\n");
  EXPECT_EQ(quiet.err, "");

  ProgramOutcome hidden = Run({"send", "--hidden", "-s", "1", "-t", "1207", "items.txt"});
  EXPECT_EQ(hidden.exit_code, 0);
  EXPECT_NE(hidden.out.find("下发成功, 3 条"), std::string::npos) << hidden.out;
  EXPECT_EQ(hidden.out.find("Ctrl-C"), std::string::npos) << hidden.out;
}

TEST_F(VeltraxHost, JsonPutsOnlyTheReportOnStandardOutput) {
  ProgramOutcome run = Run({"send", "--json", "-s", "2,1,9", "-t", "1207", "items.txt"});
  EXPECT_EQ(run.exit_code, 11) << run.err;
  const std::string port1 = std::to_string(sim_.ScalePort(1));
  const std::string port2 = std::to_string(sim_.ScalePort(2));
  // Shared by the rows of scales 1 and 2, which differ only in number and port. The seconds are
  // matched as any number, since they depend on how fast the run went.
  const std::string done =
      ",\"state\":0,\"state_text\":\"done\",\"count\":3,\"seconds\":[0-9]+,\"status\":\"下发成功, "
      "3 "
      "条\\([0-9]+s\\)！\",\"reason\":\"\"\\}";
  // The rows must come in the order given to -s: 2, 1, 9. Scale 9 has no address and is reported
  // with port 3001 and state 5. regex_match has to cover the whole output, so any text before or
  // after the report fails.
  const std::regex expected(
      "\\{\"command\":\"send\",\"result\":-1,\"exit_code\":11,\"meaning\":\"no usable "
      "scale, or a scale did not succeed\",\"reason\":\"\",\"warnings\":\\[\\],\"rows\":\\["
      "\\{\"scale\":2,\"address\":\"127\\.0\\.0\\.1\",\"port\":" +
      port2 + done + ",\\{\"scale\":1,\"address\":\"127\\.0\\.0\\.1\",\"port\":" + port1 + done +
      ",\\{\"scale\":9,\"address\":\"\",\"port\":3001,\"state\":5,\"state_text\":"
      "\"transfer "
      "failed\",\"count\":0,\"seconds\":0,\"status\":\"秤地址有误!\",\"reason\":\"ScaleAddress\\."
      "ini in " +
      dir_.Path() + " has no IP for scale 9 under \\[9\\], \\[09\\] or \\[009\\]\"\\}\\]\\}\n");
  EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out;
  // The view went to standard error.
  EXPECT_NE(run.err.find("== 数据传输... =="), std::string::npos) << run.err;
}

TEST_F(VeltraxHost, ReceivingToADashWritesTheLinesToStandardOutput) {
  ASSERT_EQ(Run({"send", "-s", "1", "-t", "1207", "items.txt"}).exit_code, 0);
  ProgramOutcome run = Run({"recv", "-s", "1", "-t", "1207", "--from=1002", "--to=1003", "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The range includes both its ends. Position 0 also shows that no byte-order mark comes first,
  // and the text is plain single bytes here, while a file given as OUT gets UTF-16LE.
  EXPECT_EQ(run.out.find("1002,C1002,0,0,Item 1002,1.50,"), 0u) << run.out;
  EXPECT_NE(run.out.find("\n1003,C1003,"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("1001,"), std::string::npos) << run.out;
  // Everything else went to standard error, and no file was left behind.
  EXPECT_NE(run.err.find("veltrax: recv ended with 0"), std::string::npos) << run.err;
  // The dash was not taken for a file name.
  EXPECT_FALSE(dir_.Exists("-"));
}

TEST_F(VeltraxHost, LangChoosesTheTextsForThisRunOnly) {
  dir_.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=0\r\n", true));
  // Compared byte for byte after the runs: --lang must not be saved as the new setting.
  const std::string config = dir_.Read("config.ini");
  struct Case {
    std::string lang, title, done;
  } cases[] = {
      {"en", "== Data transfer... ==", "Records sent: 3 (0 s)"},
      {"ru", "== Передача данных... ==", "Отправлено записей: 3 (0 с)"},
      {"zh", "== 数据传输... ==", "下发成功, 3 条(0s)！"},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = Run({"send", "--lang", c.lang, "-s", "1", "-t", "1207", "items.txt"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(c.title), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.done), std::string::npos) << run.out;
  }
  EXPECT_EQ(dir_.Read("config.ini"), config);
  ProgramOutcome bad = Run({"send", "--lang", "fr", "-s", "1", "-t", "1207", "items.txt"});
  // A language the program does not have is refused when --lang names it, whereas an unknown
  // locale in the environment falls back to English.
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--lang takes en, ru or zh, not \"fr\""), std::string::npos) << bad.err;
}

TEST_F(VeltraxHost, VersionNamesTheProjectVersion) {
  for (const char* option : {"--version", "-V"}) {
    ProgramOutcome run = Run({option});
    EXPECT_EQ(run.exit_code, 0);
    // The macro has to be a string literal, since it is joined to its neighbours at compile time.
    // The space after it ends the version, so an expected 1.2 would not match 1.20. rfind from 0
    // tests the start of the output only.
    EXPECT_EQ(run.out.rfind("veltrax " VELTRAX_EXPECTED_VERSION " ", 0), 0u) << run.out;
  }
}

}  // namespace
}  // namespace veltrax
