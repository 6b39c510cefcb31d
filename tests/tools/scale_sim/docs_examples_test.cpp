// The examples of docs/cli.md and docs/host-files.md, run: every "$ veltrax"
// line of the command-line host's guide through the shell against simulated
// scales on 127.0.0.1, its printed lines and exit codes compared with the
// guide's; every host data line of the host-file guide checked, sent and
// received back, and every received line compared with what the library
// writes for the record the guide describes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/program_run.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

std::string ReadSource(const std::string& relative) {
  std::ifstream file(std::string(VELTRAX_SOURCE_DIR "/") + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Lines without their line ends (a CR before the LF included).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void ReplaceAll(std::string* text, const std::string& what, const std::string& with) {
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at)) {
    text->replace(at, what.size(), with);
    at += with.size();
  }
}

// A "$ command" of an indented block and the lines printed under it.
struct ShellExample {
  int line_no = 0;
  std::string command;
  std::vector<std::string> expected;
};

std::vector<ShellExample> ShellExamples(const std::string& markdown) {
  const std::string indent = "    ";
  std::vector<ShellExample> examples;
  bool open = false;
  int line_no = 0;
  for (const std::string& line : Lines(markdown)) {
    ++line_no;
    if (line.compare(0, indent.size() + 2, indent + "$ ") == 0) {
      examples.push_back({line_no, line.substr(indent.size() + 2), {}});
      open = true;
    } else if (open && line.compare(0, indent.size(), indent) == 0) {
      examples.back().expected.push_back(line.substr(indent.size()));
    } else {
      open = false;
    }
  }
  return examples;
}

// Whether a printed line is the guide's: the same, or, for a guide line
// that ends in "...", one that starts with what comes before.
// The parts of a line that change from run to run: a trace line's clock
// time and milliseconds, a connection's time.
std::string WithoutTimes(const std::string& line) {
  static const std::regex trace_time(R"(\b\d\d:\d\d:\d\d \+\d+ms\b)");
  static const std::regex connect_time(R"(in \d+ ms\b)");
  return std::regex_replace(std::regex_replace(line, trace_time, "HH:MM:SS +Nms"), connect_time,
                            "in N ms");
}

// The part of a row's progress line before its bar ("1     127.0.0.1  47011   "),
// or empty when the line shows no bar.
std::string BeforeProgressBar(const std::string& line) {
  const size_t bar = line.find(" [");
  if (bar == std::string::npos || bar + 2 >= line.size()) return {};
  const char first = line[bar + 2];
  return first == '#' || first == '-' ? line.substr(0, bar) : std::string();
}

