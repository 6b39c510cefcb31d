// The tables that a host text file can be sent for, and the converter of
// each. A table module declares its converter in its header and adds its
// case here.
#include "records/converter_registry.h"

namespace veltrax::records {

Converter ListedConverter(int32_t data_type) {
  switch (data_type) {
    default:
      return nullptr;
  }
}

}  // namespace veltrax::records
