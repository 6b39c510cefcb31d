// The twelve exported functions. Nothing is thrown across this edge: every
// function catches what the layers below might still raise and turns it into
// a failed result.
#include <string>

#include "exports/library_state.h"
#include "exports/test_calls.h"
#include "exports/transfer_call.h"
#include "platform/path_separator.h"
#include "platform/system_env.h"
#include "veltrax.h"

using namespace veltrax;

namespace {

// Also what a caught exception returns, so the host cannot tell it from a job that failed with -1.
constexpr int32_t kJobFailed = -1;

// Runs body and passes its result through. An exception of any type ends here, because letting one
// cross the C interface into a host that may not be C++ is undefined.
template <typename Body>
int32_t Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    return kJobFailed;
  }
}

// With no result to return, a failure here goes unreported: the host sees a normal return.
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

// Takes no call lock, since it reads no library-wide state and runs no dialog, so it can show its
// box while another thread's transfer runs.
int VELTRAX_CALL TestCallFun(int a, int b, const char* text) {
  return Guarded([&] { return TestCallFunCall(platform::SystemEnv(), a, b, text); });
}

void VELTRAX_CALL TestShowForm(void) {
  GuardedVoid([] { RunEmptyDialog(platform::SystemEnv()); });
}

int VELTRAX_CALL RecvDataFromScale(int scale_no, int data_type, int from_no, int to_no,
                                   const char* dest_file_name) {
  return Guarded([&] {
    return RecvCall(platform::SystemEnv(), scale_no, data_type, from_no, to_no, dest_file_name);
  });
}

int VELTRAX_CALL SendDataToScale(const char* scale_no_list, int data_type,
                                 const char* data_file_name, int data_format) {
  return Guarded([&] {
    return SendCall(platform::SystemEnv(), scale_no_list, data_type, data_file_name, data_format, 0,
                    false);
  });
}

int VELTRAX_CALL DeleteDataFromScale(const char* scale_no_list, int data_type, int from_no,
                                     int to_no) {
  return Guarded(
      [&] { return DeleteCall(platform::SystemEnv(), scale_no_list, data_type, from_no, to_no); });
}

// Despite the name it performs the transfer after its two boxes, with the same arguments and
// result as RecvDataFromScale.
int VELTRAX_CALL RecvDataFromScale_Test(int scale_no, int data_type, int from_no, int to_no,
                                        const char* dest_file_name) {
  return Guarded([&] {
    return RecvTestCall(platform::SystemEnv(), scale_no, data_type, from_no, to_no, dest_file_name);
  });
}

int VELTRAX_CALL SendDataToScale_Test(const char* scale_no_list, int data_type,
                                      const char* data_file_name, int data_format) {
  return Guarded([&] {
    return SendTestCall(platform::SystemEnv(), scale_no_list, data_type, data_file_name,
                        data_format);
  });
}

// Shows one box and then carries out the deletion; the box offers the code no answer to act on.
int VELTRAX_CALL DeleteDataFromScale_Test(const char* scale_no_list, int data_type, int from_no,
                                          int to_no) {
  return Guarded([&] {
    return DeleteTestCall(platform::SystemEnv(), scale_no_list, data_type, from_no, to_no);
  });
}

// Takes effect from the next transfer call, which copies the flag into its job's settings as it
// starts. The dialog of TestShowForm ignores it.
void VELTRAX_CALL DoNotShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().show_dialog = false;
  });
}

void VELTRAX_CALL ShowTransferDialog(void) {
  GuardedVoid([] {
    Serialised serialised(LibraryCallLock());
    Library().show_dialog = true;
  });
}

// Null or empty text clears the folder, and the next transfer call then fills in the host
// executable's folder. File names are appended directly to the stored path, so without the closing
// separator a folder "data" would lead to "dataScaleAddress.ini".
void VELTRAX_CALL SetApplicationPath(const char* path) {
  GuardedVoid([&] {
    Serialised serialised(LibraryCallLock());
    std::u16string folder =
        platform::SystemEnv().AnsiToUtf16(path != nullptr ? path : std::string_view());
    // A folder given without its separator gets one; the folder itself is not checked.
    if (!folder.empty() && folder.back() != platform::kPathSeparator)
      folder.push_back(platform::kPathSeparator);
    // Stored last, so if the conversion throws, the previous folder stays in force.
    Library().application_path = folder;
  });
}

// Passing true makes the log name this function and include DeleteFlag.
int VELTRAX_CALL SendOrDeleteDataToScale(const char* scale_no_list, int data_type,
                                         const char* data_file_name, int data_format,
                                         int delete_flag) {
  return Guarded([&] {
    return SendCall(platform::SystemEnv(), scale_no_list, data_type, data_file_name, data_format,
                    delete_flag, true);
  });
}

}  // extern "C"
