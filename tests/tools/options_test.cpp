// The command line of veltrax: what each command takes, the plain refusals
// (exit 2) for arguments it cannot use, and the exit code of every result.
#include "veltrax/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax::tool {
namespace {

// Parses command lines against a real data file. Parse replaces an argument that is exactly "FILE"
// with the path of items.txt in the test's folder, because a send whose data file cannot be read
// is refused. SetUp writes the file anew for each test.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("items.txt", "1,x\r\n"); }
  ParseResult Parse(std::vector<std::string> args) {
    for (std::string& a : args) {
      if (a == "FILE") a = dir_.File("items.txt");
    }
    return ParseCommandLine(args);
  }
  testing::TempDir dir_;
};

// Pins which field of the command each option fills, with options placed before and after the
// command word and around the file name.
TEST_F(CommandLine, EachCommandTakesItsOptionsAnywhereAfterIt) {
  ParseResult send = Parse({"--app-dir", "/srv/shop", "send", "FILE", "--table", "1207", "--scales",
                            "1,2,3", "--delete-flag", "1", "--hidden"});
  ASSERT_TRUE(send.ok) << send.error;
  EXPECT_EQ(send.command.kind, CommandKind::Send);
  EXPECT_EQ(send.command.scales, "1,2,3");
  EXPECT_EQ(send.command.table, 1207);
  EXPECT_EQ(send.command.file, dir_.File("items.txt"));
  EXPECT_TRUE(send.command.has_delete_flag);
  EXPECT_EQ(send.command.delete_flag, 1);
  EXPECT_FALSE(send.command.prebuilt);
  EXPECT_EQ(send.command.app_dir, "/srv/shop");
  EXPECT_TRUE(send.command.hidden);

  // The "-1" behind --to has to be read as its value, although it starts with a minus like an
  // option.
  ParseResult recv =
      Parse({"recv", "--scale", "7", "--table", "1216", "--from", "3", "--to", "-1", "out.txt"});
  ASSERT_TRUE(recv.ok) << recv.error;
  EXPECT_EQ(recv.command.kind, CommandKind::Recv);
  EXPECT_EQ(recv.command.scale, 7);
  EXPECT_EQ(recv.command.from, 3);
  EXPECT_EQ(recv.command.to, -1);
  EXPECT_EQ(recv.command.file, "out.txt");
  EXPECT_FALSE(recv.command.hidden);

  // Without --from and --to both ends of the range stay 0.
  ParseResult del = Parse({"delete", "--scales", "4", "--table", "1818"});
  ASSERT_TRUE(del.ok) << del.error;
  EXPECT_EQ(del.command.from, 0);
  EXPECT_EQ(del.command.to, 0);

  // The clock table is made from the time: no file, none checked.
  ParseResult clock_send = Parse({"send", "--scales", "1", "--table", "1238"});
  ASSERT_TRUE(clock_send.ok) << clock_send.error;
  EXPECT_EQ(clock_send.command.file, "");
  // A prebuilt frame file may carry any table.
  ParseResult prebuilt = Parse({"send", "--prebuilt", "--scales", "1", "--table", "4321", "FILE"});
  ASSERT_TRUE(prebuilt.ok) << prebuilt.error;
  EXPECT_TRUE(prebuilt.command.prebuilt);
  // One usable number is enough for a scale list: " 2,x" passes with its blank and its "x", while
  // "0,256,abc" is refused in a later test because nothing in it lies in 1..255.
  EXPECT_TRUE(Parse({"clock", "--scales", " 2,x"}).ok);
  EXPECT_TRUE(Parse({"dialog"}).ok);
}

