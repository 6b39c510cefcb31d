// The simulated scales' rules of each table, and their judge of a frame.
#include "simulation/table_rules.h"

#include <algorithm>
#include <iterator>

namespace veltrax::simulation {
namespace {

constexpr uint32_t kWholeTable = 99999999;
// Table 1204's records are numbered over the whole 32-bit range.
constexpr uint32_t kWholeWideTable = 4294967295u;
constexpr uint16_t kNumberRequest = 4, kKeyRequest = 12, kNamedRequest = 140;
constexpr size_t kNameBytes = 30;

constexpr TableRules Numbered(uint16_t table, uint16_t size, uint16_t sent, bool deleted) {
  TableRules r;
  r.table = table;
  r.record_size = size;
  r.sent_size = sent;
  r.read_op = sim::OpReadRecord;
  r.request_size = kNumberRequest;
  r.whole_table_last = kWholeTable;
  r.range_orders = r.clears = deleted;
  r.clear_op = sim::OpDeleteAll;
  r.clear_records = 1;
  return r;
}

constexpr TableRules OnlyCleared(uint16_t table, uint16_t size) {
  TableRules r;
  r.table = table;
  r.record_size = size;
  r.clears = true;
  r.clear_op = sim::OpDeleteAll;
  r.clear_records = size == 0 ? 0 : 1;
  return r;
}

constexpr TableRules Make1204() {
  TableRules r = Numbered(1204, 52, 0, true);
  r.whole_table_last = kWholeWideTable;
  return r;
}
constexpr TableRules Make1207() {
  // A send carries the first 180 bytes of each item (the standard layout)
  // or 200 (the extended one), seven to a frame.
  TableRules r = Numbered(1207, 480, 180, true);
  r.other_sent_size = 200;
  r.per_frame = 7;
  return r;
}
constexpr TableRules Make1209() {
  TableRules r = Numbered(1209, 1004, 1004, true);
  r.any_size = true;
  return r;
}
constexpr TableRules Make1216() {
  // Keyed texts: asked for by their three-part key, eight to a frame,
  // cleared by an all-zero key.
  TableRules r = Numbered(1216, 112, 112, false);
  r.per_frame = 8;
  r.request_size = kKeyRequest;
  r.clears = true;
  return r;
}
constexpr TableRules Make1238() {
  TableRules r;
  r.table = 1238;
  r.record_size = r.sent_size = 6;  // the clock
  return r;
}
constexpr TableRules Make1818() {
  // Its range orders carry the byte 1, not the number, and it has a clear
  // operation of its own.
  TableRules r = OnlyCleared(1818, 7);
  r.range_orders = true;
  r.number_in_order = false;
  r.clear_op = sim::OpClear;
  return r;
}
constexpr TableRules Make1992() {
  TableRules r = Numbered(1992, 140, 0, false);
  r.read_op = sim::OpReadNamed;
  r.request_size = kNamedRequest;
  return r;
}
constexpr TableRules Make1999() {
  TableRules r = Numbered(1999, 1028, 1028, false);
  r.read_op = sim::OpReadBlock;
  r.any_size = true;
  return r;
}

constexpr TableRules kRules[] = {
    Make1204(),
    Make1207(),
    Numbered(1208, 868, 868, true),
    Make1209(),
    Numbered(1214, 1012, 1012, true),
    Numbered(1215, 8, 0, true),
    Make1216(),
    Numbered(1217, 32, 0, false),
    Numbered(1218, 72, 0, false),
    Numbered(1230, 88, 0, false),
    Numbered(1231, 260, 0, false),
    Make1238(),
    OnlyCleared(1262, 1004),
    OnlyCleared(1817, 0),
    Make1818(),
    OnlyCleared(1832, 0),
    OnlyCleared(1837, 0),
    Make1992(),
    Make1999(),
};

bool AllZero(const uint8_t* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

std::string Shape(const sim::Frame& f) {
  return std::to_string(f.record_count) + " records of " + std::to_string(f.record_size) + " bytes";
}

std::string JudgeWrite(const TableRules& r, const sim::Frame& f) {
  if (!r.Sent()) return "a write, which the table never takes";
  const bool size = f.record_size == r.sent_size ||
                    (r.other_sent_size != 0 && f.record_size == r.other_sent_size);
  if (!size || f.record_count == 0 || f.record_count > r.per_frame)
    return "a write of " + Shape(f) + ", where the table takes 1 to " +
           std::to_string(r.per_frame) + " of " + std::to_string(r.sent_size) + " bytes";
  return {};
}

std::string JudgeDelete(const TableRules& r, const sim::Frame& f) {
  // A send-or-delete's item frames delete the items they carry.
  if (r.table == 1207 && f.record_size != r.record_size) return JudgeWrite(r, f);
  if (!r.range_orders) return "a range order, which the table never takes";
  const uint8_t* p = f.Payload();
  const bool shaped = f.record_count == 1 && f.record_size == r.record_size &&
                      (r.number_in_order ? sim::Get32(p) != 0 && AllZero(p + 4, f.record_size - 4u)
                                         : p[0] == 1 && AllZero(p + 1, f.record_size - 1u));
  if (!shaped)
    return "a range order of " + Shape(f) + ", where the table takes one of " +
           std::to_string(r.record_size) + " bytes, " +
           (r.number_in_order ? "its number first" : "the byte 1 first") + " and zeros behind";
  return {};
}

std::string JudgeClear(const TableRules& r, const sim::Frame& f) {
  if (!r.clears || f.OpCode() != r.clear_op)
    return "a clear order of operation " + std::to_string(f.OpCode()) +
           (r.clears ? ", where the table is cleared by " + std::to_string(r.clear_op)
                     : ", which the table never takes");
  const bool shaped = f.record_count == r.clear_records &&
                      (r.clear_records == 0 || f.record_size == r.record_size) &&
                      AllZero(f.Payload(), f.PayloadSize());
  if (!shaped)
    return "a clear order of " + Shape(f) + ", where the table takes " +
           (r.clear_records == 0
                ? std::string("one without a record")
                : "one all-zero record of " + std::to_string(r.record_size) + " bytes");
  return {};
}

std::string JudgeRead(const TableRules& r, const sim::Frame& f) {
  if (!r.Received() || f.OpCode() != r.read_op)
    return "a read of operation " + std::to_string(f.OpCode()) +
           (r.Received() ? ", where the table is read by " + std::to_string(r.read_op)
                         : ", which the table never takes");
  if (f.record_count != 1 || f.record_size != r.request_size)
    return "a request of " + Shape(f) + ", where the table takes one of " +
           std::to_string(r.request_size) + " bytes";
  const uint8_t* p = f.Payload();
  if (r.read_op == sim::OpReadNamed && !AllZero(p + kNameBytes, f.record_size - kNameBytes))
    return "a request whose bytes behind the name are not zero";
  if (r.request_size == kKeyRequest) {
    const uint32_t first = sim::Get32(p), second = sim::Get32(p + 4), third = sim::Get32(p + 8);
    if (first > 1 || second < 1 || second > 7 || third < 1 || third > 11)
      return "a request of the key " + std::to_string(first) + "," + std::to_string(second) + "," +
             std::to_string(third) + ", which the table cannot hold";
  }
  return {};
}

}  // namespace

const TableRules* RulesOf(uint16_t table) {
  for (const TableRules& r : kRules) {
    if (r.table == table) return &r;
  }
  return nullptr;
}

std::string MisshapedFrame(const sim::Frame& f) {
  const TableRules* rules = RulesOf(f.command);
  if (rules == nullptr)
    return "a frame of table " + std::to_string(f.command) + ", which no scale knows";
  std::string why;
  switch (f.OpCode()) {
    case sim::OpWrite:
      why = JudgeWrite(*rules, f);
      break;
    case sim::OpDelete:
      why = JudgeDelete(*rules, f);
      break;
    case sim::OpClear:
    case sim::OpDeleteAll:
      why = JudgeClear(*rules, f);
      break;
    case sim::OpReadBlock:
    case sim::OpReadRecord:
    case sim::OpReadNamed:
      why = JudgeRead(*rules, f);
      break;
    default:
      why = "operation " + std::to_string(f.OpCode()) + ", which no table takes";
      break;
  }
  return why.empty() ? why : "table " + std::to_string(f.command) + ": " + why;
}

std::vector<sim::Frame> DeleteOrders(uint16_t table, int32_t from_no, int32_t to_no) {
  std::vector<sim::Frame> frames;
  const TableRules* r = RulesOf(table);
  if (r == nullptr) return frames;
  std::vector<sim::Bytes> wire;
  if (from_no == 0 && to_no == 0) {
    if (!r->clears) return frames;
    const sim::Bytes zeros(r->clear_records * size_t{r->record_size}, 0);
    wire.push_back(sim::BuildFrame(
        table, static_cast<uint16_t>(sim::kOperationBase + r->clear_op), r->clear_records,
        static_cast<uint16_t>(r->clear_records == 0 ? 0 : r->record_size), zeros.data()));
  } else if (r->range_orders) {
    // Numbers walk as unsigned from from_no to to_no; 0 is no record.
    const uint32_t last = static_cast<uint32_t>(to_no);
    for (uint64_t n = static_cast<uint32_t>(from_no); n <= last; ++n) {
      if (n == 0) continue;
      sim::Bytes order(r->record_size, 0);
      if (r->number_in_order) {
        sim::Put32(order.data(), static_cast<uint32_t>(n));
      } else {
        order[0] = 1;
      }
      wire.push_back(sim::BuildFrame(table,
                                     static_cast<uint16_t>(sim::kOperationBase + sim::OpDelete), 1,
                                     r->record_size, order.data()));
    }
  }
  for (const sim::Bytes& bytes : wire) {
    sim::FrameGatherer gatherer;
    gatherer.Append(bytes.data(), bytes.size());
    sim::Frame frame;
    if (gatherer.Next(&frame) == sim::FrameGatherer::Result::Frame) frames.push_back(frame);
  }
  return frames;
}

}  // namespace veltrax::simulation
