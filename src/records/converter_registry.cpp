// Test overrides in front of the built-in converter list.
#include "records/converter_registry.h"

#include <map>
#include <mutex>
#include <utility>

namespace veltrax::records {
namespace {

struct Overrides {
  std::mutex lock;
  std::map<int32_t, Converter> converters;
};

// Built on first use, so a caller running during static initialization still finds it constructed.
Overrides& TheOverrides() {
  static Overrides overrides;
  return overrides;
}

}  // namespace

Converter FindConverter(int32_t data_type) {
  {
    // The lock covers only the lookup; the built-in list is constant and the converter itself runs
    // after the lock is released.
    Overrides& o = TheOverrides();
    std::lock_guard<std::mutex> guard(o.lock);
    auto it = o.converters.find(data_type);
    if (it != o.converters.end()) return it->second;
  }
  return ListedConverter(data_type);
}

Converter OverrideConverterForTests(int32_t data_type, Converter converter) {
  Overrides& o = TheOverrides();
  std::lock_guard<std::mutex> guard(o.lock);
  // Handing the returned value back in restores the earlier state, since nullptr means no
  // override.
  Converter before = nullptr;
  auto it = o.converters.find(data_type);
  if (it != o.converters.end()) {
    before = it->second;
    o.converters.erase(it);
  }
  if (converter != nullptr) o.converters[data_type] = converter;
  return before;
}

}  // namespace veltrax::records
