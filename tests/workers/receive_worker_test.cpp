// The receive worker against a scripted scale, in virtual time: record walks
// and bounds, short and stale records, table 1216's key groups, table 1992's
// names, table 1999's blocks, stop and reconnection.
#include "workers/receive_worker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "handoff/worker_state.h"
#include "records/table_catalog.h"
#include "support/temp_dir.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;

// "n<number>", or "n<number>+" when plu_name2_off is set.
std::u16string NumberLine(const uint8_t* record, size_t, const records::LineContext& context) {
  std::string text = "n" + std::to_string(GetU32Le(record)) + (context.plu_name2_off ? "+" : "");
  return std::u16string(text.begin(), text.end());
}

std::string FileOfLines(const std::vector<std::string>& lines) {
  std::u16string text;
  for (const std::string& l : lines) text += std::u16string(l.begin(), l.end()) + u"\r\n";
  return Utf16LeBytes(text, true);
}

// A scale holding numbered records that answers a request for n with the
// first record at or above n, and status 1 when there is none.
ScriptedScale::Handler NumberedTable(std::map<uint32_t, size_t> records) {
  return [records](const Bytes& frame, size_t) {
    auto it = records.lower_bound(RequestNumber(frame));
    if (it == records.end()) return std::vector<Bytes>{Reply(CommandOf(frame), 1)};
    return std::vector<Bytes>{Reply(CommandOf(frame), 0, NumberedRecord(it->first, it->second))};
  };
}

std::vector<uint32_t> RequestedNumbers(ScriptedScale& scale) {
  std::vector<uint32_t> numbers;
  for (const auto& r : scale.Frames()) numbers.push_back(RequestNumber(r.frame));
  return numbers;
}

class RecvWorker : public ::testing::Test {
 protected:
  ScaleJobFields Fields(int port, int32_t table, int32_t from = 0, int32_t to = 0) {
    ScaleJobFields fields = LanFields(port);
    fields.data_type = table;
    fields.from_no = from;
    fields.to_no = to;
    fields.dest_file_name = dir.File("out.txt");
    return fields;
  }
  // The job with the test's line writer in place of the table's own.
  WorkerState Run(const ScaleJobFields& fields, ReportLog& reports) {
    return world.Run([&] {
      return RunReceiveWorker(world.Env(), WorkerJob(fields), reports.Reporter(), writer);
    });
  }
  WorkerState Run(const ScaleJobFields& fields) { return Run(fields, log); }
  VirtualWorld world;
  TempDir dir;
  ReportLog log;
  records::LineWriter writer = NumberLine;
};

struct RangeCase {
  const char* name;
  int32_t from, to;
  std::vector<uint32_t> requests;
  std::vector<std::string> lines;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RecvRanges : public RecvWorker, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RecvRanges, AsksForTheNextNumberAfterEachRecord) {
  const RangeCase& c = GetParam();
  ScriptedScale scale(world, NumberedTable({{3, 480}, {8, 480}, {20, 480}}));

  EXPECT_EQ(Run(Fields(scale.Port(), kItems, c.from, c.to)), WorkerState::Done);

  EXPECT_EQ(RequestedNumbers(scale), c.requests);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines(c.lines));
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, int32_t(c.lines.size())}));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RecvRanges,
    ::testing::Values(RangeCase{"WholeTable", 0, 0, {0, 4, 9, 21}, {"n3", "n8", "n20"}},
                      RangeCase{"FiveToTen", 5, 10, {5, 9}, {"n8", "n20"}},
                      RangeCase{"EmptyRange", 10, 5, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecvWorker, RequestsAreReadRecordFramesOfTheTable) {
  ScriptedScale scale(world, NumberedTable({}));
  ScaleJobFields fields = Fields(scale.Port(), kItems);
  fields.plu_name2_off = 1;
  Run(fields);
  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].frame.size(), 21u);
  EXPECT_EQ(CommandOf(got[0].frame), kItems);
  EXPECT_EQ(OperationOf(got[0].frame), kOperationBase + OpReadRecord);
  EXPECT_TRUE(IsValidFrame(got[0].frame.data(), got[0].frame.size()));
  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::Done, 0, 0}}));
}

