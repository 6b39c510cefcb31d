// The tables that a host text file can be sent for, and the converter of
// each. A table module declares its converter in its header and adds its
// case here.
#include "records/converter_registry.h"
#include "records/table_1207.h"
#include "records/table_1208.h"
#include "records/table_1209.h"
#include "records/table_1214.h"
#include "records/table_1216.h"
#include "records/table_1238.h"
#include "records/table_1999.h"

namespace veltrax::records {

Converter ListedConverter(int32_t data_type) {
  switch (data_type) {
    case 1207:
      return ConvertTable1207;
    case 1208:
      return ConvertTable1208;
    case 1209:
      return ConvertTable1209;
    case 1214:
      return ConvertTable1214;
    case 1216:
      return ConvertTable1216;
    case 1238:
      return ConvertTable1238;
    case 1999:
      return ConvertTable1999;
    default:
      return nullptr;
  }
}

}  // namespace veltrax::records
