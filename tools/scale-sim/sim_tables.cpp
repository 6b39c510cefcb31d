// Table storage and the answers of the simulated scale.
#include "sim_tables.h"

#include <algorithm>

namespace veltrax::sim {
namespace {

// High byte first makes the string order of the keys equal their number order: 255 is 00 00 00 FF
// and sorts before 256, 00 00 01 00. Low byte first, 256 would come ahead. Reads by lower_bound
// depend on this.
std::string BigEndian(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
uint32_t FromBigEndian(const std::string& k, size_t at) {
  uint32_t v = 0;
  // Without the cast to uint8_t, a key byte of 128 or more could be sign-extended where char is
  // signed and overwrite the higher bits.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(k[at + i]);
  return v;
}
// A record shorter than 4 bytes reads as if zero-filled to 4.
uint32_t NumberOf(const uint8_t* record, size_t size) {
  uint8_t four[4] = {0, 0, 0, 0};
  std::copy(record, record + std::min<size_t>(size, 4), four);
  return Get32(four);
}

}  // namespace

size_t StoredRecordSize(uint16_t table) {
  // A send carries only the first part of an item record (180 or 200 bytes);
  // the scale keeps the whole record, zero-filled behind what it got, so a
  // later receive gets full-size records back.
  switch (table) {
    case 1204:
      return 52;
    case 1207:
      return 480;
    case 1208:
      return 868;
    case 1209:
      return 1004;
    case 1214:
      return 1012;
    case 1215:
      return 8;
    case 1216:
      return 112;
    case 1217:
      return 32;
    case 1218:
      return 72;
    case 1230:
      return 88;
    case 1231:
      return 260;
    case 1992:
      return 140;
    case 1999:
      return kBlockNumberSize + kBlockDataSize;
    default:
      return 0;
  }
}

// A record of nothing but blanks gives the empty key. Bytes are compared unsigned, so those of 128
// and above are kept.
std::string NameKey(const uint8_t* record, size_t size) {
  size_t end = std::min(size, kNameSize);
  size_t begin = 0;
  while (begin < end && record[begin] <= 32) ++begin;
  while (end > begin && record[end - 1] <= 32) --end;
  return std::string(reinterpret_cast<const char*>(record) + begin, end - begin);
}

// Writes, deletes and reads must derive keys alike, or a stored record would not be found again.
// The three parts of a table 1216 key are joined in turn, so records sort by the first part, then
// the second, then the third.
std::string Tables::KeyOf(uint16_t table, const uint8_t* record, size_t size) const {
  if (table == kNamedTable) return NameKey(record, size);
  if (table == kKeyedTable) {
    uint8_t key[kKeySize] = {};
    std::copy(record, record + std::min(size, kKeySize), key);
    return BigEndian(Get32(key)) + BigEndian(Get32(key + 4)) + BigEndian(Get32(key + 8));
  }
  return BigEndian(NumberOf(record, size));
}

// The caller must hold mutex_. Put and Apply both lock it first, and std::mutex must not be locked
// twice by one thread.
void Tables::PutLocked(uint16_t table, const uint8_t* record, size_t size) {
  // The clock is kept apart from tables_, so table 1238 does not appear in TableCodes. Bytes
  // missing from a short record count as 0.
  if (table == kClockTable) {
    uint8_t b[6] = {};
    std::copy(record, record + std::min<size_t>(size, 6), b);
    clock_ = SimClock{b[0], b[1], b[2], b[3], b[4], b[5]};
    return;
  }
  Bytes stored(record, record + size);
  // This only ever lengthens: a 180-byte record for table 1207 grows to 480, while a longer one
  // stays as it came.
  if (stored.size() < StoredRecordSize(table)) stored.resize(StoredRecordSize(table), 0);
  // The key is taken from the bytes received, and a record already stored under it is replaced.
  tables_[table][KeyOf(table, record, size)] = std::move(stored);
}

void Tables::Put(uint16_t table, const Bytes& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  PutLocked(table, record.data(), record.size());
}

TableAnswer Tables::Read(uint16_t table, const uint8_t* request, size_t size) const {
  auto t = tables_.find(table);
  if (table == kKeyedTable) {
    // Asked by exact key; a missing key is status 4, and the reader goes on
    // with the next key group.
    if (size < kKeySize || t == tables_.end()) return {StatusNoRecord, {}};
    auto r = t->second.find(KeyOf(table, request, size));
    if (r == t->second.end()) return {StatusNoRecord, {}};
    return {StatusOk, r->second};
  }
  if (t == tables_.end()) return {StatusEnd, {}};
  // Table 1992 is read by the key text of the record before; the others by
  // the smallest number at or above the one asked for.
  auto r = table == kNamedTable ? t->second.upper_bound(NameKey(request, size))
                                : t->second.lower_bound(KeyOf(table, request, size));
  if (r == t->second.end()) return {StatusEnd, {}};
  return {StatusOk, r->second};
}

TableAnswer Tables::First(uint16_t table) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto t = tables_.find(table);
  if (t == tables_.end() || t->second.empty()) return {StatusEnd, {}};
  return {StatusOk, t->second.begin()->second};
}

TableAnswer Tables::Apply(const Frame& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint8_t* p = f.Payload();
  const size_t size = f.record_size;
  switch (f.OpCode()) {
    case OpWrite:
      for (size_t i = 0; i < f.record_count; ++i) PutLocked(f.command, p + i * size, size);
      return {};
    case OpDelete: {
      auto t = tables_.find(f.command);
      if (t == tables_.end()) return {};
      for (size_t i = 0; i < f.record_count; ++i)
        t->second.erase(KeyOf(f.command, p + i * size, size));
      return {};
    }
    case OpClear:
    case OpDeleteAll:
      tables_.erase(f.command);
      return {};
    case OpReadBlock:
    case OpReadRecord:
    case OpReadNamed:
      return Read(f.command, p, f.record_count ? size : 0);
    default:
      return {};
  }
}

std::map<uint32_t, Bytes> Tables::Records(uint16_t table) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<uint32_t, Bytes> out;
  auto t = tables_.find(table);
  // Keys of tables 1216 and 1992 are not single four-byte numbers, so these tables give an empty
  // map here; Keyed and Named serve them.
  if (t == tables_.end() || table == kKeyedTable || table == kNamedTable) return out;
  for (const auto& [key, record] : t->second) out[FromBigEndian(key, 0)] = record;
  return out;
}

