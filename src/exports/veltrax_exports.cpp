// The twelve exported functions. Nothing is thrown across this edge: every
// function catches what the layers below might still raise and turns it into
// a failed result.
#include <string>

#include "exports/library_state.h"
#include "exports/test_calls.h"
#include "exports/transfer_call.h"
#include "exports/transfer_calls.h"
#include "platform/path_separator.h"
#include "platform/system_env.h"
#include "veltrax.h"

using namespace veltrax;

namespace {

constexpr int32_t kJobFailed = -1;

template <typename Body>
int32_t Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return kJobFailed;
  }
}

template <typename Body>
void GuardedVoid(Body body) {
  try {
    body();
  } catch (...) {
  }
}

// The library-wide state is changed only under the call lock, so a setter
// called from another thread waits until a running call has ended.
using Serialised = std::lock_guard<std::recursive_mutex>;

}  // namespace

extern "C" {

int VELTRAX_CALL TestCallFun(int a, int b, const char* text) {
  return Guarded([&] { return TestCallFunCall(platform::SystemEnv(), a, b, text); });
}

void VELTRAX_CALL TestShowForm(void) {
  GuardedVoid([] { RunEmptyDialog(platform::SystemEnv()); });
}

int VELTRAX_CALL RecvDataFromScale(int ScaleNo, int DataType, int FromNo, int ToNo,
                                   const char* DestFileName) {
  return Guarded([&] {
    return RecvCall(platform::SystemEnv(), ScaleNo, DataType, FromNo, ToNo, DestFileName);
  });
}

int VELTRAX_CALL SendDataToScale(const char* ScaleNoList, int DataType, const char* DataFileName,
                                 int DataFormat) {
  return Guarded([&] {
    return SendCall(platform::SystemEnv(), ScaleNoList, DataType, DataFileName, DataFormat, 0,
                    false);
  });
}

int VELTRAX_CALL DeleteDataFromScale(const char* ScaleNoList, int DataType, int FromNo, int ToNo) {
  return Guarded(
      [&] { return DeleteCall(platform::SystemEnv(), ScaleNoList, DataType, FromNo, ToNo); });
}

int VELTRAX_CALL RecvDataFromScale_Test(int ScaleNo, int DataType, int FromNo, int ToNo,
                                        const char* DestFileName) {
  return Guarded([&] {
    return RecvTestCall(platform::SystemEnv(), ScaleNo, DataType, FromNo, ToNo, DestFileName);
  });
}

int VELTRAX_CALL SendDataToScale_Test(const char* ScaleNoList, int DataType,
                                      const char* DataFileName, int DataFormat) {
  return Guarded([&] {
    return SendTestCall(platform::SystemEnv(), ScaleNoList, DataType, DataFileName, DataFormat);
  });
}

int VELTRAX_CALL DeleteDataFromScale_Test(const char* ScaleNoList, int DataType, int FromNo,
                                          int ToNo) {
  return Guarded(
      [&] { return DeleteTestCall(platform::SystemEnv(), ScaleNoList, DataType, FromNo, ToNo); });
}

void VELTRAX_CALL DoNotShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().ShowDialog = false;
  });
}

void VELTRAX_CALL ShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().ShowDialog = true;
  });
}

void VELTRAX_CALL SetApplicationPath(const char* path) {
  GuardedVoid([&] {
    Serialised serialised(LibraryCallLock());
    std::u16string folder =
        platform::SystemEnv().AnsiToUtf16(path != nullptr ? path : std::string_view());
    // A folder given without its separator gets one; the folder itself is not checked.
    if (!folder.empty() && folder.back() != platform::kPathSeparator)
      folder.push_back(platform::kPathSeparator);
    Library().ApplicationPath = folder;
  });
}

int VELTRAX_CALL SendOrDeleteDataToScale(const char* ScaleNoList, int DataType,
                                         const char* DataFileName, int DataFormat, int DeleteFlag) {
  return Guarded([&] {
    return SendCall(platform::SystemEnv(), ScaleNoList, DataType, DataFileName, DataFormat,
                    DeleteFlag, true);
  });
}

}  // extern "C"
