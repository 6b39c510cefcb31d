// The columns of the dialog's grid: a scale row shows its number, address,
// port and status.
#pragma once

namespace veltrax {

inline constexpr int kColumnScaleNo = 0;
inline constexpr int kColumnAddress = 1;
inline constexpr int kColumnPort = 2;
inline constexpr int kColumnStatus = 3;

}  // namespace veltrax
