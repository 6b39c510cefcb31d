// `veltrax sync` and `veltrax diff` run as a user runs them, against
// simulated scales on 127.0.0.1: after a sync each scale holds exactly the
// file's records (compared with a scale that was cleared and sent the file
// whole), a failing scale is caught up by the next sync, --verify mends what
// changed behind the state's back, a changed address gets a full send, the
// state file stays whole through kills, and two syncs never interleave.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/system_env.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/child_process.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/program_run.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/temp_dir.h"
#include "veltrax/sync_lock.h"
#include "veltrax/sync_state.h"

namespace veltrax {
namespace {

using testing::ProgramOutcome;
using testing::ProgramRun;
using testing::RunProgram;

constexpr int kItems = 1207;

class VeltraxSync : public ::testing::Test {
 protected:
  // scales synced scales, and one more (the last) as the reference.
  void Start(int scales, const std::string& extra = "") {
    synced_ = scales;
    testing::StartScalesWithAddresses(sim_, dir_, scales + 1, {}, extra);
  }
  void TearDown() override { sim_.Stop(); }

  ProgramOutcome Run(std::vector<std::string> args) const {
    ProgramRun how;
    how.working_dir = dir_.Path();
    how.unset_env = {"VELTRAX_APP_DIR"};
    args.push_back("--lang=en");
    return RunProgram(VELTRAX_CLI_PROGRAM, args, how);
  }
  ProgramOutcome Sync(const std::string& file, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"sync", file, "-t", "1207", "-s", SyncedList(), "--json"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  std::string SyncedList() const {
    std::string list;
    for (int k = 1; k <= synced_; ++k) list += (k > 1 ? "," : "") + std::to_string(k);
    return list;
  }
  int Reference() const { return synced_ + 1; }

  // The reference scale cleared and sent file whole, as a full send leaves
  // a scale.
  void SendReference(const std::string& file, int table = kItems) {
    const std::string ref = std::to_string(Reference());
    ASSERT_EQ(Run({"delete", "-q", "-s", ref, "-t", std::to_string(table)}).exit_code, 0);
    const ProgramOutcome sent = Run({"send", "-q", "-s", ref, "-t", std::to_string(table), file});
    ASSERT_EQ(sent.exit_code, 0) << sent.out << sent.err;
  }

  // Every synced scale holds what the reference holds after file.
  void ExpectEveryScaleHolds(const std::string& file, int table = kItems) {
    SendReference(file, table);
    const auto& want = sim_.ScaleTables(Reference());
    ASSERT_GT(table == 1216 ? want.Keyed().size() : want.Records(uint16_t(table)).size(), 0u);
    for (int k = 1; k <= synced_; ++k) {
      if (table == 1216) {
        EXPECT_EQ(sim_.ScaleTables(k).Keyed(), want.Keyed()) << "scale " << k;
      } else {
        EXPECT_EQ(
            Differing(sim_.ScaleTables(k).Records(uint16_t(table)), want.Records(uint16_t(table))),
            "")
            << "scale " << k;
      }
    }
  }

  // The numbers whose records differ, or that one side lacks.
  static std::string Differing(const std::map<uint32_t, sim::Bytes>& got,
                               const std::map<uint32_t, sim::Bytes>& want) {
    std::string text;
    for (const auto& [n, bytes] : got) {
      const auto w = want.find(n);
      if (w == want.end()) text += " extra " + std::to_string(n);
      if (w != want.end() && w->second != bytes) text += " differs " + std::to_string(n);
    }
    for (const auto& entry : want) {
      if (got.count(entry.first) == 0) text += " lacks " + std::to_string(entry.first);
    }
    return text;
  }

  uint64_t FramesOf(int k) const { return sim_.Scale(k).GetCounters().frames; }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
  int synced_ = 0;
};

std::string ReadExample(const std::string& name) {
  std::ifstream file(VELTRAX_SOURCE_DIR "/examples/data/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Item lines whose empty fields hold a date: a send fills an empty
// date-time with the time of the conversion, so such a record differs at
// every sync.
std::string Items(int first, int count) {
  std::string text = testing::ItemLines(first, count);
  for (size_t at; (at = text.find(",,")) != std::string::npos;) {
    text.replace(at, 2, ",2036-06-01 00:00:00,");
  }
  return text;
}

// 200 items; then 2 changed, 1 new, a run of 3 and one more removed.
std::string Before() { return Items(1, 200); }
std::string After() {
  std::string text = Items(1, 9) + Items(14, 36) + Items(51, 150) + Items(900, 1);
  for (const char* item : {",Item 20,", ",Item 120,"}) {
    const size_t at = text.find(item);
    text.replace(at, std::string(item).size(), std::string(item) + "x");
  }
  return text;
}

TEST_F(VeltraxSync, EveryScaleEndsWithExactlyTheFileAndOnlyTheDifferenceIsSent) {
  Start(3);
  dir_.Write("before.txt", Before());
  dir_.Write("after.txt", After());
  // Scale 2 holds a record that no file has: the first sync's full send
  // clears it away.
  dir_.Write("stray.txt", Items(5000, 1));
  ASSERT_EQ(Run({"send", "-q", "-s", "2", "-t", "1207", "stray.txt"}).exit_code, 0);

  ProgramOutcome first = Sync("before.txt");
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_TRUE(Has(first.out,
                  "\"action\":\"full\",\"reason\":\"what it holds is unknown: no sync "
                  "has recorded what it holds\""))
      << first.out;
  EXPECT_TRUE(Has(first.out, "\"up_to_date\":true,\"basis\":[\"sent\"],")) << first.out;
  ExpectEveryScaleHolds("before.txt");

  const uint64_t frames_before = FramesOf(1);
  ProgramOutcome second = Sync("after.txt");
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  // 3 records to send make one frame of seven; 5 removed: one frame each.
  EXPECT_TRUE(Has(second.out,
                  "\"action\":\"difference\",\"reason\":\"\",\"sent\":3,\"new\":1,"
                  "\"changed\":2,\"deleted\":5,\"frames\":6,\"up_to_date\":true,"
                  "\"basis\":[\"sent\",\"recorded\"],"))
      << second.out;
  EXPECT_EQ(FramesOf(1) - frames_before, 6u);
  ExpectEveryScaleHolds("after.txt");

  // Nothing differs now: nothing is sent.
  const uint64_t frames_after = FramesOf(1);
  ProgramOutcome third = Sync("after.txt");
  EXPECT_EQ(third.exit_code, 0) << third.out;
  EXPECT_TRUE(Has(third.out, "\"action\":\"up to date\"")) << third.out;
  EXPECT_TRUE(
      Has(third.out, "\"basis\":[\"recorded\"],\"detail\":\"up to date (recorded, not checked)\""))
      << third.out;
  EXPECT_EQ(FramesOf(1), frames_after);

  // --dry-run says what it would do and sends nothing; --full sends all.
  ProgramOutcome dry = Sync("before.txt", {"--dry-run"});
  EXPECT_EQ(dry.exit_code, 0);
  EXPECT_TRUE(Has(dry.out, "\"calls\":[]")) << dry.out;
  EXPECT_EQ(FramesOf(1), frames_after);
  ProgramOutcome full = Sync("before.txt", {"--full"});
  EXPECT_EQ(full.exit_code, 0) << full.out;
  EXPECT_TRUE(Has(full.out, "\"reason\":\"--full was given\"")) << full.out;
  ExpectEveryScaleHolds("before.txt");
}

TEST_F(VeltraxSync, AScaleThatFailedIsCaughtUpByTheNextSync) {
  Start(2);
  dir_.Write("before.txt", Before());
  dir_.Write("after.txt", After());
  ASSERT_EQ(Sync("before.txt").exit_code, 0);

  sim::Faults rejecting;
  rejecting.reject = 1;
  sim_.Scale(2).SetFaults(rejecting);
  ProgramOutcome failed = Sync("after.txt");
  EXPECT_EQ(failed.exit_code, 11) << failed.out << failed.err;
  EXPECT_TRUE(Has(failed.out, "\"scale\":1,")) << failed.out;
  EXPECT_TRUE(Has(failed.out,
                  "\"up_to_date\":false,\"basis\":[],\"detail\":\"NOT up to date: the send call "
                  "ended with -1"))
      << failed.out;
  // Say the scale took the changed records before its row failed; the file
  // then goes back to what it was. The next sync must send them again,
  // though the file equals what the scale was last known to hold.
  SendReference("after.txt");
  for (uint32_t n : {20u, 120u, 900u}) {
    sim_.ScaleTables(2).Put(kItems, *sim_.ScaleTables(Reference()).Record(kItems, n));
  }
  sim_.Scale(2).SetFaults(sim::Faults());
  ProgramOutcome again = Sync("before.txt");
  EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
  ExpectEveryScaleHolds("before.txt");
  ProgramOutcome after = Sync("after.txt");
  EXPECT_EQ(after.exit_code, 0) << after.out << after.err;
  ExpectEveryScaleHolds("after.txt");
}

TEST_F(VeltraxSync, VerifyFindsAndMendsARecordChangedBehindTheState) {
  Start(1);
  dir_.Write("items.txt", Before());
  ASSERT_EQ(Sync("items.txt").exit_code, 0);
  // Another host changes item 7 on the scale.
  std::string other = Items(7, 1);
  other.replace(other.find(",1.50,"), 6, ",9.99,");
  dir_.Write("other.txt", other);
  ASSERT_EQ(Run({"send", "-q", "-s", "1", "-t", "1207", "other.txt"}).exit_code, 0);

  ProgramOutcome trusted = Run({"diff", "items.txt", "-t", "1207", "-s", "1"});
  EXPECT_EQ(trusted.exit_code, 0) << trusted.out << trusted.err;
  EXPECT_TRUE(Has(trusted.out, "no difference")) << trusted.out;
  ProgramOutcome verified = Run({"diff", "items.txt", "-t", "1207", "-s", "1", "--verify"});
  EXPECT_EQ(verified.exit_code, 1) << verified.out << verified.err;
  EXPECT_TRUE(Has(verified.out, "changed (1): 7\n")) << verified.out;

  ProgramOutcome mended = Sync("items.txt", {"--verify"});
  EXPECT_EQ(mended.exit_code, 0) << mended.out << mended.err;
  EXPECT_TRUE(Has(mended.out, "\"sent\":1,\"new\":0,\"changed\":1,\"deleted\":0")) << mended.out;
  EXPECT_TRUE(Has(mended.out, "\"basis\":[\"sent\",\"verified\"],")) << mended.out;
  ExpectEveryScaleHolds("items.txt");
}

TEST_F(VeltraxSync, EachLineSaysWhatItsUpToDateRestsOn) {
  Start(2);
  dir_.Write("items.txt", Before());
  auto sync = [this](std::vector<std::string> more) {
    std::vector<std::string> args = {"sync", "items.txt", "-t", "1207", "-s", "1,2"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  };
  auto line = [this](int k, const std::string& rest) {
    return "scale " + std::to_string(k) + "  127.0.0.1:" + std::to_string(sim_.ScalePort(k)) +
           "  " + rest + "\n";
  };
  const std::string full =
      "full send (what it holds is unknown: no sync has recorded what it holds): cleared, then "
      "sent 200 records, 30 frames; up to date (sent and acknowledged)";
  const std::string summary = "veltrax: sync of table 1207: 2 of 2 scales up to date";

  const ProgramOutcome sent = sync({});
  ASSERT_EQ(sent.exit_code, 0) << sent.out << sent.err;
  EXPECT_TRUE(Has(sent.out, line(1, full) + line(2, full) + summary + "\n")) << sent.out;

  // Nothing sent: the claim is the recorded state's alone, and so says the
  // summary too, also with -q.
  const std::string recorded =
      "holds the file already by its recorded state; nothing sent; up to date (recorded, not "
      "checked)";
  const ProgramOutcome trusted = sync({});
  EXPECT_EQ(trusted.exit_code, 0) << trusted.out << trusted.err;
  EXPECT_TRUE(Has(trusted.out, line(1, recorded) + line(2, recorded) + summary +
                                   ", 2 of them by recorded state (not checked)\n"))
      << trusted.out;
  EXPECT_EQ(sync({"-q"}).out, summary + ", 2 of them by recorded state (not checked)\n");

  // Another host changes item 7 on scale 1: --verify finds it, and both
  // claims rest on its receives.
  std::string other = Items(7, 1);
  other.replace(other.find(",1.50,"), 6, ",9.99,");
  dir_.Write("other.txt", other);
  ASSERT_EQ(Run({"send", "-q", "-s", "1", "-t", "1207", "other.txt"}).exit_code, 0);
  const ProgramOutcome verified = sync({"--verify"});
  EXPECT_EQ(verified.exit_code, 0) << verified.out << verified.err;
  EXPECT_TRUE(
      Has(verified.out, line(1,
                             "sent 1 (0 new, 1 changed), deleted 0, 1 frames; up to date (sent and "
                             "acknowledged; the rest verified by a receive)") +
                            line(2,
                                 "holds the file already by its receive; nothing sent; up to date "
                                 "(verified by a receive)") +
                            summary + "\n"))
      << verified.out;
  ExpectEveryScaleHolds("items.txt");
}

TEST_F(VeltraxSync, AScaleWhoseAddressChangedGetsAFullSend) {
  Start(1);
  dir_.Write("items.txt", Before());
  ASSERT_EQ(Sync("items.txt").exit_code, 0);
  // Scale 1 is now the scale at the reference's port, which holds other
  // records.
  dir_.Write("stray.txt", Items(5000, 2));
  ASSERT_EQ(Run({"send", "-q", "-s", "2", "-t", "1207", "stray.txt"}).exit_code, 0);
  const std::string old_port = std::to_string(sim_.ScalePort(1));
  const std::string new_port = std::to_string(sim_.ScalePort(2));
  dir_.Write("ScaleAddress.ini", "[1]\r\nIP=127.0.0.1\r\nPORT=" + new_port + "\r\n");
  ProgramOutcome moved = Sync("items.txt");
  EXPECT_EQ(moved.exit_code, 0) << moved.out << moved.err;
  EXPECT_TRUE(Has(moved.out,
                  "\"action\":\"full\",\"reason\":\"what it holds is unknown: its "
                  "address changed from 127.0.0.1:" +
                      old_port + " to 127.0.0.1:" + new_port + "\""))
      << moved.out;
  EXPECT_EQ(sim_.ScaleTables(2).Records(kItems).size(), 200u);
  EXPECT_FALSE(sim_.ScaleTables(2).Record(kItems, 5000).has_value());
}

TEST_F(VeltraxSync, TableKeyedTextsAreClearedAndSentWholeWhenAnythingChanged) {
  Start(1);
  const std::string lines = "0,1,1,0,AB,Hello\r\n0,1,2,1,CD,World\r\n1,2,1,2,EF,Shop\r\n";
  dir_.Write("texts.txt", lines);
  std::string changed = lines;
  changed.replace(changed.find("World"), 5, "Earth");
  dir_.Write("changed.txt", changed);
  auto sync = [this](const std::string& file) {
    return Run({"sync", file, "-t", "1216", "-s", "1", "--json"});
  };
  ASSERT_EQ(sync("texts.txt").exit_code, 0);
  ProgramOutcome same = sync("texts.txt");
  EXPECT_TRUE(Has(same.out, "\"action\":\"up to date\"")) << same.out;
  ProgramOutcome whole = sync("changed.txt");
  EXPECT_EQ(whole.exit_code, 0) << whole.out << whole.err;
  EXPECT_TRUE(Has(whole.out,
                  "\"reason\":\"table 1216 can only be cleared whole, and records of "
                  "it changed\",\"sent\":3"))
      << whole.out;
  ExpectEveryScaleHolds("changed.txt", 1216);
}

TEST_F(VeltraxSync, TheOtherNumberedTablesGoLineByLineInTheirFilesEncoding) {
  Start(1);
  for (const char* table : {"1208", "1209", "1214"}) {
    SCOPED_TRACE(table);
    // The shipped UTF-16 example, then without its first line, then whole
    // again: a delete, then a host file of that one line (1209's holds a
    // comma in its text).
    const std::string whole = ReadExample(std::string("table_") + table + ".utf16.txt");
    const size_t first_end = whole.find(std::string("\n\0", 2)) + 2;
    dir_.Write("whole.txt", whole);
    dir_.Write("part.txt", "\xFF\xFE" + whole.substr(first_end));
    auto sync = [&](const std::string& file) {
      return Run({"sync", file, "-t", table, "-s", "1", "--json"});
    };
    ASSERT_EQ(sync("whole.txt").exit_code, 0);
    const ProgramOutcome removed = sync("part.txt");
    EXPECT_TRUE(Has(removed.out,
                    "\"action\":\"difference\",\"reason\":\"\",\"sent\":0,\"new\":0,"
                    "\"changed\":0,\"deleted\":1"))
        << removed.out;
    ExpectEveryScaleHolds("part.txt", std::stoi(table));
    const ProgramOutcome added = sync("whole.txt");
    EXPECT_TRUE(Has(added.out, "\"sent\":1,\"new\":1,\"changed\":0,\"deleted\":0")) << added.out;
    ExpectEveryScaleHolds("whole.txt", std::stoi(table));
  }
}

TEST_F(VeltraxSync, TheStateFileIsWholeAfterAKillAtAnyMoment) {
  Start(2);
  dir_.Write("a.txt", Items(1, 400));
  dir_.Write("b.txt", After() + Items(2000, 300));
  std::mt19937 random(2212);
  for (int kill = 0; kill < 16; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    testing::ChildProcess child;
    ASSERT_TRUE(child.Start(VELTRAX_CLI_PROGRAM,
                            {"sync", "-C", dir_.Path(), dir_.File(kill % 2 ? "a.txt" : "b.txt"),
                             "-t", "1207", "-s", "1,2", "-q", "--hidden"}));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 700)(random)));
    child.Signal(9);
    (void)child.Wait(10000);
    for (int k = 1; k <= 2; ++k) {
      const std::string name = "sync-state/scale" + std::to_string(k) + "_1207.state";
      if (!dir_.Exists(name)) continue;
      const tool::ScaleState state = tool::ParseScaleState(dir_.Read(name));
      EXPECT_TRUE(state.known) << state.why_unknown;
    }
  }
  // The killed syncs left no lock behind, and the next sync ends exact.
  ProgramOutcome last = Sync("b.txt");
  EXPECT_EQ(last.exit_code, 0) << last.out << last.err;
  ExpectEveryScaleHolds("b.txt");
}

TEST_F(VeltraxSync, ASecondSyncOnTheFolderIsRefusedWhileOneRuns) {
  Start(1);
  dir_.Write("items.txt", Before());
  {
    tool::SyncLock held;
    bool busy = false;
    ASSERT_TRUE(platform::CreateFolder(platform::SystemEnv().AnsiToUtf16(dir_.File("sync-state"))));
    ASSERT_TRUE(held.TryAcquire(platform::SystemEnv(), dir_.File("sync-state/lock"), &busy))
        << busy;
    ProgramOutcome second = Sync("items.txt");
    EXPECT_EQ(second.exit_code, 16) << second.out << second.err;
    EXPECT_TRUE(Has(second.err, "another sync is running on the application folder")) << second.err;
    EXPECT_EQ(sim_.ScaleTables(1).Count(kItems), 0u);
  }
  EXPECT_EQ(Sync("items.txt").exit_code, 0);
}

TEST_F(VeltraxSync, SettingsItCannotServeAndBadArgumentsAreRefused) {
  Start(1, "[FixScaleList]\r\nForceSendToFixScaleList=1\r\nScaleNoList=1\r\n");
  dir_.Write("items.txt", Before());
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"sync", "items.txt", "-t", "1207", "-s", "1"}, 2, "ForceSendToFixScaleList=1"},
      {{"sync", "items.txt", "-t", "1999", "-s", "1"}, 2, "unknown table 1999 for \"sync\""},
      {{"sync", "none.txt", "-t", "1207"}, 13, "cannot read the data file \"none.txt\""},
      {{"sync", "-", "-t", "1207"}, 2, "give a file, not -"},
      {{"diff", "items.txt", "-t", "1207"}, 2, "\"diff\" needs --scale N"},
      {{"sync", "items.txt", "-t", "1207", "--show"}, 2, "does not belong to \"sync\""},
  };
  for (const Case& c : cases) {
    ProgramOutcome run = Run(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[1] << run.out << run.err;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
  }
  dir_.Write("config.ini", "");
  std::string book = dir_.Read("ScaleAddress.ini");
  book.replace(book.find("ForceSendToFixScaleList=1"), 25, "ForceSendToFixScaleList=0");
  dir_.Write("ScaleAddress.ini", book + "[Scale]\r\nLANMode=0\r\n");
  ProgramOutcome wan = Run({"sync", "items.txt", "-t", "1207", "-s", "1"});
  EXPECT_EQ(wan.exit_code, 2);
  EXPECT_TRUE(Has(wan.err, "sync serves scales on the LAN only")) << wan.err;
  EXPECT_EQ(sim_.ScaleTables(1).Count(kItems), 0u);
}

}  // namespace
}  // namespace veltrax
