// Detached worker threads that keep the library loaded until they end: after
// a stop the host may unload the library while workers are still finishing.
#include <windows.h>

#include <memory>

#include "platform/system/thread.h"

namespace veltrax::platform {
namespace {

struct Start {
  std::function<void()> body;
  HMODULE module = nullptr;
};

DWORD WINAPI RunDetached(LPVOID param) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<Start> start(static_cast<Start*>(param));
    module = start->module;
    // Nothing may escape a thread: an exception here would end the host.
    try {
      start->body();
    } catch (...) {
    }
  }
  // Drops the reference and ends the thread without returning into code
  // that may be gone by then.
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  auto start = std::make_unique<Start>();
  start->body = std::move(body);
  // The reference is taken here, before the thread exists, so the host cannot
  // unload the library between CreateThread and the thread's first step.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&RunDetached), &start->module)) {
    return false;
  }
  HMODULE module = start->module;
  HANDLE thread = CreateThread(nullptr, 0, RunDetached, start.get(), 0, nullptr);
  if (thread == nullptr) {
    FreeLibrary(module);
    return false;
  }
  start.release();  // the thread owns it now
  CloseHandle(thread);
  return true;
}

}  // namespace veltrax::platform
