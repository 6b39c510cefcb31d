// One row of a job: the scale, its address and port, and its live state.
#pragma once

#include <atomic>
#include <cstdint>

#include "job/worker_job.h"

namespace veltrax {

inline constexpr int kIpTextSize = 16;  // 15 characters and the terminator

struct ScaleEntry {
  int32_t ScaleNo = 0;
  char IpText[kIpTextSize] = {};
  int32_t Port = 0;
  // Written by the worker's thread, read by the poll on the dialog's thread.
  std::atomic<int32_t> RowState{0};
  // The worker's last report: its count and the seconds since it started.
  std::atomic<int32_t> Count{0};
  std::atomic<uint32_t> Seconds{0};

  void Clear() {
    ScaleNo = 0;
    for (char& c : IpText) c = 0;
    Port = 0;
    RowState.store(0, std::memory_order_relaxed);
    Count.store(0, std::memory_order_relaxed);
    Seconds.store(0, std::memory_order_relaxed);
  }
};

}  // namespace veltrax
