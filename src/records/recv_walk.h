// How the receive worker walks a table on the scale: which request it sends
// next, which reply is stale, and how a returned record moves the walk on.
// Record-number tables are asked for by number, table 1216 by a three-part
// key, table 1992 by the name of the record before, table 1999 by block
// number. Pure logic on byte buffers, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "records/table_catalog.h"

namespace veltrax {

// Table 1999 arrives as numbered 1024-byte blocks, each behind its 4-byte
// block number in the returned record.
inline constexpr size_t kBlockNumberSize = 4;
inline constexpr size_t kBlockDataSize = 1024;
inline constexpr uint32_t kBlockStoreBlocks = 4096;

// Which walk a table takes is written in the table catalog.
using records::WalkKind;

class ReceiveWalk {
 public:
  // The walk starts at from_no; with from_no and to_no both 0 it runs to
  // the table's whole_table_last in the catalog. table is data_type's catalog
  // entry, or nullptr for a table the catalog does not know (walked by
  // record number).
  ReceiveWalk(int32_t data_type, const records::TableInfo* table, int32_t from_no, int32_t to_no);
  // The same, looking the entry up.
  ReceiveWalk(int32_t data_type, int32_t from_no, int32_t to_no)
      : ReceiveWalk(data_type, records::FindTable(data_type), from_no, to_no) {}

  int32_t DataType() const { return data_type_; }
  WalkKind Kind() const { return kind_; }
  uint32_t Current() const { return current_; }
  // Also true after the last key of table 1216, whatever the bounds: the
  // walk has nothing left to ask for.
  bool PassedBound() const { return wrapped_ || keys_done_ || current_ > upper_; }

  // Builds and seals the request for the current position into frame (at
  // least 1500 bytes) and returns its size on the wire.
  size_t BuildRequest(uint8_t* frame) const;

  // A record present in the reply answers an earlier request (the scale was
  // late, or sent an answer twice) rather than this one. record holds the
  // size bytes that arrived; bytes missing from a short record count as
  // zero. A table 1992 request asks for the record after the one taken
  // last, so that record itself answers the request before.
  bool IsStale(const uint8_t* record, size_t size) const;

  // The scale has no record at this position (status 4). Table 1216 skips to
  // the next key group and returns true while groups remain; every other
  // table has reached its end (false).
  bool SkipGroup();

  // Whether taking this record moves the walk on. Table 1992 is asked by the
  // name of the record before, so a scale that answers with a record it gave
  // already (the same one for ever, or a loop) would be asked the same again
  // and again; every other walk advances by its own step.
  bool Advances(const uint8_t* record, size_t size) const;

  // A record was accepted: take the returned number, name or key step.
  void TakeRecord(const uint8_t* record, size_t size);

  // The number step that follows every accepted record or skipped group. A
  // step past the largest number ends the walk instead of starting it over.
  void Step() {
    if (current_ == UINT32_MAX) wrapped_ = true;
    ++current_;
  }

 private:
  int32_t data_type_;
  WalkKind kind_;
  uint32_t current_;
  uint32_t upper_;
  uint32_t key_[3] = {0, 1, 1};
  std::string last_name_;
  std::set<std::string> names_taken_;
  bool wrapped_ = false;
  // Table 1216 took its last key: the walk ends whatever the upper bound.
  bool keys_done_ = false;
};

}  // namespace veltrax
