// What the simulated scales know of each table, written from the table
// layouts and the frames of the protocol and kept apart from the library's
// catalog: the size of its records, the frames a send, a receive and a
// delete of it are made of, and which tables each kind of job takes. A
// scale judges every frame it reads by these rules, so that a catalog fact
// wrong in the library (a record size, the shape of a delete order, the
// smallest record a receive takes) shows as a frame no scale takes or as a
// receive that fails where it should not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scale-sim/sim_frame.h"

namespace veltrax::simulation {

struct TableRules {
  uint16_t table = 0;
  uint16_t record_size = 0;  // a record on the scale; 0: none fixed
  // Send: the records a data frame carries (table 1207 two sizes, one per
  // layout), at most per_frame of them; no size: the table is never sent.
  uint16_t sent_size = 0, other_sent_size = 0;
  uint16_t per_frame = 1;
  // Receive: how one record is asked for (no operation: never received),
  // whether a reply may carry a shorter record than the table's (the long
  // texts and the blocks, whose ends a scale may leave off), and the last
  // number a receive of the whole table asks for.
  uint16_t read_op = 0;
  uint16_t request_size = 0;
  bool any_size = false;
  uint32_t whole_table_last = 0;
  // Delete: one order per number of a range, which carries the number in
  // its first four bytes or else the byte 1; and one order that clears the
  // table, with one all-zero record or none.
  bool range_orders = false;
  bool number_in_order = true;
  bool clears = false;
  uint16_t clear_op = 0;
  uint16_t clear_records = 0;

  bool Sent() const { return sent_size != 0; }
  bool Received() const { return read_op != 0; }
};

// The rules of a table, or nullptr for a table no scale knows.
const TableRules* RulesOf(uint16_t table);

// The tables each kind of job takes, in code order: sent from a host file
// (a send-or-delete takes them too), received, deleted by range or whole,
// and deleted only whole.
inline constexpr int32_t kSentTables[] = {1207, 1208, 1209, 1214, 1216, 1238, 1999};
inline constexpr int32_t kReceivedTables[] = {1204, 1207, 1208, 1209, 1214, 1215, 1216,
                                              1217, 1218, 1230, 1231, 1992, 1999};
inline constexpr int32_t kRangeDeletedTables[] = {1204, 1207, 1208, 1209, 1214, 1215, 1818};
inline constexpr int32_t kWholeDeletedTables[] = {1216, 1262, 1817, 1832, 1837};

// Why a frame is none a scale takes, by its table's rules: an unknown
// table or operation, a record count or size other than the table's, a
// delete order or request of another shape. Empty when the scale takes it.
std::string MisshapedFrame(const sim::Frame& frame);

// The delete orders of a range (from_no and to_no both 0: the one order that
// clears the table), as a scale takes them; none for a table that takes no
// such order.
std::vector<sim::Frame> DeleteOrders(uint16_t table, int32_t from_no, int32_t to_no);

}  // namespace veltrax::simulation
