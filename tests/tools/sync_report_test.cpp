// What a sync says of each scale once its calls are over: "up to date"
// always with what it rests on (what the scale acknowledged, a receive of
// this run, or the state earlier syncs recorded, which nothing checked),
// in the text and in --json, and the summary line's count of scales that
// rest on recorded state.
#include "veltrax/sync_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrax::tool {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

ScalePlan PlanOf(int scale, ScaleAction action) {
  ScalePlan plan;
  plan.scale = scale;
  plan.action = action;
  if (action == ScaleAction::Full) {
    plan.reason = "--full was given";
    plan.send = {"1", "2", "3"};
    plan.frames = 2;
  } else if (action == ScaleAction::Difference) {
    plan.send = {"2"};
    plan.changed = 1;
    plan.frames = 1;
  }
  return plan;
}

struct Scale {
  ScaleAction action;
  bool received;  // its state was rebuilt from a --verify receive of this run
  bool failed;
};

struct Printed {
  std::string out;
  int exit_code = -1;
};

Printed Report(const std::vector<Scale>& scales, bool verify, bool dry_run, bool json) {
  Command command;
  command.table = 1207;
  command.app_dir = "/nowhere/";
  command.verify = verify;
  command.dry_run = dry_run;
  command.json = json;
  std::vector<SyncTarget> targets;
  std::vector<ScaleState> states;
  SyncPlan plan;
  SyncOutcome outcome;
  for (size_t i = 0; i < scales.size(); ++i) {
    const int n = int(i) + 1;
    targets.push_back({n, "127.0.0.1", 5000 + n});
    ScaleState state;
    state.scale = n;
    state.known = scales[i].action != ScaleAction::Full || scales[i].received;
    state.received = scales[i].received;
    states.push_back(state);
    plan.scales.push_back(PlanOf(n, scales[i].action));
    if (scales[i].failed) {
      outcome.failed.insert(n);
      outcome.why_failed[n] = "the send call ended with -1";
    }
  }
  Printed printed;
  SyncIo io;
  io.out = [&](const std::string& text) { printed.out += text; };
  io.err = [&](const std::string& text) { printed.out += text; };
  printed.exit_code = ReportSync(command, targets, states, plan, outcome, io);
  return printed;
}

TEST(SyncReport, EachUpToDateSaysWhatItRestsOn) {
  const std::string head = "scale 1  127.0.0.1:5001  ";
  const std::string full = "full send (--full was given): cleared, then sent 3 records, 2 frames";
  const std::string difference = "sent 1 (0 new, 1 changed), deleted 0, 1 frames";
  struct Case {
    const char* name;
    Scale scale;
    bool verify, dry_run;
    std::string line;   // the scale's text line
    std::string basis;  // its JSON basis
    std::string summary;
  } cases[] = {
      {"a full send rests on what the scale acknowledged",
       {ScaleAction::Full, false, false},
       false,
       false,
       full + "; up to date (sent and acknowledged)",
       "[\"sent\"]",
       "1 of 1 scales up to date\n"},
      {"a full send after a --verify whose receive failed is not verified",
       {ScaleAction::Full, false, false},
       true,
       false,
       full + "; up to date (sent and acknowledged)",
       "[\"sent\"]",
       "1 of 1 scales up to date\n"},
      {"a full send after a receive rests on the send alone: the table was cleared",
       {ScaleAction::Full, true, false},
       true,
       false,
       full + "; up to date (sent and acknowledged)",
       "[\"sent\"]",
       "1 of 1 scales up to date\n"},
      {"a difference rests on the recorded state for what it did not send",
       {ScaleAction::Difference, false, false},
       false,
       false,
       difference + "; up to date (sent and acknowledged; the rest recorded, not checked)",
       "[\"sent\",\"recorded\"]",
       "1 of 1 scales up to date, 1 of them by recorded state (not checked)\n"},
      {"a difference after a receive rests on the receive for the rest",
       {ScaleAction::Difference, true, false},
       true,
       false,
       difference + "; up to date (sent and acknowledged; the rest verified by a receive)",
       "[\"sent\",\"verified\"]",
       "1 of 1 scales up to date\n"},
      {"nothing sent and nothing received: the recorded state alone",
       {ScaleAction::UpToDate, false, false},
       false,
       false,
       "holds the file already by its recorded state; nothing sent; up to date (recorded, not "
       "checked)",
       "[\"recorded\"]",
       "1 of 1 scales up to date, 1 of them by recorded state (not checked)\n"},
      {"nothing sent after a receive that found the file",
       {ScaleAction::UpToDate, true, false},
       true,
       false,
       "holds the file already by its receive; nothing sent; up to date (verified by a receive)",
       "[\"verified\"]",
       "1 of 1 scales up to date\n"},
      {"a scale that failed claims nothing",
       {ScaleAction::Difference, false, true},
       false,
       false,
       difference + "; NOT up to date: the send call ended with -1; the next sync sends what it "
                    "may lack",
       "[]",
       "0 of 1 scales up to date\n"},
      {"a dry run claims nothing, but says where it learned what the scale holds",
       {ScaleAction::UpToDate, false, false},
       false,
       true,
       "holds the file already by its recorded state; nothing sent; dry run, nothing sent",
       "[]",
       "0 calls planned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed text = Report({c.scale}, c.verify, c.dry_run, false);
    EXPECT_TRUE(Has(text.out, head + c.line + "\n")) << text.out;
    EXPECT_TRUE(Has(text.out, "veltrax: sync of table 1207: " + c.summary)) << text.out;
    const Printed json = Report({c.scale}, c.verify, c.dry_run, true);
    EXPECT_TRUE(Has(json.out, "\"basis\":" + c.basis + ",\"detail\":")) << json.out;
    EXPECT_EQ(json.exit_code, text.exit_code);
    EXPECT_EQ(text.exit_code, c.scale.failed ? 11 : 0);
  }
}

TEST(SyncReport, TheSummaryCountsTheScalesThatRestOnRecordedState) {
  const Printed text = Report({{ScaleAction::Full, false, false},
                               {ScaleAction::Difference, false, false},
                               {ScaleAction::UpToDate, false, false},
                               {ScaleAction::Difference, false, true}},
                              false, false, false);
  EXPECT_TRUE(Has(text.out,
                  "veltrax: sync of table 1207: 3 of 4 scales up to date, 2 of them by recorded "
                  "state (not checked)\n"))
      << text.out;
  const Printed verified = Report(
      {{ScaleAction::Full, true, false}, {ScaleAction::UpToDate, true, false}}, true, false, false);
  EXPECT_TRUE(Has(verified.out, "veltrax: sync of table 1207: 2 of 2 scales up to date\n"))
      << verified.out;
}

}  // namespace
}  // namespace veltrax::tool
