// One scale's tables as the simulated scale keeps them in memory: records by
// number, table 1216 by its three-part key, table 1992 by its key text,
// table 1999 as numbered blocks, and the clock that table 1238 sets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim_frame.h"

namespace veltrax::sim {

inline constexpr uint16_t kKeyedTable = 1216;
inline constexpr uint16_t kNamedTable = 1992;
inline constexpr uint16_t kBlockTable = 1999;
inline constexpr uint16_t kClockTable = 1238;
inline constexpr size_t kKeySize = 12;
inline constexpr size_t kNameSize = 30;
inline constexpr size_t kBlockNumberSize = 4;
inline constexpr size_t kBlockDataSize = 1024;

using Key1216 = std::tuple<uint32_t, uint32_t, uint32_t>;

// The scale's clock: day, month, year of the century, hour, minute, second,
// in the order of the table 1238 record.
struct SimClock {
  uint8_t day = 0, month = 0, year_of_century = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const SimClock& o) const {
    return day == o.day && month == o.month && year_of_century == o.year_of_century &&
           hour == o.hour && minute == o.minute && second == o.second;
  }
};

// What a scale answers to one frame.
struct TableAnswer {
  uint8_t status = StatusOk;
  Bytes record;  // empty: no record in the reply
};

// Thread-safe: connections and tests may use one Tables at the same time.
// Getters return copies.
class Tables {
 public:
  // Applies one checked frame (write, delete, clear or a read) and returns
  // the answer. Unknown operations are acknowledged and change nothing.
  TableAnswer Apply(const Frame& f);

  // The first record of a table in reading order, as a read would answer it
  // (the end-of-table status when the table is empty).
  TableAnswer First(uint16_t table) const;

  // Stores one record as a write frame would (tests seed tables with it).
  void Put(uint16_t table, const Bytes& record);

  std::map<uint32_t, Bytes> Records(uint16_t table) const;  // numbered tables
  std::optional<Bytes> Record(uint16_t table, uint32_t number) const;
  std::map<Key1216, Bytes> Keyed() const;      // table 1216
  std::map<std::string, Bytes> Named() const;  // table 1992, by trimmed key text
  std::map<uint32_t, Bytes> Blocks() const;    // table 1999, 1024 data bytes each
  std::optional<SimClock> Clock() const;
  std::vector<uint16_t> TableCodes() const;  // tables holding records
  size_t Count(uint16_t table) const;

 private:
  // Keys are kept as byte strings whose order is the reading order: a number
  // or the three key parts big-endian, the key text as it stands.
  using Store = std::map<std::string, Bytes>;
  std::string KeyOf(uint16_t table, const uint8_t* record, size_t size) const;
  void PutLocked(uint16_t table, const uint8_t* record, size_t size);
  TableAnswer Read(uint16_t table, const uint8_t* request, size_t size) const;

  mutable std::mutex mutex_;
  std::map<uint16_t, Store> tables_;
  std::optional<SimClock> clock_;
};

// The key text of a table 1992 record: its first 30 bytes, trimmed of bytes
// of value 32 or less at both ends.
std::string NameKey(const uint8_t* record, size_t size);

// The size a scale keeps for a table's records; 0 when it keeps what it got.
size_t StoredRecordSize(uint16_t table);

}  // namespace veltrax::sim