// A scale whose replies' CRCs held sixteen times in a row fills its
// checksums: from then on a reply whose bytes changed on the way (its CRC no
// longer holds) is no answer, the record is asked for again, and only the
// scale's own record reaches the file. Before that, a CRC that fails proves
// nothing: the protocol lets a scale leave it unfilled.
struct ChangedReplyCase {
  const char* name;
  uint32_t changed;  // the record whose first reply comes changed
  std::vector<uint32_t> requests;
  std::vector<std::string> lines;
};

void PrintTo(const ChangedReplyCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint32_t> Upto(uint32_t last) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = 1; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

std::vector<std::string> LinesUpto(uint32_t last) {
  std::vector<std::string> lines;
  for (uint32_t n : Upto(last)) lines.push_back("n" + std::to_string(n));
  return lines;
}

std::vector<uint32_t> Then(std::vector<uint32_t> numbers, std::vector<uint32_t> more) {
  numbers.insert(numbers.end(), more.begin(), more.end());
  return numbers;
}

class RecvChangedReply : public RecvWorker,
                         public ::testing::WithParamInterface<ChangedReplyCase> {};

TEST_P(RecvChangedReply, IsAskedAgainOnlyFromAScaleThatFillsItsChecksums) {
  const ChangedReplyCase& c = GetParam();
  std::map<uint32_t, int> asked;
  ScriptedScale scale(world, [&c, asked](const Bytes& frame, size_t) mutable {
    const uint32_t n = RequestNumber(frame);
    if (n > 20) return std::vector<Bytes>{Reply(kItems, 1)};
    Bytes reply = Reply(kItems, 0, NumberedRecord(n, 480));
    if (n == c.changed && asked[n]++ == 0) reply[1 + frame_layout::kPayload + 1] = 0x01;
    return std::vector<Bytes>{reply};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), kItems, 1, 0x7fffffff)), WorkerState::Done);

  EXPECT_EQ(RequestedNumbers(scale), c.requests);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines(c.lines));
}

INSTANTIATE_TEST_SUITE_P(
    Checksums, RecvChangedReply,
    ::testing::Values(
        // Record 18 comes after sixteen replies whose CRC held.
        ChangedReplyCase{"AfterSixteenHeld", 18, Then(Upto(18), {18, 19, 20, 21}), LinesUpto(20)},
        // Record 3 comes before: it is taken as it came (256 + 3).
        ChangedReplyCase{"BeforeSixteenHeld", 3, {1, 2, 3, 260}, {"n1", "n2", "n259"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply of a scale without checksums, cut short for good: its record is
// waited for within the attempt's time-out, and, never whole, it answers
// nothing. The next reply's bytes never complete it: the request is asked
// again on the same connection and its own answer is written.
TEST_F(RecvWorker, ReplyCutShortIsNeverCompletedByTheNextReply) {
  std::map<uint32_t, int> asked;
  ScriptedScale scale(world, [asked](const Bytes& frame, size_t) mutable {
    const uint32_t n = RequestNumber(frame);
    if (n > 3) return std::vector<Bytes>{Reply(kItems, 1)};
    Bytes reply = Reply(kItems, 0, NumberedRecord(n, 480));
    reply[reply.size() - 2] = reply[reply.size() - 1] = 0;  // no checksum filled
    if (n == 2 && asked[n]++ == 0) reply.resize(20);
    return std::vector<Bytes>{reply};
  });
  writer = [](const uint8_t* record, size_t, const records::LineContext&) {
    const std::string text =
        "n" + std::to_string(GetU32Le(record)) + ":" + std::to_string(GetU32Le(record + 4));
    return std::u16string(text.begin(), text.end());
  };

  EXPECT_EQ(Run(Fields(scale.Port(), kItems, 1, 0x7fffffff)), WorkerState::Done);

  EXPECT_EQ(RequestedNumbers(scale), (std::vector<uint32_t>{1, 2, 2, 3, 4}));
  EXPECT_EQ(scale.Connections(), 1);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n1:0", "n2:0", "n3:0"}));
}

TEST_F(RecvWorker, ShortRecordFailsAndKeepsTheLinesBefore) {
  ScriptedScale scale(world, NumberedTable({{3, 480}, {8, 200}, {20, 480}}));
  ScaleJobFields fields = Fields(scale.Port(), kItems);
  fields.plu_name2_off = 1;

  EXPECT_EQ(Run(fields), WorkerState::TransferFailed);

  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n3+"}));
  EXPECT_EQ(log.All().back(), (Report{WorkerState::TransferFailed, 0, 1}));
}

// A reply that names 480-byte records but holds none brings no record to
// write: the worker fails rather than write a line of bytes that never came.
TEST_F(RecvWorker, ReplyWithoutRecordBytesFails) {
  ScriptedScale scale(world, [](const Bytes&, size_t) {
    Bytes empty = Reply(kItems, 0);
    PutU16Le(empty.data() + 6, 480);  // RecordSize; RecordCount stays 0
    return std::vector<Bytes>{empty};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::TransferFailed);

  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({}));
}

// A stale record answers nothing: whatever else the scale still sends is
// drained for a second of quiet, and the request goes again. A stale record
// may be a copy of an earlier answer, so the answer it came during stays
// owed; none comes, so the next request goes on a new connection, where
// nothing late can reach it. It costs that drain, one request and a short
// wait; no later request pays for it.
TEST_F(RecvWorker, StaleRecordIsDrainedAndTheRequestSentAgain) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    uint32_t asked = RequestNumber(frame);
    if (asked == 9 && index == 1)
      return std::vector<Bytes>{Reply(kItems, 0, NumberedRecord(7, 480))};
    if (asked > 20) return std::vector<Bytes>{Reply(kItems, 1)};
    return std::vector<Bytes>{Reply(kItems, 0, NumberedRecord(asked < 9 ? 8 : 20, 480))};
  });
  const uint64_t start = world.Now();

  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::Done);

  EXPECT_GE(world.Now() - start, 900u) << "a second of quiet before asking again";
  EXPECT_LT(world.Now() - start, 1500u) << "and no more";
  EXPECT_EQ(RequestedNumbers(scale), (std::vector<uint32_t>{0, 9, 9, 21}));
  EXPECT_EQ(scale.Connections(), 2);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n8", "n20"}));
}

