// The states a worker reports for its row, kept in the row's RowState.
#pragma once

#include <cstdint>

namespace veltrax {

enum WorkerState : int32_t {
  Done = 0,
  Connecting = 1,
  Transferring = 2,
  FileOpenError = 3,
  ConnectError = 4,
  TransferFailed = 5,
  HostLookupFailed = 6,
  NotRegistered = 7,
  WrongPassword = 8,
  Timeout = 9,
  CommError = 10,
  UserStopped = 11,
};

// 1 and 2 are still running, 0 succeeded, everything above 2 (and any code
// no worker defines) failed.
inline bool IsRunningState(int32_t state) { return state == Connecting || state == Transferring; }
inline bool IsFailedState(int32_t state) { return state > Transferring || state < Done; }

}  // namespace veltrax