// Shows that the short and "=" spellings fill the same fields as the long options with a separate
// value, and that --lang is turned into the language's index.
TEST_F(CommandLine, ValuesAfterAnEqualsSignShortFormsAndTheOutputOptions) {
  ParseResult send = Parse({"send", "-s", "1,2", "-t", "1207", "--delete-flag=1", "-C", "/srv/shop",
                            "-q", "--json", "--lang=ru", "FILE"});
  ASSERT_TRUE(send.ok) << send.error;
  EXPECT_EQ(send.command.scales, "1,2");
  EXPECT_EQ(send.command.table, 1207);
  EXPECT_EQ(send.command.delete_flag, 1);
  EXPECT_EQ(send.command.app_dir, "/srv/shop");
  EXPECT_EQ(send.command.app_dir_source, AppDirSource::Option);
  EXPECT_TRUE(send.command.quiet);
  EXPECT_TRUE(send.command.json);
  EXPECT_EQ(send.command.language, 2);

  // -s is the one scale of a receive; "-" is its output file, not an option.
  ParseResult recv = Parse({"recv", "-s", "7", "--table=1216", "--from=3", "-"});
  ASSERT_TRUE(recv.ok) << recv.error;
  EXPECT_EQ(recv.command.scale, 7);
  EXPECT_EQ(recv.command.table, 1216);
  EXPECT_EQ(recv.command.from, 3);
  EXPECT_EQ(recv.command.file, "-");
  // With no --lang the field keeps a marker that leaves the choice to the configuration, so it can
  // be told from a language that was asked for.
  EXPECT_EQ(recv.command.language, kLanguageFromConfig);

  // The first entry spells out std::pair so that the list's element type can be deduced; the bare
  // braces after it convert to that type.
  for (const auto& [name, index] : {std::pair{"zh", 0}, {"en", 1}, {"ru", 2}}) {
    EXPECT_EQ(Parse({"dialog", "--lang", name}).command.language, index) << name;
  }
  // A version request needs nothing else: "send --version" passes although the scales, table and
  // file that a send requires are absent.
  EXPECT_EQ(Parse({"-V"}).command.kind, CommandKind::Version);
  EXPECT_EQ(Parse({"send", "--version"}).command.kind, CommandKind::Version);
  EXPECT_EQ(Parse({"show", "FILE"}).command.kind, CommandKind::Show);
}

// Calls ParseCommandLine directly, because its second argument stands for the environment's
// folder. The option wins over the environment, and a null or empty environment value counts as
// not set, leaving app_dir empty and the source as the current folder.
TEST_F(CommandLine, TheApplicationFolderComesFromTheOptionTheEnvironmentOrNeither) {
  const std::vector<std::string> clock = {"clock", "-s", "1"};
  ParseResult none = ParseCommandLine(clock, nullptr);
  EXPECT_EQ(none.command.app_dir, "");
  EXPECT_EQ(none.command.app_dir_source, AppDirSource::CurrentFolder);
  EXPECT_EQ(ParseCommandLine(clock, "").command.app_dir_source, AppDirSource::CurrentFolder);
  ParseResult env = ParseCommandLine(clock, "/srv/env");
  EXPECT_EQ(env.command.app_dir, "/srv/env");
  EXPECT_EQ(env.command.app_dir_source, AppDirSource::Environment);
  ParseResult both = ParseCommandLine({"clock", "-s", "1", "--app-dir=/srv/opt"}, "/srv/env");
  EXPECT_EQ(both.command.app_dir, "/srv/opt");
  EXPECT_EQ(both.command.app_dir_source, AppDirSource::Option);
}

// Help wins over the checks on the rest of the line. No arguments at all gives the tool's own help
// (empty topic), "send --help" passes without the required options, and "--bogus" after --help is
// not refused, though an unknown option otherwise is.
TEST_F(CommandLine, HelpForTheToolAndEachCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string topic;
  } cases[] = {
      {{}, ""},
      {{"--help"}, ""},
      {{"send", "--help"}, "send"},
      {{"recv", "--scale", "1", "-h"}, "recv"},
      {{"help", "delete"}, "delete"},
      {{"clock", "--help", "--bogus"}, "clock"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.command.kind, CommandKind::Help);
    EXPECT_EQ(r.command.help_topic, c.topic);
  }
  for (const char* name : {"send", "recv", "delete", "clock", "dialog"}) {
    EXPECT_NE(HelpText(name).find(std::string("usage: veltrax ") + name), std::string::npos);
  }
  // The tool's help documents every exit code.
  const std::string help = HelpText("");
  // The blanks around a code are part of the search text, so "   2  " cannot be satisfied by the 2
  // inside "  12  ". They also pin the column layout: one-digit codes have three blanks before
  // them and two-digit codes two.
  for (const char* code :
       {"   0  ", "   2  ", "  11  ", "  12  ", "  13  ", "  14  ", "  15  ", "  99  "}) {
    EXPECT_NE(help.find(code), std::string::npos) << code;
  }
}