// A scale that answers only with a stale record: the answers are valid, yet
// they no longer restore the reconnect budget, so the row fails after the
// budget's rounds instead of asking for ever.
TEST_F(RecvWorker, StaleForEverRunsTheBudgetOut) {
  ScriptedScale scale(world, [](const Bytes&, size_t index) {
    return std::vector<Bytes>{Reply(kItems, 0, NumberedRecord(index == 0 ? 8 : 7, 480))};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::TransferFailed);

  EXPECT_EQ(scale.Connections(), 11) << "the first connection and ten reconnections";
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n8"}));
}

// Stop is seen while the worker drains a stale answer, not only every fifth
// record.
TEST_F(RecvWorker, StopIsSeenWithinAboutASecondWhileWaiting) {
  ScriptedScale scale(world, [](const Bytes&, size_t index) {
    return std::vector<Bytes>{Reply(kItems, 0, NumberedRecord(index == 0 ? 8 : 7, 480))};
  });
  bool pressed = false;
  log.answer = [&pressed](const Report&) { return pressed ? 0 : 1; };
  world.After(500, [&pressed] { pressed = true; });
  const uint64_t start = world.Now();

  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::UserStopped);

  EXPECT_LT(world.Now() - start, 2500u);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n8"}));
}

TEST_F(RecvWorker, TableWithoutWriterWalksOnWritingNothing) {
  writer = nullptr;
  ScriptedScale scale(world, NumberedTable({{1, 72}, {2, 72}}));

  EXPECT_EQ(Run(Fields(scale.Port(), 1218)), WorkerState::Done);

  EXPECT_EQ(RequestedNumbers(scale), (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({}));
}

// Keys (first, second, third) of table 1216; the scale has groups (0,1) and
// (0,2) full, nothing at (0,3,1), and ends the table at (0,4,1).
TEST_F(RecvWorker, Table1216SkipsToTheNextGroupOnStatusFour) {
  writer = [](const uint8_t* r, size_t, const records::LineContext&) {
    std::string t = std::to_string(GetU32Le(r)) + "," + std::to_string(GetU32Le(r + 4)) + "," +
                    std::to_string(GetU32Le(r + 8));
    return std::u16string(t.begin(), t.end());
  };
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    uint32_t second = RequestNumber(frame, 4);
    if (second <= 2) {
      Bytes record(112, 0);
      std::copy(frame.begin() + 15, frame.begin() + 27, record.begin());
      return std::vector<Bytes>{Reply(1216, 0, record)};
    }
    return std::vector<Bytes>{Reply(1216, second == 3 ? 4 : 1)};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), 1216)), WorkerState::Done);

  std::vector<std::string> expected_keys;
  for (int second = 1; second <= 2; ++second) {
    for (int third = 1; third <= 11; ++third) {
      expected_keys.push_back("0," + std::to_string(second) + "," + std::to_string(third));
    }
  }
  std::vector<std::string> requested;
  for (const auto& r : scale.Frames()) {
    EXPECT_EQ(r.frame.size(), 29u);
    requested.push_back(std::to_string(RequestNumber(r.frame)) + "," +
                        std::to_string(RequestNumber(r.frame, 4)) + "," +
                        std::to_string(RequestNumber(r.frame, 8)));
  }
  std::vector<std::string> all = expected_keys;
  all.push_back("0,3,1");
  all.push_back("0,4,1");
  EXPECT_EQ(requested, all);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines(expected_keys));
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, 22}));
}