std::optional<Bytes> Tables::Record(uint16_t table, uint32_t number) const {
  // Records takes the lock, so this method must not hold it; the same goes for Blocks.
  auto all = Records(table);
  auto r = all.find(number);
  if (r == all.end()) return std::nullopt;
  return r->second;
}

std::map<Key1216, Bytes> Tables::Keyed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<Key1216, Bytes> out;
  auto t = tables_.find(kKeyedTable);
  if (t == tables_.end()) return out;
  for (const auto& [key, record] : t->second)
    out[{FromBigEndian(key, 0), FromBigEndian(key, 4), FromBigEndian(key, 8)}] = record;
  return out;
}

std::map<std::string, Bytes> Tables::Named() const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto t = tables_.find(kNamedTable);
  return t == tables_.end() ? std::map<std::string, Bytes>{} : t->second;
}

std::map<uint32_t, Bytes> Tables::Blocks() const {
  std::map<uint32_t, Bytes> out;
  for (const auto& [number, record] : Records(kBlockTable))
    out[number] = Bytes(record.begin() + std::min(record.size(), kBlockNumberSize), record.end());
  return out;
}

std::optional<SimClock> Tables::Clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

std::vector<uint16_t> Tables::TableCodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint16_t> out;
  for (const auto& [code, store] : tables_)
    if (!store.empty()) out.push_back(code);
  return out;
}

size_t Tables::Count(uint16_t table) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto t = tables_.find(table);
  return t == tables_.end() ? 0 : t->second.size();
}

}  // namespace veltrax::sim
