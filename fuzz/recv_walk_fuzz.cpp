// The receive walk of every received table fed a stream of arbitrary
// replies, taken as the receive worker takes them: five attempts per
// request, an invalid reply is another attempt, status 1 ends the table,
// status 4 skips a key group or ends, a stale record is passed over, a
// record below the table's minimum size ends the walk.
//
// Input: a table index, the walk's first and last number (4 bytes each),
// then replies, each behind its 2-byte length.
//
// Checked: every request is a valid frame of the table; every accepted
// record moves the walk on (a number walk never takes a number below the
// one it asked for, a key walk never takes more keys than there are), so
// the walk stays within its bound and ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/reply.h"
#include "protocol/transfer_frame.h"
#include "records/recv_walk.h"
#include "records/table_catalog.h"

namespace {

using namespace veltrax;

// Every receivable table of the catalog, in code order.
std::vector<const records::TableInfo*> ReceivableTables() {
  std::vector<const records::TableInfo*> tables;
  for (const records::TableInfo& table : records::AllTables()) {
    if (table.receivable) tables.push_back(&table);
  }
  return tables;
}
constexpr int kAttemptsPerRequest = 5;
// Table 1216: two first keys, seven second keys, eleven third keys.
constexpr uint64_t kKeyTripleSteps = 2 * 7 * 11;

class Replies {
 public:
  Replies(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next reply, false when the scale has nothing more to say.
  bool Next(const uint8_t*& reply, size_t& size) {
    if (at_ + 2 > size_) return false;
    size = GetU16Le(data_ + at_) % (kFrameBlockSize + 1);
    at_ += 2;
    if (size > size_ - at_) size = size_ - at_;
    reply = data_ + at_;
    at_ += size;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

enum class Outcome { Taken, Skipped, Ended };

Outcome Request(ReceiveWalk& walk, uint16_t minimum_size, Replies& replies) {
  std::array<uint8_t, kFrameBlockSize> request{};
  const size_t request_size = walk.BuildRequest(request.data());
  FUZZ_CHECK(request_size <= kFrameBlockSize);
  FUZZ_CHECK(IsValidFrame(request.data(), request_size));
  FUZZ_CHECK(FrameCommand(request.data()) == static_cast<uint16_t>(walk.DataType()));
  for (int attempt = 0; attempt < kAttemptsPerRequest; ++attempt) {
    const uint8_t* reply = nullptr;
    size_t got = 0;
    if (!replies.Next(reply, got)) return Outcome::Ended;
    const Reply read = ParseReply(reply, got);
    if (!read.whole) continue;
    if (read.status == ReplyStatus::EndOfTable) return Outcome::Ended;
    if (read.status == ReplyStatus::NoRecord) {
      return walk.SkipGroup() ? Outcome::Skipped : Outcome::Ended;
    }
    const uint8_t* record = read.record;
    const size_t record_size = read.record_size;
    FUZZ_CHECK(reply_layout::kPayload + record_size <= got);
    if (walk.IsStale(record, record_size)) continue;
    if (record_size < minimum_size) return Outcome::Ended;
    const uint32_t asked = walk.Current();
    walk.TakeRecord(record, record_size);
    if (walk.Kind() == WalkKind::RecordNumber || walk.Kind() == WalkKind::Blocks) {
      FUZZ_CHECK(walk.Current() >= asked);
    }
    return Outcome::Taken;
  }
  return Outcome::Ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  static const std::vector<const records::TableInfo*> tables = ReceivableTables();
  const records::TableInfo& table = *tables[data[0] % tables.size()];
  const int32_t from_no = static_cast<int32_t>(GetU32Le(data + 1));
  const int32_t to_no = static_cast<int32_t>(GetU32Le(data + 5));
  ReceiveWalk walk(table.data_type, from_no, to_no);
  Replies replies(data + 9, size - 9);

  // The bound the walk must keep, by the rule the host is told: the numbers
  // asked for, or with both 0 the whole table, as the catalog gives it.
  uint32_t upper = static_cast<uint32_t>(to_no);
  if (from_no == 0 && to_no == 0) upper = table.whole_table_last;
  const uint64_t span = upper >= walk.Current() ? uint64_t{upper} - walk.Current() + 1 : 0;
  uint64_t steps = 0;
  uint32_t last = walk.Current();
  while (!walk.PassedBound()) {
    if (Request(walk, records::MinimumReceiveSize(table), replies) == Outcome::Ended) break;
    walk.Step();
    ++steps;
    // Each step leaves the walk further on than the one before.
    FUZZ_CHECK(walk.PassedBound() || walk.Current() > last);
    last = walk.Current();
    FUZZ_CHECK(steps <= span);
    if (walk.Kind() == WalkKind::KeyTriple) FUZZ_CHECK(steps <= kKeyTripleSteps);
  }
  return 0;
}