// Table 1992 replies carry no number that would show one as late. The scale
// answers the first request only when it is asked again, and then twice in
// one segment: the late answer and the answer to the second copy, the same
// record. It is written once. The second, behind the first in one receive,
// counts for nothing (a copy would look the same), so an answer is still
// owed: after one bounded wait the next request goes on a new connection,
// where nothing late can reach it.
TEST_F(RecvWorker, LateNamedAnswerIsNotTakenForTheNextRequest) {
  writer = [](const uint8_t* r, size_t, const records::LineContext&) {
    return std::u16string(r, r + 5);
  };
  auto named = [](const std::string& name) {
    Bytes record(140, 0);
    std::copy(name.begin(), name.end(), record.begin());
    return record;
  };
  ScriptedScale scale(world, [&named](const Bytes& frame, size_t index) {
    const std::string asked(frame.begin() + 15, frame.begin() + 20);
    if (index == 0) return std::vector<Bytes>{};
    if (index == 1)
      return std::vector<Bytes>{Reply(1992, 0, named("alpha")), Reply(1992, 0, named("alpha"))};
    if (asked == std::string("alpha")) return std::vector<Bytes>{Reply(1992, 0, named("bravo"))};
    return std::vector<Bytes>{Reply(1992, 1)};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), 1992)), WorkerState::Done);

  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"alpha", "bravo"}));
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, 2}));
  EXPECT_EQ(scale.Frames().size(), 4u) << "the first request twice, then bravo, then the end";
  EXPECT_EQ(scale.Connections(), 2);
}

// Table 1992 records carry no number, but a scale answers a request after a
// name never with that name's own record: such a record is a copy of the
// answer before, come in a segment of its own after the next request went
// out. It is drained behind and the request asked again, once; the same
// record again after the drain is the scale's own answer, and the walk
// would only be asked after it again.
struct NamedCopyCase {
  const char* name;
  // What the scale sends to each request after "alpha", a segment each.
  std::vector<std::vector<std::string>> after_alpha;
  WorkerState state;
  std::vector<std::string> asked;
  std::vector<std::string> lines;
};

void PrintTo(const NamedCopyCase& c, std::ostream* os) { *os << c.name; }

class RecvNamedCopy : public RecvWorker, public ::testing::WithParamInterface<NamedCopyCase> {};

