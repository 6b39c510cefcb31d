// The table of receive hooks behind one mutex; lookups hand out copies so a
// worker never holds the lock while it writes lines.
#include "records/receive_registry.h"

#include <map>
#include <mutex>
#include <utility>

#include "records/receive_writer_list.h"

namespace veltrax::records {
namespace {

struct Registry {
  std::mutex lock;
  std::map<int32_t, ReceiveTable> tables;
};

// Seeded with the listed writers on first use, before any registration, so
// a later registration (a table module's or a test's) replaces them.
Registry& TheRegistry() {
  static Registry registry;
  static const bool seeded = [] {
    for (ListedLineWriter& listed : ListedLineWriters()) {
      registry.tables[listed.DataType].Writer = std::move(listed.Writer);
    }
    return true;
  }();
  (void)seeded;
  return registry;
}

}  // namespace

LineWriter RegisterLineWriter(int32_t data_type, LineWriter writer) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  LineWriter& slot = r.tables[data_type].Writer;
  std::swap(slot, writer);
  return writer;
}

uint16_t RegisterMinimumRecordSize(int32_t data_type, uint16_t minimum) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  uint16_t& slot = r.tables[data_type].MinimumRecordSize;
  std::swap(slot, minimum);
  return minimum;
}

ReceiveTable LookupReceiveTable(int32_t data_type) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.tables.find(data_type);
  return it == r.tables.end() ? ReceiveTable{} : it->second;
}

}  // namespace veltrax::records
