// The states a worker reports for its row. The row keeps the state's number
// (its RowState), which the dialog, the results and the job log show.
#pragma once

#include <cstdint>

namespace veltrax {

enum class WorkerState : int32_t {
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

// The number a row keeps for the state.
constexpr int32_t StateNumber(WorkerState state) { return static_cast<int32_t>(state); }

// Of a row's state number: 1 and 2 are still running, 0 succeeded,
// everything above 2 (and any code no worker defines) failed.
inline bool IsRunningState(int32_t state) {
  return state == StateNumber(WorkerState::Connecting) ||
         state == StateNumber(WorkerState::Transferring);
}
inline bool IsFailedState(int32_t state) {
  return state > StateNumber(WorkerState::Transferring) || state < StateNumber(WorkerState::Done);
}

}  // namespace veltrax
