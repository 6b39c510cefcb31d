// What a sync writes into a scale's state around a call: only a scale
// that acknowledged the call holds what it sent or lost what it deleted;
// for every other the call's records stay unknown, and a clear that did
// not end leaves the whole state unknown.
#include "veltrax/sync_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace veltrax::tool {
namespace {

FileRecords FileOf(const std::map<std::string, std::string>& digests) {
  FileRecords file;
  for (const auto& [key, digest] : digests) file.records[key].digest = digest;
  return file;
}

ScaleState Known(const std::map<std::string, std::string>& records) {
  ScaleState state;
  state.known = true;
  state.records = records;
  return state;
}

TEST(SyncRecord, OnlyAnAcknowledgedCallChangesWhatTheStateSaysTheScaleHolds) {
  const FileRecords file = FileOf({{"1", "a1"}, {"2", "b2"}, {"3", "c3"}});
  SyncCall send{CallKind::Send, {1, 2}, {"2", "3"}, 0, 0, 1};
  SyncCall remove{CallKind::DeleteRange, {1, 2}, {"7", "8"}, 7, 8, 2};
  SyncCall clear{CallKind::Clear, {1, 2}, {}, 0, 0, 1};
  const std::map<std::string, std::string> held = {
      {"1", "a1"}, {"2", "old"}, {"7", "g7"}, {"8", "h8"}};
  const std::string u = kUnknownDigest;
  struct Case {
    const char* name;
    const SyncCall& call;
    bool done;
    bool known_after;
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {"send acknowledged",
       send,
       true,
       true,
       {{"1", "a1"}, {"2", "b2"}, {"3", "c3"}, {"7", "g7"}, {"8", "h8"}}},
      {"send failed",
       send,
       false,
       true,
       {{"1", "a1"}, {"2", u}, {"3", u}, {"7", "g7"}, {"8", "h8"}}},
      {"delete acknowledged", remove, true, true, {{"1", "a1"}, {"2", "old"}}},
      {"delete failed", remove, false, true, {{"1", "a1"}, {"2", "old"}, {"7", u}, {"8", u}}},
      {"clear acknowledged", clear, true, true, {}},
      {"clear failed", clear, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scale 1 ends as the case says, scale 2 of the same call Done: a row's
    // outcome never reaches another scale's state.
    ScaleState one = Known(held), two = Known(held);
    const std::map<int, ScaleState*> states = {{1, &one}, {2, &two}};
    MarkPending(c.call, c.call.scales, states);
    RecordCall(c.call, file, c.done ? std::set<int>{1, 2} : std::set<int>{2}, c.call.scales,
               states);
    EXPECT_EQ(one.known, c.known_after);
    EXPECT_EQ(one.records, c.after);
    EXPECT_TRUE(two.known);
  }
}

TEST(SyncRecord, AFullSendWhoseSendFailedLeavesEveryRecordUnknownOnAClearedTable) {
  const FileRecords file = FileOf({{"1", "a1"}, {"2", "b2"}});
  const SyncCall clear{CallKind::Clear, {4}, {}, 0, 0, 1};
  const SyncCall send{CallKind::Send, {4}, {"1", "2"}, 0, 0, 1};
  ScaleState state = Known({{"9", "z9"}});
  const std::map<int, ScaleState*> states = {{4, &state}};
  MarkPending(clear, clear.scales, states);
  MarkPending(send, send.scales, states);
  EXPECT_FALSE(state.known);  // what a sync killed now leaves on disk
  RecordCall(clear, file, {4}, clear.scales, states);
  RecordCall(send, file, {}, send.scales, states);
  EXPECT_TRUE(state.known);
  const std::map<std::string, std::string> want = {{"1", kUnknownDigest}, {"2", kUnknownDigest}};
  EXPECT_EQ(state.records, want);
}

}  // namespace
}  // namespace veltrax::tool