bool Shows(const std::vector<std::string>& printed_lines, const std::string& expected_line) {
  const std::string ellipsis = "...";
  const std::string expected = WithoutTimes(expected_line);
  // How far a row had got when the view was drawn depends on the moment the
  // poll looked: a progress line is shown when the row's progress was drawn,
  // or, for a transfer short enough that the poll saw the row only before
  // and after it, when the row was drawn at all (its final line is one of
  // the guide's lines too, and is held to it exactly).
  const std::string progress_row = BeforeProgressBar(expected);
  for (const std::string& printed_line : printed_lines) {
    const std::string line = WithoutTimes(printed_line);
    if (line == expected) return true;
    if (!progress_row.empty() && line.compare(0, progress_row.size(), progress_row) == 0 &&
        line.size() > progress_row.size() && line[progress_row.size()] == ' ') {
      return true;
    }
    if (expected.size() > ellipsis.size() &&
        expected.compare(expected.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0 &&
        line.compare(0, expected.size() - ellipsis.size(), expected, 0,
                     expected.size() - ellipsis.size()) == 0) {
      return true;
    }
  }
  return false;
}

class DocsExamples : public ::testing::Test {
 protected:
  static constexpr int kGenerousMs = 120000;
  // Scales 1 to 3 for the guide's commands (7 with a port and no address,
  // 9 with neither), one scale numbered from 20 per table example.
  void SetUp() override {
    sim::SimConfig config;
    config.scale_ports.assign(kScales, 0);
    ASSERT_EQ(sim_.Start(config), 0);
    std::string ini = "[7]\r\nPORT=3001\r\n";
    for (int k = 1; k <= kScales; ++k) {
      ini += "[" + std::to_string(ScaleNo(k)) +
             "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(sim_.ScalePort(k)) + "\r\n";
    }
    dir_.Write("ScaleAddress.ini", ini);
  }
  static int ScaleNo(int k) { return k <= 3 ? k : 16 + k; }
  void TearDown() override { sim_.Stop(); }

  // A shell command line in the application folder, with the program on
  // the PATH and the locale of the guide's examples.
  ProgramOutcome Shell(const std::string& command) const {
    std::string program_dir = VELTRAX_CLI_PROGRAM;
    program_dir.erase(program_dir.rfind('/'));
    const char* path = std::getenv("PATH");
    ProgramRun how;
    // The guide's jobs take a second or two; a sanitizer build on a loaded
    // machine (the Wine tests run beside the suites) has been seen to need
    // far longer for one.
    how.timeout_ms = kGenerousMs;
    how.working_dir = dir_.Path();
    how.unset_env = {"VELTRAX_APP_DIR", "LC_ALL", "LC_MESSAGES"};
    how.env = {{"PATH", program_dir + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
               {"LANG", "zh_CN.UTF-8"}};
    return RunProgram("/bin/sh", {"-c", command}, how);
  }

  // What the program printed, with this run's folder and ports in the
  // guide's place.
  std::string AsInTheGuide(std::string text) const {
    ReplaceAll(&text, dir_.Path(), "/srv/shop/");
    for (int k = 1; k <= 3; ++k) {
      ReplaceAll(&text, std::to_string(sim_.ScalePort(k)), std::to_string(47010 + k));
    }
    ReplaceAll(&text, "veltrax " VELTRAX_EXPECTED_VERSION " (library " VELTRAX_EXPECTED_VERSION,
               "veltrax 0.1.0 (library 0.1.0");
    return text;
  }

  static constexpr int kScales = 16;
  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(DocsExamples, EveryCommandOfTheHostsGuidePrintsWhatTheGuideShows) {
  // The files the guide's commands name.
  dir_.Write("items.txt", ReadSource("examples/data/table_1207.utf16.txt"));
  dir_.Write("table_1216.utf16.txt", ReadSource("examples/data/table_1216.utf16.txt"));
  const std::string rest =
      ",0.00,0,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,0,,,0.00,0,0,0,0,0,Second\r\n";
  dir_.Write("broken.txt",
             "\xEF\xBB\xBF"
             "1001,A1,0,0,Apples,12.345" +
                 rest + "1002,x,y\r\n" +
                 "1003,C3,0,0,A very long name that does not fit its field," +
                 "99999999999,0.00,256,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,0,,0,"
                 "0,,,0.00,0,0,0,0,0,Second\r\n");

  const std::vector<ShellExample> examples = ShellExamples(ReadSource("docs/cli.md"));
  ASSERT_GT(examples.size(), 20u);
  int last_exit = -1;
  for (const ShellExample& e : examples) {
    const std::string where = "docs/cli.md:" + std::to_string(e.line_no) + ": $ " + e.command;
    if (e.command == "echo $?") {
      ASSERT_EQ(e.expected.size(), 1u) << where;
      EXPECT_EQ(std::to_string(last_exit), e.expected[0]) << where;
      continue;
    }
    const ProgramOutcome run = Shell(e.command);
    last_exit = run.exit_code;
    const std::vector<std::string> printed = Lines(AsInTheGuide(run.out + run.err));
    for (const std::string& line : e.expected) {
      if (line == "...") continue;
      EXPECT_TRUE(Shows(printed, line)) << where << "\nthe guide shows: " << line << "\nprinted:\n"
                                        << AsInTheGuide(run.out + run.err);
    }
  }
}

// The fenced blocks of each "## Table" section of the host-file guide, and
// of the received-only section, in order.
std::map<std::string, std::vector<std::vector<std::string>>> FencedBlocks(
    const std::string& markdown) {
  std::map<std::string, std::vector<std::vector<std::string>>> sections;
  std::string section;
  bool fenced = false;
  for (const std::string& line : Lines(markdown)) {
    if (line.compare(0, 3, "```") == 0) {
      fenced = !fenced;
      if (fenced) sections[section].emplace_back();
    } else if (fenced) {
      sections[section].back().push_back(line);
    } else if (line.compare(0, 9, "## Table ") == 0) {
      section = line.substr(9, 4);
    } else if (line.compare(0, 3, "## ") == 0) {
      section = line.substr(3);
    }
  }
  return sections;
}

TEST_F(DocsExamples, EveryHostLineIsSentUnchangedAndComesBackAsTheGuideShows) {
  const auto sections = FencedBlocks(ReadSource("docs/host-files.md"));
  int scale = 4;
  int checked = 0;
  for (const char* table : {"1207", "1208", "1209", "1214", "1216"}) {
    const auto found = sections.find(table);
    ASSERT_NE(found, sections.end()) << table;
    const auto& blocks = found->second;
    ASSERT_EQ(blocks.size(), 2u) << table << ": a host line block and a received line block";
    std::string host;
    for (const std::string& line : blocks[0]) host += line + "\r\n";
    dir_.Write("host.txt", host);
    const std::string t = std::string(" -t ") + table;
    const ProgramOutcome check = Shell("veltrax check host.txt" + t);
    EXPECT_EQ(check.exit_code, 0) << table << "\n" << check.out << check.err;
    const std::string s = " -s " + std::to_string(ScaleNo(scale++));
    ASSERT_EQ(Shell("veltrax send -q" + s + t + " host.txt").exit_code, 0) << table;
    const ProgramOutcome recv = Shell("veltrax recv -q" + s + t + " - 2>/dev/null");
    EXPECT_EQ(Lines(recv.out), blocks[1]) << table;
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

// A record of a received-only table as the guide's layout describes it,
// filled from the columns of the guide's line.
std::vector<uint8_t> RecordOf(int table, const std::vector<std::string>& c) {
  std::vector<uint8_t> r;
  auto u32 = [&r](size_t at, long long v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> 8 * i);
  };
  auto ansi = [&r](size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) r[at + i] = static_cast<uint8_t>(text[i]);
  };
  auto utf16 = [&r](size_t at, const std::string& ascii) {
    for (size_t i = 0; i < ascii.size(); ++i) r[at + 2 * i] = static_cast<uint8_t>(ascii[i]);
  };
  auto hundredths = [](const std::string& text) { return std::llround(std::stod(text) * 100); };
  switch (table) {
    case 1204:
      r.assign(52, 0);
      u32(0, std::stoll(c[0])), ansi(4, c[1]), utf16(10, c[2]);
      break;
    case 1215:
      r.assign(8, 0);
      u32(0, std::stoll(c[0])), u32(4, std::llround(std::stod(c[1]) * 10000));
      break;
    case 1217:
      r.assign(32, 0);
      u32(0, std::stoll(c[0])), u32(4, std::stoll(c[1])), utf16(8, c[2]);
      break;
    case 1218:
      r.assign(72, 0);
      u32(0, std::stoll(c[0])), u32(4, std::stoll(c[1])), u32(8, std::stoll(c[2]));
      u32(12, std::stoll(c[3])), r[16] = static_cast<uint8_t>(std::stoi(c[4]));
      u32(20, std::stoll(c[5])), utf16(24, c[6]);
      break;
    case 1231: {
      r.assign(260, 0);
      u32(0, std::stoll(c[0])), utf16(4, c[1]);
      const std::string folder = "/storage/emulated/0/ElectronicScale/";
      utf16(60, c[2] == "2"   ? folder + "PLUPics/" + c[3]
                : c[2] == "1" ? folder + "SysPLUPics/" + c[3]
                              : c[3]);
      break;
    }
    case 1992: {
      r.assign(140, 0);
      u32(68, std::stoll(c[0])), utf16(72, c[1]), ansi(0, c[2]);
      int y, mo, d, h, mi, s;
      std::sscanf(c[3].c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
      const int parts[6] = {y - 2000, mo, d, h, mi, s};
      for (int i = 0; i < 6; ++i) r[60 + i] = static_cast<uint8_t>(parts[i]);
      u32(128, hundredths(c[4])), u32(132, hundredths(c[5]));
      r[136] = static_cast<uint8_t>(std::stoi(c[6]));
      break;
    }
  }
  return r;
}

TEST_F(DocsExamples, EveryReceivedOnlyLineIsWhatTheLibraryWritesForItsRecord) {
  const auto sections = FencedBlocks(ReadSource("docs/host-files.md"));
  const auto found = sections.find("Received-only tables");
  ASSERT_NE(found, sections.end());
  ASSERT_EQ(found->second.size(), 1u);
  int scale = 10;
  for (const std::string& example : found->second[0]) {
    const int table = std::stoi(example.substr(0, 4));
    const std::string line = example.substr(6);
    std::vector<std::string> columns;
    std::stringstream split(line);
    for (std::string column; std::getline(split, column, ',');) columns.push_back(column);
    const std::vector<uint8_t> record = RecordOf(table, columns);
    ASSERT_FALSE(record.empty()) << example;
    sim_.ScaleTables(scale).Put(static_cast<uint16_t>(table), record);
    const ProgramOutcome recv = Shell("veltrax recv -q -s " + std::to_string(ScaleNo(scale++)) +
                                      " -t " + std::to_string(table) + " - 2>/dev/null");
    EXPECT_EQ(Lines(recv.out), std::vector<std::string>{line}) << example;
  }
  EXPECT_EQ(scale, 16);
}

}  // namespace
}  // namespace veltrax
