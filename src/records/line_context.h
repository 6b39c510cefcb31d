// What a line writer is told beside the record it writes.
#pragma once

#include "platform/env.h"
#include "platform/local_date_time.h"

namespace veltrax::records {

struct LineContext {
  bool plu_name2_off = false;     // the job's flag; only the item table's writer reads it
  platform::LocalDateTime today;  // the receive's day: what an invalid date becomes
  // The Env whose code page 8-bit fields are converted from: the receive's.
  // Without one only ASCII converts (each other byte becomes U+FFFD), as an
  // unknown code page does.
  platform::Env* code_page = nullptr;
};

}  // namespace veltrax::records