// Each case breaks one rule of the command line and must end with the usage code. The set of
// tables depends on the command: 1238 is accepted for send in an earlier test but refused here for
// recv and check. An option known to one command is also refused for another, as --prebuilt is for
// delete. A "show" of an unreadable frame file belongs here too, since it gives the usage code.
TEST_F(CommandLine, ArgumentsItCannotUseAreRefusedWithAPlainMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"sned"}, "unknown command \"sned\""},
      {{"send", "--scales", "0,256,abc", "--table", "1207", "FILE"}, "names no scale 1..255"},
      {{"delete", "--scales", "", "--table", "1207"}, "names no scale"},
      {{"send", "--table", "1207", "FILE"}, "needs --scales"},
      {{"send", "--scales", "1", "--table", "1204", "FILE"}, "unknown table 1204 for \"send\""},
      {{"send", "--scales", "1", "--prebuilt", "--table", "0", "FILE"}, "unknown table 0"},
      {{"recv", "--scale", "1", "--table", "1238", "o.txt"}, "unknown table 1238 for \"recv\""},
      {{"delete", "--scales", "1", "--table", "1217"}, "unknown table 1217 for \"delete\""},
      {{"send", "--scales", "1", "FILE"}, "needs --table"},
      {{"send", "--scales", "1", "--table", "12x7", "FILE"}, "whole number, not \"12x7\""},
      {{"send", "--scales", "1", "--table", "1207"}, "needs a data FILE"},
      {{"send", "--scales", "1", "--table", "1207", "FILE", "more"}, "too many arguments"},
      {{"recv", "--scale", "0", "--table", "1207", "o.txt"}, "no scale 1..255"},
      {{"recv", "--scale", "256", "--table", "1207", "o.txt"}, "no scale 1..255"},
      {{"recv", "--table", "1207", "o.txt"}, "needs --scale N"},
      {{"recv", "--scale", "1", "--table", "1207"}, "needs an output file"},
      {{"recv", "--scales", "1", "--table", "1207", "o.txt"}, "does not belong to \"recv\""},
      {{"clock", "--scales", "1", "--table", "1238"}, "does not belong to \"clock\""},
      {{"delete", "--scales", "1", "--table", "1207", "--prebuilt"}, "does not belong"},
      {{"--scales", "1", "send"}, "must follow a command"},
      {{"delete", "--scales", "1", "--table", "1207", "--from"}, "--from needs a value"},
      {{"dialog", "--wobble"}, "unknown option --wobble"},
      {{"dialog", "--wobble=3"}, "unknown option --wobble=3"},
      {{"dialog", "--hidden=yes"}, "--hidden takes no value"},
      {{"dialog", "--lang", "de"}, "--lang takes en, ru or zh, not \"de\""},
      {{"dialog", "--app-dir="}, "--app-dir needs a folder"},
      {{"show"}, "needs a FRAMEFILE"},
      {{"check", "FILE"}, "\"check\" needs --table T"},
      {{"check", "-t", "1238", "FILE"}, "unknown table 1238 for \"check\""},
      {{"send", "-s", "1", "-t", "1207", "--show", "FILE"}, "--show does not belong to \"send\""},
      {{"show", "/no/such/frames.dat"}, "cannot read the frame file \"/no/such/frames.dat\""},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.exit_code, kExitUsage) << c.message;
    // The expected text is a fragment, so a case can name just the telling part of the message;
    // the full error is printed on a mismatch.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error << " / " << c.message;
  }
  // A data file it cannot read ends with the code of the library's
  // "data file is missing", and the message names the file and the reason.
  ParseResult missing = Parse({"send", "--scales", "1", "--table", "1207", "/no/such/file.txt"});
  EXPECT_FALSE(missing.ok);
  // Unlike an unreadable frame file for "show", this gives 13, the code ExitCodeFor gives for
  // VELTRAX_NO_FILE_OR_TABLE. A script therefore sees the same code whether the parser or the
  // library finds the file missing.
  EXPECT_EQ(missing.exit_code, 13);
  EXPECT_EQ(missing.error,
            "cannot read the data file \"/no/such/file.txt\": No such file or directory");
}