TEST_P(RecvNamedCopy, IsTakenForTheAnswerBeforeOnce) {
  const NamedCopyCase& c = GetParam();
  writer = [](const uint8_t* r, size_t, const records::LineContext&) {
    return std::u16string(r, r + 5);
  };
  auto named = [](const std::string& name) {
    Bytes record(140, 0);
    std::copy(name.begin(), name.end(), record.begin());
    return Reply(1992, 0, record);
  };
  auto asked_after = [](const Bytes& frame) {
    std::string name(frame.begin() + 15, frame.begin() + 45);
    return name.substr(0, name.find('\0'));
  };
  size_t alpha_asks = 0;
  ScriptedScale scale(world, [&](const Bytes& frame, size_t) {
    const std::string asked = asked_after(frame);
    if (asked.empty()) return std::vector<Bytes>{named("alpha")};
    if (asked != "alpha" || alpha_asks >= c.after_alpha.size())
      return std::vector<Bytes>{Reply(1992, 1)};
    std::vector<Bytes> sent;
    for (const std::string& name : c.after_alpha[alpha_asks]) sent.push_back(named(name));
    ++alpha_asks;
    return sent;
  });
  scale.SendApart(20);
  const uint64_t start = world.Now();

  EXPECT_EQ(Run(Fields(scale.Port(), 1992)), c.state);

  std::vector<std::string> asked;
  for (const auto& r : scale.Frames()) asked.push_back(asked_after(r.frame));
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines(c.lines));
  EXPECT_GE(world.Now() - start, 1000u) << "a second of quiet behind the copy";
  EXPECT_LT(world.Now() - start, 1500u) << "and no more";
  EXPECT_EQ(scale.Connections(), 1);
}

const NamedCopyCase kNamedCopies[] = {
    {"CopyThenTheAnswer",
     {{"alpha", "bravo"}, {"bravo"}},
     WorkerState::Done,
     {"", "alpha", "alpha", "bravo"},
     {"alpha", "bravo"}},
    {"TheSameRecordAfterTheDrain",
     {{"alpha"}, {"alpha"}},
     WorkerState::TransferFailed,
     {"", "alpha", "alpha"},
     {"alpha"}},
};

INSTANTIATE_TEST_SUITE_P(Named, RecvNamedCopy, ::testing::ValuesIn(kNamedCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// Table 1992 is asked for by the name of the record before: first empty, then
// the first 30 bytes of the last record, trimmed.
TEST_F(RecvWorker, Table1992AsksByTheLastName) {
  writer = [](const uint8_t* r, size_t, const records::LineContext&) {
    return std::u16string(r, r + 5);
  };
  const std::vector<std::string> stored = {"  alpha  ", std::string(40, 'b')};
  ScriptedScale scale(world, [stored](const Bytes& frame, size_t index) {
    if (index >= stored.size()) return std::vector<Bytes>{Reply(1992, 1)};
    Bytes record(140, 0);
    std::copy(stored[index].begin(), stored[index].end(), record.begin());
    return std::vector<Bytes>{Reply(CommandOf(frame), 0, record)};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), 1992)), WorkerState::Done);

  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> asked;
  for (const auto& r : got) {
    EXPECT_EQ(r.frame.size(), 157u);
    EXPECT_EQ(OperationOf(r.frame), kOperationBase + OpReadNamed);
    asked.push_back(std::string(r.frame.begin() + 15, r.frame.begin() + 15 + 140));
  }
  auto padded = [](std::string s) {
    s.resize(140, '\0');
    return s;
  };
  EXPECT_EQ(asked,
            (std::vector<std::string>{padded(""), padded("alpha"), padded(std::string(30, 'b'))}));
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"  alp", "bbbbb"}));
}

Bytes Block(uint32_t number) {
  Bytes record(4 + 1024, static_cast<uint8_t>('A' + number));
  PutU32Le(record.data(), number);
  return record;
}

struct BlockCase {
  const char* name;
  int32_t from, to;
  size_t blocks_written;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class RecvBlocks : public RecvWorker, public ::testing::WithParamInterface<BlockCase> {};

// The file holds the raw blocks, no byte-order mark; blocks are kept whether
// the walk ends on the end-of-table reply or on the upper bound.
TEST_P(RecvBlocks, WritesTheBlocksReceived) {
  const BlockCase& c = GetParam();
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    uint32_t asked = RequestNumber(frame);
    if (asked > 2) return std::vector<Bytes>{Reply(1999, 1)};
    return std::vector<Bytes>{Reply(1999, 0, Block(asked))};
  });

  EXPECT_EQ(Run(Fields(scale.Port(), 1999, c.from, c.to)), WorkerState::Done);

  std::string expected;
  for (uint32_t b = 0; b < c.blocks_written; ++b) expected += std::string(1024, char('A' + b));
  EXPECT_EQ(dir.Read("out.txt"), expected);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, int32_t(c.blocks_written)}));
  EXPECT_EQ(OperationOf(scale.Frames()[0].frame), kOperationBase + OpReadBlock);
}

