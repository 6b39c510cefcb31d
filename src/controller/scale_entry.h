// One row of a job: the scale, its address and port, and its live state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace veltrax {

inline constexpr int kIpTextSize = 16;  // 15 characters and the terminator

struct ScaleEntry {
  int32_t scale_no = 0;
  // The usable address; empty (all zero) when the scale has none.
  char ip_text[kIpTextSize] = {};
  // The address as the address files give it, which the grid shows also
  // when it is too long to be used.
  std::string address_read;
  int32_t port = 0;
  // Written by the worker's thread, read by the poll on the dialog's thread.
  std::atomic<int32_t> row_state{0};
  // The worker's last report: its count and the seconds since it started.
  std::atomic<int32_t> count{0};
  std::atomic<uint32_t> seconds{0};

  void Clear() {
    scale_no = 0;
    for (char& c : ip_text) c = 0;
    address_read.clear();
    port = 0;
    row_state.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
    seconds.store(0, std::memory_order_relaxed);
  }
};

}  // namespace veltrax