// A short option's value may be joined to it, and one "=" in between is dropped: "-s=12" gives 12.
// Only that first "=" separates, so "-C=/srv/a=b" gives "/srv/a=b". The command decides where -s
// goes: recv fills scale and leaves scales empty, while send fills scales and leaves scale at 0.
TEST_F(CommandLine, ShortOptionsTakeTheirValueJoinedOrBehindAnEqualsSign) {
  struct Case {
    std::vector<std::string> args;
    int scale;
    std::string scales;
    int table;
    std::string app_dir;
  } cases[] = {
      {{"recv", "-s1", "-t1207", "out.txt"}, 1, "", 1207, ""},
      {{"recv", "-s=12", "-t=1216", "out.txt"}, 12, "", 1216, ""},
      {{"send", "-s1,2", "-t", "1207", "FILE"}, 0, "1,2", 1207, ""},
      {{"send", "-s=3", "-t=1207", "-C/srv/shop", "FILE"}, 0, "3", 1207, "/srv/shop"},
      {{"send", "-s", "4", "-t1207", "-C=/srv/a=b", "FILE"}, 0, "4", 1207, "/srv/a=b"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    // The first option labels a failure; it differs from case to case, so it is enough to find the
    // one that broke.
    ASSERT_TRUE(r.ok) << c.args[1] << ": " << r.error;
    EXPECT_EQ(r.command.scale, c.scale) << c.args[1];
    EXPECT_EQ(r.command.scales, c.scales) << c.args[1];
    EXPECT_EQ(r.command.table, c.table) << c.args[1];
    EXPECT_EQ(r.command.app_dir, c.app_dir) << c.args[1];
  }
  // These messages are compared whole. A known short option is reported by its long name, which
  // for -s in a recv is --scale. "-qq" is read as -q with the joined value "q", not as -q given
  // twice, and an unknown option is quoted as typed.
  struct Refusal {
    std::vector<std::string> args;
    std::string error;
  } refusals[] = {
      {{"recv", "-sx", "-t", "1207", "out.txt"}, "--scale needs a whole number, not \"x\""},
      {{"send", "-qq", "-s", "1", "-t", "1207", "FILE"}, "--quiet takes no value"},
      {{"send", "-x1", "-s", "1", "-t", "1207", "FILE"}, "unknown option -x1"},
  };
  for (const Refusal& r : refusals) {
    ParseResult parsed = Parse(r.args);
    EXPECT_FALSE(parsed.ok) << r.error;
    EXPECT_EQ(parsed.error, r.error);
  }
}

// A lone "-" has to be taken as the file argument wherever it stands: right after the command, as
// in check and convert, or at the end, as in send. It is stored as it is, with no attempt to open
// a file of that name.
TEST_F(CommandLine, AMinusIsStandardInputForTheCommandsThatReadAFile) {
  for (std::vector<std::string> args : {std::vector<std::string>{"check", "-", "-t", "1207"},
                                        {"send", "-s", "1", "-t", "1207", "-"},
                                        {"convert", "-", "-t", "1207", "-o", "f.dat"}}) {
    ParseResult r = Parse(args);
    ASSERT_TRUE(r.ok) << args[0] << ": " << r.error;
    EXPECT_EQ(r.command.file, "-") << args[0];
  }
}

// Fixes the mapping from library results to process exit codes, which scripts rely on. The named
// results have distinct codes, while -6 and 7, which have no name in the table, share the general
// failure code 1.
TEST(ExitCodes, EveryResultHasItsOwnCodeApartFromTheUsageCode) {
  struct Case {
    int result;
    int exit_code;
  } cases[] = {{VELTRAX_OK, 0},
               {VELTRAX_FAILED, 11},
               {VELTRAX_BAD_FORMAT, 12},
               {VELTRAX_NO_FILE_OR_TABLE, 13},
               {VELTRAX_NO_CONVERTER_OR_RANGE, 14},
               {VELTRAX_NOTHING_CONVERTED, 15},
               {VELTRAX_STOPPED, 99},
               {-6, 1},
               {7, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeFor(c.result), c.exit_code) << c.result;
    // Keeping the usage code apart lets a caller tell a refused command line from a command that
    // ran and failed.
    EXPECT_NE(ExitCodeFor(c.result), kExitUsage);
  }
}

}  // namespace
}  // namespace veltrax::tool