INSTANTIATE_TEST_SUITE_P(Blocks, RecvBlocks,
                         ::testing::Values(BlockCase{"EndOfTable", 0, 0, 3},
                                           BlockCase{"UpperBound", 0, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each block lies at its number x 1024 in the file: a range that starts
// above block 0, or a table with a gap, keeps every block received, the
// blocks never received zero, rather than losing the last ones.
TEST_F(RecvWorker, BlocksOfARangeOrBehindAGapKeepTheirPlaces) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    const uint32_t asked = RequestNumber(frame);
    if (asked > 4) return std::vector<Bytes>{Reply(1999, 1)};
    return std::vector<Bytes>{Reply(1999, 0, Block(asked == 1 ? 2 : asked))};  // no block 1
  });

  EXPECT_EQ(Run(Fields(scale.Port(), 1999, 0, 0)), WorkerState::Done);
  const std::string zeros(1024, '\0');
  EXPECT_EQ(dir.Read("out.txt"), std::string(1024, 'A') + zeros + std::string(1024, 'C') +
                                     std::string(1024, 'D') + std::string(1024, 'E'));
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, 4}));

  EXPECT_EQ(Run(Fields(scale.Port(), 1999, 3, 4)), WorkerState::Done);
  EXPECT_EQ(dir.Read("out.txt"),
            zeros + zeros + zeros + std::string(1024, 'D') + std::string(1024, 'E'));
}

TEST_F(RecvWorker, StopIsSeenAtTheNextFifthRecord) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    return std::vector<Bytes>{Reply(kItems, 0, NumberedRecord(RequestNumber(frame), 480))};
  });
  log.answer = [](const Report& r) { return r.count >= 12 ? 0 : 1; };

  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::UserStopped);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::Transferring, 0, 5},
                                            {WorkerState::Transferring, 0, 10},
                                            {WorkerState::Transferring, 0, 15},
                                            {WorkerState::UserStopped, 0, 15}}));
  std::vector<std::string> lines;
  for (int i = 0; i < 15; ++i) lines.push_back("n" + std::to_string(i));
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines(lines));
  EXPECT_EQ(scale.Frames().size(), 15u);
}

// Replies without ReplyMark are no replies: after five of them the LAN worker
// reconnects with the same request. No valid reply ever leaves the starting
// budget of 5 reconnections.
TEST_F(RecvWorker, LanReconnectsWithTheSameRequestUntilTheBudgetIsGone) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    Bytes answer =
        RequestNumber(frame) == 0 ? Reply(kItems, 0, NumberedRecord(0, 480)) : Reply(kItems, 1);
    if (index < 5) answer.erase(answer.begin());
    return std::vector<Bytes>{answer};
  });
  EXPECT_EQ(Run(Fields(scale.Port(), kItems)), WorkerState::Done);
  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[4].connection, 1);
  EXPECT_EQ(got[5].connection, 2);
  EXPECT_EQ(RequestNumber(got[5].frame), 0u);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({"n0"}));

  ScriptedScale broken(world, [](const Bytes& frame, size_t) {
    Bytes answer = Reply(CommandOf(frame), 0, NumberedRecord(0, 480));
    answer.erase(answer.begin());
    return std::vector<Bytes>{answer};
  });
  ReportLog failed;
  EXPECT_EQ(Run(Fields(broken.Port(), kItems), failed), WorkerState::TransferFailed);
  EXPECT_EQ(broken.Connections(), 6);
  EXPECT_EQ(broken.Frames().size(), 30u);
  EXPECT_EQ(dir.Read("out.txt"), FileOfLines({}));
}

TEST_F(RecvWorker, UncreatableFileFailsBeforeAnyConnection) {
  ScriptedScale scale(world, NumberedTable({}));
  ScaleJobFields fields = Fields(scale.Port(), kItems);
  fields.dest_file_name = dir.File("no-such-folder/out.txt");

  EXPECT_EQ(Run(fields), WorkerState::FileOpenError);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::FileOpenError, 0, 0}}));
  EXPECT_EQ(scale.Connections(), 0);
}

}  // namespace
}  // namespace veltrax::testing
