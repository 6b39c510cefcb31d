// Bytes as a scale answers a read request, checked as the receive worker
// checks a reply, and a reply that passes handed to every received table's
// line writer (the first byte picks the job's PluName2Off; the rest is the
// reply). The writers are taken as the receive worker takes them.
//
// Checked: a reply that passes holds the records its header announces; each
// writer's line is well-formed UTF-16 with no line break in it, so a record
// gives exactly one line of the received file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "records/table_catalog.h"

namespace {

using namespace veltrax;

bool HasLineBreak(const std::u16string& line) {
  return line.find(u'\n') != std::u16string::npos || line.find(u'\r') != std::u16string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool plu_name2_off = (data[0] & 1) != 0;
  const uint8_t* reply = data + 1;
  const size_t received = size - 1;
  if (!IsValidReply(reply, received)) return 0;

  const size_t count = GetU16Le(reply + reply_layout::kRecordCount);
  // As the worker takes it: a reply of no records is a record of size 0.
  const size_t record_size = count == 0 ? 0 : GetU16Le(reply + reply_layout::kRecordSize);
  FUZZ_CHECK(reply_layout::kPayload + count * record_size <= received);
  const uint8_t* record = reply + reply_layout::kPayload;
  bool every_line_whole = true;
  // Today is any day: an invalid date in a record becomes it.
  const records::LineContext context{plu_name2_off, fuzz::FuzzEnv().LocalNow(), &fuzz::FuzzEnv()};
  for (const records::TableInfo& table : records::AllTables()) {
    if (table.write_line == nullptr) continue;
    // The writer as the receive worker takes it from the catalog.
    const std::u16string line = table.write_line(record, record_size, context);
    if (!fuzz::IsWellFormedUtf16(line) || HasLineBreak(line)) {
      std::fprintf(stderr, "table %d, record of %zu bytes: %s\n", table.data_type, record_size,
                   fuzz::IsWellFormedUtf16(line) ? "line break" : "ill-formed UTF-16");
      every_line_whole = false;
    }
  }
  FUZZ_CHECK(every_line_whole);
  return 0;
}
