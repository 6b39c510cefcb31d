// The fault matrix: every worker kind against every fault of the simulated
// scale, end to end through the calls beneath the exported functions. Each
// case states the row's final state (also its RESULT), the count its text
// shows, the call's result, and what the scale's table or the received file
// holds, checked byte for byte: nothing reported done that was lost, nothing
// stored or written twice. The cases and their checks, written once for the
// run in virtual time and the few cases run against scale-sim.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exports/transfer_call.h"
#include "platform/env_wrapper.h"
#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/sim_tables.h"

namespace veltrax::testing::fault_matrix {

enum class Kind { Send, SendOrDelete, Receive, Delete };

// What a receive row asks for.
enum class Ask {
  Numbered,       // table 1204, records 3, 8, 20, whole table
  Named,          // table 1992, three names, whole table
  KeysToBillion,  // table 1216 with ToNo 1000000000
  KeysNegative,   // table 1216 with ToNo -1
  Blocks,         // table 1999, three blocks
};

// Where a receive writes.
enum class Dest { File, DevFull };

// The final state is exactly `state`, or (a scale that answers beyond the
// time-out) either Done with everything or TransferFailed with a prefix.
enum class Outcome { Exactly, DoneOrFailedPrefix };

constexpr int kNoCount = -1;  // the row's final text shows no count

struct MatrixCase {
  const char* name;
  Kind kind;
  const char* fault;  // scale-sim's fault texts joined by ","; "" for none
  int32_t state;
  int call;
  int count;  // the count in the final text, or kNoCount
  // Units that reached the scale or the file: frames stored (send), frames
  // of deletes applied (send-or-delete), delete orders applied (delete),
  // lines written (receive).
  int kept;
  // A fragment the row's reason must hold when it fails (its cause, as the
  // worker saw it); a row that ends done has no reason.
  const char* reason;
  Outcome outcome = Outcome::Exactly;
  Ask ask = Ask::Numbered;
  Dest dest = Dest::File;
  // The Env gives no memory for the store of a table 1999 receive.
  bool starve_block_store = false;
};

inline void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

// A host with no memory to spare: every buffer asked of it is refused.
class StarvedEnv : public platform::EnvWrapper {
 public:
  explicit StarvedEnv(platform::Env& target) : EnvWrapper(target) {}
  std::unique_ptr<uint8_t[]> AllocateZeroed(size_t) override { return nullptr; }
};

constexpr int kReferenceScale = 1;
constexpr int kFaultyScale = 2;
constexpr uint16_t kPrebuiltTable = 1210;
constexpr int kFrames = 3;
constexpr int kPerFrame = 5;
constexpr uint32_t kSeededForDelete = 20;  // send-or-delete: records 1..20 on the scale
constexpr uint32_t kDeleteUpTo = 6;        // delete: 1..6 of records 1..8

// A prebuilt frame file: kFrames frames of kPerFrame records numbered from 1,
// writes of 10-byte records or delete orders of their numbers.
inline std::string PrebuiltFile(bool deletes) {
  std::string file;
  uint32_t n = 1;
  for (int f = 0; f < kFrames; ++f) {
    std::array<uint8_t, kFrameBlockSize> block{};
    const uint16_t size = deletes ? 4 : 10;
    BuildFrameHeader(block.data(), kPrebuiltTable, size, deletes ? OpDelete : OpWrite, kPerFrame);
    for (int r = 0; r < kPerFrame; ++r) {
      uint8_t* record = block.data() + frame_layout::kPayload + r * size;
      PutU32Le(record, n);
      if (!deletes) record[4] = static_cast<uint8_t>(0xA0 + n++);
      if (deletes) ++n;
    }
    SealFrame(block.data());
    file.append(reinterpret_cast<const char*>(block.data()), block.size());
  }
  return file;
}

inline sim::Bytes SentRecord(uint32_t n) {
  sim::Bytes record(10, 0);
  PutU32Le(record.data(), n);
  record[4] = static_cast<uint8_t>(0xA0 + n);
  return record;
}

inline sim::Bytes Numbered(size_t size, uint32_t n, uint8_t fill) {
  sim::Bytes record(size, fill);
  PutU32Le(record.data(), n);
  return record;
}

inline sim::Bytes Named(const std::string& name) {
  sim::Bytes record(140, 0);
  std::copy(name.begin(), name.end(), record.begin());
  record[60] = 0x5A;
  return record;
}

inline sim::Bytes Keyed(uint32_t a, uint32_t b, uint32_t c) {
  sim::Bytes record(112, 0);
  PutU32Le(record.data(), a);
  PutU32Le(record.data() + 4, b);
  PutU32Le(record.data() + 8, c);
  record[40] = '7';
  return record;
}

inline void Seed(sim::Tables& t, const MatrixCase& c) {
  switch (c.kind) {
    case Kind::Send:
      return;
    case Kind::SendOrDelete:
      for (uint32_t n = 1; n <= kSeededForDelete; ++n) t.Put(kPrebuiltTable, SentRecord(n));
      return;
    case Kind::Delete:
      for (uint32_t n = 1; n <= 8; ++n) t.Put(1204, Numbered(52, n, 0x11));
      return;
    case Kind::Receive:
      break;
  }
  switch (c.ask) {
    case Ask::Numbered:
      for (uint32_t n : {3u, 8u, 20u}) t.Put(1204, Numbered(52, n, static_cast<uint8_t>(n)));
      return;
    case Ask::Named:
      for (const char* name : {"apple", "pear", "plum"}) t.Put(1992, Named(name));
      return;
    case Ask::KeysToBillion:
    case Ask::KeysNegative:
      // The walk reaches its last key, (1,7,11), through the whole group.
      t.Put(1216, Keyed(0, 1, 1));
      for (uint32_t third = 1; third <= 11; ++third) t.Put(1216, Keyed(1, 7, third));
      return;
    case Ask::Blocks:
      for (uint32_t n = 0; n < 3; ++n) {
        sim::Bytes block(4 + 1024, static_cast<uint8_t>(0x30 + n));
        PutU32Le(block.data(), n);
        t.Put(1999, block);
      }
      return;
  }
}

inline int32_t TableOf(Ask ask) {
  switch (ask) {
    case Ask::Numbered:
      return 1204;
    case Ask::Named:
      return 1992;
    case Ask::KeysToBillion:
    case Ask::KeysNegative:
      return 1216;
    case Ask::Blocks:
      return 1999;
  }
  return 0;
}

inline int32_t ToNoOf(Ask ask) {
  if (ask == Ask::KeysToBillion) return 1000000000;
  if (ask == Ask::KeysNegative) return -1;
  return 0;
}

// The scale's table after `kept` units reached it.
inline std::map<uint32_t, sim::Bytes> ExpectedTable(Kind kind, int kept) {
  std::map<uint32_t, sim::Bytes> table;
  switch (kind) {
    case Kind::Send:
      for (uint32_t n = 1; n <= static_cast<uint32_t>(kept * kPerFrame); ++n) {
        table[n] = SentRecord(n);
      }
      break;
    case Kind::SendOrDelete:
      for (uint32_t n = kept * kPerFrame + 1; n <= kSeededForDelete; ++n) table[n] = SentRecord(n);
      break;
    case Kind::Delete:
      for (uint32_t n = kept + 1; n <= 8; ++n) table[n] = Numbered(52, n, 0x11);
      break;
    case Kind::Receive:
      break;
  }
  return table;
}

inline int AllUnits(Kind kind) {
  switch (kind) {
    case Kind::Send:
    case Kind::SendOrDelete:
      return kFrames;
    case Kind::Delete:
      return static_cast<int>(kDeleteUpTo);
    case Kind::Receive:
      return 3;
  }
  return 0;
}

// The start of the row's final text; counts and seconds follow in some.
inline std::u16string ExpectedText(Kind kind, int32_t state, int count) {
  const std::u16string n = platform::Utf8ToUtf16(std::to_string(count));
  switch (state) {
    case 0:
      switch (kind) {
        case Kind::Send:
          return u"下发成功, " + n + u" 条(";
        case Kind::SendOrDelete:
          return u"删除成功, " + n + u" 条(";
        case Kind::Receive:
          return u"回收成功!(" + n + u" 条,";
        case Kind::Delete:
          return u"删除成功!(";
      }
      break;
    case 3:
      return u"文件打开异常";
    case 4:
      return u"连接异常";
    case 5:
      return kind == Kind::Send ? u"下发失败" : kind == Kind::Receive ? u"回收失败" : u"删除失败";
  }
  return u"<unexpected state>";
}

// The lines of a received text file, each with its CR LF, behind the mark.
inline std::vector<std::string> LinesOf(const std::string& file) {
  std::vector<std::string> lines;
  size_t at = 2;
  while (at < file.size()) {
    size_t end = at;
    while (end + 3 < file.size() && !(file[end] == '\r' && file[end + 1] == 0 &&
                                      file[end + 2] == '\n' && file[end + 3] == 0))
      end += 2;
    end = std::min(end + 4, file.size());
    lines.push_back(file.substr(at, end - at));
    at = end;
  }
  return lines;
}

inline std::string FirstLines(const std::string& reference, int count) {
  std::string file = reference.substr(0, 2);
  const std::vector<std::string> lines = LinesOf(reference);
  for (int i = 0; i < count && i < static_cast<int>(lines.size()); ++i) file += lines[i];
  return file;
}

// The call beneath the exported function, on env, to the faulty scale.
inline int Call(platform::Env& env, const MatrixCase& c, int scale, const std::string& frames,
                const std::string& dest) {
  const std::string list = std::to_string(scale);
  switch (c.kind) {
    case Kind::Send:
      return SendCall(env, list.c_str(), kPrebuiltTable, frames.c_str(), 1, 0, false);
    case Kind::SendOrDelete:
      return SendCall(env, list.c_str(), kPrebuiltTable, frames.c_str(), 1, 1, true);
    case Kind::Delete:
      return DeleteCall(env, list.c_str(), 1204, 1, kDeleteUpTo);
    case Kind::Receive:
      return RecvCall(env, scale, TableOf(c.ask), 0, ToNoOf(c.ask), dest.c_str());
  }
  return -100;
}

// The table a send or delete case changes on the scale.
inline uint16_t TableHeld(const MatrixCase& c) {
  return c.kind == Kind::Delete ? 1204 : kPrebuiltTable;
}

// Whether a receive's reference file holds the whole seeded table.
inline ::testing::AssertionResult ReferenceIsWhole(const MatrixCase& c,
                                                   const std::string& reference) {
  if (c.ask == Ask::Blocks) return ::testing::AssertionSuccess();
  const bool keys = c.ask == Ask::KeysToBillion || c.ask == Ask::KeysNegative;
  const size_t lines = LinesOf(reference).size();
  if (lines == (keys ? 12u : 3u)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the reference holds " << lines << " lines";
}

// Status texts end in the seconds the job took; tests compare what precedes them.
inline ::testing::AssertionResult TextStartsWith(const std::u16string& text,
                                                 const std::u16string& prefix) {
  if (text.compare(0, prefix.size(), prefix) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << platform::Utf16ToUtf8(text) << "\" does not start with \""
         << platform::Utf16ToUtf8(prefix) << "\"";
}

// How a case's call ended, as the host and the scale see it.
struct Seen {
  int call = 0;
  std::string result;                   // RESULT of the faulty scale
  std::u16string text;                  // the row's status text
  std::u16string reason;                // the row's reason
  std::string reference;                // receive: the table as the scale without a fault gave it
  std::string received;                 // receive: the file the call wrote
  std::map<uint32_t, sim::Bytes> held;  // send and delete: the faulty scale's table
};

// Checks what was seen against what the case states.
inline void CheckEnd(const MatrixCase& c, const Seen& seen) {
  const std::string& result = seen.result;
  int kept = c.kept;
  int32_t state = c.state;
  int call_expected = c.call;
  int count = c.count;
  if (c.outcome == Outcome::DoneOrFailedPrefix && result == "0") {
    kept = AllUnits(c.kind);
    state = 0;
    call_expected = 0;
    count = c.kind == Kind::Send || c.kind == Kind::SendOrDelete ? kFrames * kPerFrame
            : c.kind == Kind::Receive                            ? 3
                                                                 : kNoCount;
  } else if (c.outcome == Outcome::DoneOrFailedPrefix) {
    state = 5;
    call_expected = -1;
    count = kNoCount;
  }
  EXPECT_EQ(result, std::to_string(state));
  EXPECT_EQ(seen.call, call_expected);
  EXPECT_TRUE(TextStartsWith(seen.text, ExpectedText(c.kind, state, count)));
  const std::string reason = platform::Utf16ToUtf8(seen.reason);
  if (state == 0) {
    EXPECT_EQ(reason, "") << "a row that ends done needs no reason";
  } else {
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(std::string(c.reason), "") << "every failure names its cause";
  }

  if (c.kind == Kind::Receive) {
    if (c.dest == Dest::DevFull) return;
    const std::string& got = seen.received;
    const std::string& reference = seen.reference;
    if (c.starve_block_store) {
      EXPECT_EQ(got, "") << "nothing was kept to write";
      return;
    }
    if (c.outcome == Outcome::DoneOrFailedPrefix && result != "0") {
      // Whatever the file holds is the start of the table, each line once.
      EXPECT_EQ(got, FirstLines(reference, static_cast<int>(LinesOf(got).size())));
      return;
    }
    EXPECT_EQ(got, kept == 3 || state == 0 ? reference : FirstLines(reference, kept));
    return;
  }
  const auto& held = seen.held;
  if (c.outcome == Outcome::DoneOrFailedPrefix && result != "0") {
    bool some_prefix = false;
    for (int k = 0; k <= AllUnits(c.kind); ++k) some_prefix |= held == ExpectedTable(c.kind, k);
    EXPECT_TRUE(some_prefix) << "the scale holds what a prefix of the frames made of it";
    return;
  }
  EXPECT_EQ(held, ExpectedTable(c.kind, kept));
}

// Every case of the matrix.
inline std::vector<MatrixCase> Cases() {
  using K = Kind;
  std::vector<MatrixCase> cases;
  // The frame kinds: send stores 3 frames of 5 records; send-or-delete
  // deletes 3 frames of 5 numbers from 20 records. The read faults (stale,
  // stale-ever, repeat, stream) touch reads only and leave them whole.
  for (K kind : {K::Send, K::SendOrDelete}) {
    const bool del = kind == K::SendOrDelete;
    const std::string p = del ? "SendOrDelete_" : "Send_";
    auto add = [&](const char* name, const char* fault, int32_t state, int call, int count,
                   int kept, const char* reason, Outcome outcome = Outcome::Exactly) {
      MatrixCase c{nullptr, kind, fault, state, call, count, kept, reason, outcome};
      static std::deque<std::string> names;
      names.push_back(p + name);
      c.name = names.back().c_str();
      cases.push_back(c);
    };
    add("None", "", 0, 0, 15, 3, "");
    add("Silent", "silent", 5, -1, kNoCount, 0, "no valid answer to frame 1 of 3 in ");
    // 3.5 s late against a time-out of 3 s.
    add("LateBeyondTheTimeOut", "late=3500", 5, -1, kNoCount, 0, "no valid answer to frame ",
        Outcome::DoneOrFailedPrefix);
    add("CloseAfterTwoFrames", "close-after=2", 0, 0, 15, 3, "");
    add("Split", "split", 0, 0, 15, 3, "");
    add("Reject1", "reject=1", 5, -1, kNoCount, 0, "the scale answered frame 1 of 3 with status 1");
    add("Reject2", "reject=2", 5, -1, kNoCount, 0, "the scale answered frame 1 of 3 with status 2");
    add("Stale", "stale", 0, 0, 15, 3, "");
    add("StaleEver", "stale-ever", 0, 0, 15, 3, "");
    add("Repeat", "repeat", 0, 0, 15, 3, "");
    add("Stream", "stream", 0, 0, 15, 3, "");
    // The scale takes every frame but its replies are no replies: only the
    // first frame was ever sent.
    add("BadMark", "bad-mark", 5, -1, kNoCount, 1, "no valid answer to frame 1 of 3 in ");
    add("Short", "short", 5, -1, kNoCount, 1, "no valid answer to frame 1 of 3 in ");
    add("Refuse", "refuse", 4, -1, kNoCount, 0, "no connection could be made to 127.0.0.1:");
  }
  const MatrixCase receive[] = {
      {"Receive_None", K::Receive, "", 0, 0, 3, 3, ""},
      {"Receive_Silent", K::Receive, "silent", 5, -1, kNoCount, 0,
       "no valid answer to request 1 (0 records received)"},
      // 700 ms late against a time-out of 500: a late answer to one request
      // must not be taken for the next one (table 1992 has no numbers that
      // would tell).
      {"Receive_LateBeyondTheTimeOut", K::Receive, "late=700", 5, -1, kNoCount, 0,
       "no valid answer to request ", Outcome::DoneOrFailedPrefix, Ask::Named},
      {"Receive_CloseAfterTwoFrames", K::Receive, "close-after=2", 0, 0, 3, 3, ""},
      {"Receive_Split", K::Receive, "split", 0, 0, 3, 3, ""},
      {"Receive_Reject1", K::Receive, "reject=1", 0, 0, 3, 3, ""},
      {"Receive_Stale", K::Receive, "stale", 0, 0, 3, 3, ""},
      // Only the first record is ever answered rightly; the budget runs out.
      {"Receive_StaleEver", K::Receive, "stale-ever", 5, -1, kNoCount, 1,
       "replies were an earlier answer again"},
      {"Receive_Repeat", K::Receive, "repeat", 5, -1, kNoCount, 1,
       "replies were an earlier answer again"},
      {"Receive_RepeatNamed", K::Receive, "repeat", 5, -1, kNoCount, 1,
       "with a record it had sent already", Outcome::Exactly, Ask::Named},
      // Each record comes, then the line never goes quiet: the drain gives
      // up, the worker connects again and asks for the next record.
      {"Receive_Stream", K::Receive, "stream", 0, 0, 3, 3, ""},
      {"Receive_BadMark", K::Receive, "bad-mark", 5, -1, kNoCount, 0,
       "no valid answer to request 1 (0 records received)"},
      {"Receive_Short", K::Receive, "short", 5, -1, kNoCount, 0,
       "no valid answer to request 1 (0 records received)"},
      {"Receive_Refuse", K::Receive, "refuse", 4, -1, kNoCount, 0,
       "no connection could be made to 127.0.0.1:"},
      {"Receive_KeysToABillion", K::Receive, "", 0, 0, 12, 3, "", Outcome::Exactly,
       Ask::KeysToBillion},
      {"Receive_KeysToNegative", K::Receive, "", 0, 0, 12, 3, "", Outcome::Exactly,
       Ask::KeysNegative},
      {"Receive_WriteErrors", K::Receive, "", 3, -1, kNoCount, 0,
       "the file /dev/full could not be created: ", Outcome::Exactly, Ask::Numbered, Dest::DevFull},
      {"Receive_BlocksWriteErrors", K::Receive, "", 3, -1, kNoCount, 0,
       "writing to /dev/full failed after 3 records: ", Outcome::Exactly, Ask::Blocks,
       Dest::DevFull},
      {"Receive_BlockStoreNotAllocated", K::Receive, "", 5, -1, kNoCount, 0,
       "the memory to keep the blocks in could not be had", Outcome::Exactly, Ask::Blocks,
       Dest::File, true},
  };
  cases.insert(cases.end(), std::begin(receive), std::end(receive));
  const MatrixCase del[] = {
      {"Delete_None", K::Delete, "", 0, 0, kNoCount, 6, ""},
      {"Delete_Silent", K::Delete, "silent", 5, -1, kNoCount, 0,
       "no valid answer to frame 1 of 6 in 3 attempts"},
      // 300 ms late against a time-out of 200, and no reconnection.
      {"Delete_LateBeyondTheTimeOut", K::Delete, "late=300", 5, -1, kNoCount, 0,
       "no valid answer to frame ", Outcome::DoneOrFailedPrefix},
      {"Delete_CloseAfterTwoFrames", K::Delete, "close-after=2", 5, -1, kNoCount, 2,
       "no valid answer to frame 3 of 6 in 3 attempts"},
      {"Delete_Split", K::Delete, "split", 0, 0, kNoCount, 6, ""},
      // A scale that lacks the record refuses the order, and that answers it.
      {"Delete_Reject1", K::Delete, "reject=1", 0, 0, kNoCount, 0, ""},
      {"Delete_Reject2", K::Delete, "reject=2", 0, 0, kNoCount, 0, ""},
      {"Delete_Stale", K::Delete, "stale", 0, 0, kNoCount, 6, ""},
      {"Delete_StaleEver", K::Delete, "stale-ever", 0, 0, kNoCount, 6, ""},
      {"Delete_Repeat", K::Delete, "repeat", 0, 0, kNoCount, 6, ""},
      {"Delete_Stream", K::Delete, "stream", 0, 0, kNoCount, 6, ""},
      {"Delete_BadMark", K::Delete, "bad-mark", 5, -1, kNoCount, 1,
       "no valid answer to frame 1 of 6 in 3 attempts"},
      {"Delete_Short", K::Delete, "short", 5, -1, kNoCount, 1,
       "no valid answer to frame 1 of 6 in 3 attempts"},
      {"Delete_Refuse", K::Delete, "refuse", 4, -1, kNoCount, 0,
       "no connection could be made to 127.0.0.1:"},
  };
  cases.insert(cases.end(), std::begin(del), std::end(del));
  return cases;
}

}  // namespace veltrax::testing::fault_matrix
