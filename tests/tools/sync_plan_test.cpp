// What a sync decides before any call (which scales get their difference,
// which a full send and why, and the calls that scales share), the state
// file's text, and the record digest.
#include "veltrax/sync_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veltrax/sync_digest.h"
#include "veltrax/sync_state.h"

namespace veltrax::tool {
namespace {

// A file of records numbered first..last, seven to a frame, digest "d<n>".
FileRecords File(uint32_t first, uint32_t last) {
  FileRecords file;
  file.per_frame = 7;
  for (uint32_t n = first; n <= last; ++n) {
    file.records[std::to_string(n)].digest = "d" + std::to_string(n);
    file.records[std::to_string(n)].number = n;
  }
  // The frame count is stored, so a test that adds or erases records has to call FramesFor again.
  // At seven to a frame, 70 records give 10.
  file.frames = FramesFor(file, file.records.size());
  return file;
}

// Copies each key with its digest, so a plan against the same file finds no difference. Tests then
// alter the copy to make one.
ScaleState Holding(int scale, const FileRecords& file) {
  ScaleState state;
  state.known = true;
  state.scale = scale;
  state.table = 1207;
  for (const auto& [key, record] : file.records) state.records[key] = record.digest;
  return state;
}

std::vector<std::string> Keys(std::initializer_list<int> numbers) {
  std::vector<std::string> keys;
  for (int n : numbers) keys.push_back(std::to_string(n));
  return keys;
}

TEST(SyncPlan, ScalesWithOneDifferenceShareItsCallsAndEachRunOfRemovedNumbersIsOneDelete) {
  const FileRecords old_file = File(1, 700);
  FileRecords file = old_file;
  for (int n : {10, 11, 12, 40, 300}) file.records.erase(std::to_string(n));
  file.records["5"].digest = "changed";
  file.records["900"].digest = "new";
  file.frames = FramesFor(file, file.records.size());
  ScaleState other = Holding(3, old_file);
  // One stale digest gives scale 3 a difference of its own, so it shares no call with scales 1 and
  // 2, although its deletes are the same as theirs.
  other.records["6"] = "stale";

  const SyncPlan plan = PlanSync(
      1207, file, {Holding(1, old_file), Holding(2, old_file), other, Holding(4, file)}, false);
  ASSERT_EQ(plan.scales.size(), 4u);
  EXPECT_EQ(plan.scales[0].action, ScaleAction::Difference);
  EXPECT_EQ(plan.scales[0].send, Keys({5, 900}));
  EXPECT_EQ(plan.scales[0].added, 1);
  EXPECT_EQ(plan.scales[0].changed, 1);
  EXPECT_EQ(plan.scales[0].remove, Keys({10, 11, 12, 300, 40}));
  // One frame sends records 5 and 900 together. A delete costs one frame for each number, so 10 to
  // 12 takes three, and 40 and 300 one each: six in all.
  EXPECT_EQ(plan.scales[0].frames, 1 + 3 + 1 + 1);
  EXPECT_EQ(plan.scales[2].send, Keys({5, 6, 900}));
  EXPECT_EQ(plan.scales[3].action, ScaleAction::UpToDate);
  EXPECT_EQ(plan.scales[3].frames, 0);

  struct Call {
    CallKind kind;
    std::vector<int> scales;
    uint32_t from, to;
    int frames;
  };
  // Calls come group by group, the send before the deletes. The deletes go by number, 40 before
  // 300, while the remove list above has 300 first because its keys are in text order.
  const std::vector<Call> want = {
      {CallKind::Send, {1, 2}, 0, 0, 1},
      {CallKind::DeleteRange, {1, 2}, 10, 12, 3},
      {CallKind::DeleteRange, {1, 2}, 40, 40, 1},
      {CallKind::DeleteRange, {1, 2}, 300, 300, 1},
      {CallKind::Send, {3}, 0, 0, 1},
      {CallKind::DeleteRange, {3}, 10, 12, 3},
      {CallKind::DeleteRange, {3}, 40, 40, 1},
      {CallKind::DeleteRange, {3}, 300, 300, 1},
  };
  ASSERT_EQ(plan.calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan.calls[i].kind, want[i].kind);
    EXPECT_EQ(plan.calls[i].scales, want[i].scales);
    EXPECT_EQ(plan.calls[i].frames, want[i].frames);
    if (want[i].kind == CallKind::DeleteRange) {
      EXPECT_EQ(plan.calls[i].from, want[i].from);
      EXPECT_EQ(plan.calls[i].to, want[i].to);
      EXPECT_EQ(plan.calls[i].keys.size(), size_t(want[i].to - want[i].from + 1));
    }
  }
  EXPECT_LT(plan.planned_ms, plan.full_ms);
}

TEST(SyncPlan, RemovedRunsAreNeverJoinedAcrossAGap) {
  // The file and the scale both lack 13 to 19: a delete of 10 to 22 would
  // cost one call less, but seven orders more than the removed records need.
  FileRecords file = File(1, 100);
  for (int n = 10; n <= 22; ++n) file.records.erase(std::to_string(n));
  for (int n = 60; n <= 62; ++n) file.records.erase(std::to_string(n));
  ScaleState state = Holding(1, File(1, 100));
  for (int n = 13; n <= 19; ++n) state.records.erase(std::to_string(n));
  const SyncPlan plan = PlanSync(1207, file, {state}, false);
  ASSERT_EQ(plan.calls.size(), 3u);
  EXPECT_EQ(plan.calls[0].from, 10u);
  EXPECT_EQ(plan.calls[0].to, 12u);
  EXPECT_EQ(plan.calls[0].frames, 3);
  EXPECT_EQ(plan.calls[1].from, 20u);
  EXPECT_EQ(plan.calls[1].to, 22u);
  EXPECT_EQ(plan.calls[1].keys, Keys({20, 21, 22}));
  EXPECT_EQ(plan.calls[2].from, 60u);
  EXPECT_EQ(plan.calls[2].keys.size(), 3u);
  EXPECT_EQ(plan.scales[0].delete_calls, 3);

  // A gap of one number the file still holds: 11 stays on the scale.
  EXPECT_EQ(DeleteRuns(Keys({10, 12, 13})).size(), 2u);
  EXPECT_EQ(DeleteRuns(Keys({10, 12, 13})).front().keys, Keys({10}));
  EXPECT_EQ((NumberRuns(Keys({14, 10, 12, 13}))),
            (std::vector<std::pair<uint32_t, uint32_t>>{{10, 10}, {12, 14}}));
}

TEST(SyncPlan, EachFullSendHasItsReasonAndClearsTheTableFirst) {
  const FileRecords file = File(1, 70);
  ScaleState unknown;
  unknown.scale = 1;
  unknown.why_unknown = "no sync has recorded what it holds";
  // Every other record removed: 35 deletes of one frame each cost more
  // than a full send of 10 frames.
  FileRecords scattered = file;
  for (uint32_t n = 1; n <= 70; n += 2) scattered.records.erase(std::to_string(n));
  // The 35 records left, at seven to a frame, are five frames. The check of the send call below
  // compares against this field.
  scattered.frames = FramesFor(scattered, scattered.records.size());
  // This file runs from 0, so the state built from it holds one record more than file does, and
  // record 0 is the whole difference.
  FileRecords without_zero = File(0, 70);
  ScaleState with_zero = Holding(1, without_zero);
  ScaleState keyed;
  keyed.known = true;
  keyed.scale = 1;
  keyed.records["0.1.1"] = "old";
  FileRecords texts;
  texts.records["0.1.1"].digest = "new";
  texts.frames = 1;

  struct Case {
    const char* what;
    int table;
    const FileRecords* file;
    ScaleState state;
    bool force;
    std::string reason;
  } cases[] = {
      {"unknown", 1207, &file, unknown, false,
       "what it holds is unknown: no sync has recorded what it holds"},
      {"--full", 1207, &file, Holding(1, file), true, "--full was given"},
      {"scattered", 1207, &scattered, Holding(1, file), false,
       "its difference (0 to send, 35 to delete) takes about"},
      {"record 0", 1207, &file, with_zero, false, "record 0 went from the file"},
      {"keyed", 1216, &texts, keyed, false,
       "table 1216 can only be cleared whole, and records of it changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncPlan plan = PlanSync(c.table, *c.file, {c.state}, c.force);
    ASSERT_EQ(plan.scales.size(), 1u);
    EXPECT_EQ(plan.scales[0].action, ScaleAction::Full);
    // Only the start is compared, since a reason may go on with figures, such as the estimated
    // time after "takes about".
    EXPECT_EQ(plan.scales[0].reason.compare(0, c.reason.size(), c.reason), 0)
        << plan.scales[0].reason;
    // A full send takes every record of the file, also those the scale already holds with the same
    // digest, because the clear before it empties the table.
    EXPECT_EQ(plan.scales[0].send.size(), c.file->records.size());
    ASSERT_EQ(plan.calls.size(), 2u);
    EXPECT_EQ(plan.calls[0].kind, CallKind::Clear);
    EXPECT_EQ(plan.calls[1].kind, CallKind::Send);
    EXPECT_EQ(plan.calls[1].frames, c.file->frames);
  }
}

TEST(SyncPlan, ManyDifferentGroupsBecomeOneFullSendWhenThatIsCheaper) {
  const FileRecords file = File(1, 70);
  std::vector<ScaleState> states;
  for (int k = 1; k <= 12; ++k) {
    ScaleState state = Holding(k, file);
    // Each scale lacks other records: twelve groups of two calls.
    state.records.erase(std::to_string(k));
    // The digits are joined as text, so scale 1 gets 5001 and scale 12 gets 50012: none is in the
    // file and no two scales share one. Each difference is one send and one delete, 24 calls in
    // all, against one clear and one send of 10 frames for all twelve.
    state.records["500" + std::to_string(k)] = "gone";
    states.push_back(state);
  }
  const SyncPlan plan = PlanSync(1207, file, states, false);
  for (const ScalePlan& scale : plan.scales) {
    EXPECT_EQ(scale.action, ScaleAction::Full);
    EXPECT_NE(scale.reason.find("12 groups of differences would take about"), std::string::npos)
        << scale.reason;
  }
  ASSERT_EQ(plan.calls.size(), 2u);
  EXPECT_EQ(plan.calls[0].scales.size(), 12u);
}

TEST(SyncState, TheTextReadsBackAndAnyCutOrChangedTextIsUnknown) {
  ScaleState state;
  state.known = true;
  state.scale = 7;
  state.table = 1207;
  state.address = "127.0.0.1";
  state.port = 47011;
  state.records["1001"] = RecordDigest("one");
  // This digest is written as a question mark, which the last replacement below relies on, and it
  // must read back like an ordinary one.
  state.records["1002"] = kUnknownDigest;
  const std::string text = StateText(state);
  const ScaleState read = ParseScaleState(text);
  ASSERT_TRUE(read.known) << read.why_unknown;
  EXPECT_EQ(read.records, state.records);
  EXPECT_EQ(read.address, "127.0.0.1");
  EXPECT_EQ(read.port, 47011);
  // A file cut anywhere, as a crash without the rename could leave it.
  for (size_t size = 0; size < text.size(); ++size) {
    // The loop stops one short of the full size, so even a text that lacks just its last character
    // is refused.
    EXPECT_FALSE(ParseScaleState(text.substr(0, size)).known) << size;
  }
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"records 2", "records 3"}, {"1001 ", "10x1 "}, {"\nend\n", "\n"}, {" ?", " !"}}) {
    std::string changed = text;
    // Each from text must occur in the state text: if find returned npos, replace would throw
    // std::out_of_range. A change to the format therefore means changing these pairs too.
    changed.replace(changed.find(from), from.size(), to);
    EXPECT_FALSE(ParseScaleState(changed).known) << from;
  }
}

// The digest keeps 32 hex digits, the first 16 of the hash's 32 bytes.
TEST(SyncDigest, IsTheStartOfSha256) {
  EXPECT_EQ(RecordDigest("abc"), "ba7816bf8f01cfea414140de5dae2223");
  EXPECT_EQ(RecordDigest(""), "e3b0c44298fc1c149afbf4c8996fb924");
  // 56 bytes: the length goes into a second block.
  EXPECT_EQ(RecordDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039");
}

}  // namespace
}  // namespace veltrax::tool
