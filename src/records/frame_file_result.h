// What making a frame file came to: its frame count, or why there is none,
// with the system's error of the file call that failed.
#pragma once

#include <cstdint>

namespace veltrax::records {

// Results of a converter besides a frame count (0 or more).
inline constexpr int32_t kHostFileNotOpened = -1;
inline constexpr int32_t kFrameFileFailed = -2;  // not created, or not written whole

struct FrameFileResult {
  // 0 or more; else negative: kHostFileNotOpened or kFrameFileFailed of a
  // converter, -1 of a delete list.
  int32_t frames = 0;
  // The system's code of the file call that failed (FileErrorText tells
  // it), 0 when none did or the system named none.
  int error = 0;
};

}  // namespace veltrax::records
