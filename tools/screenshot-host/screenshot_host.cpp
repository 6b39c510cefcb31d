// A host for the dialog's screenshot: loads Veltrax.dll as a host
// application does, runs one send, and meanwhile, once the progress dialog
// has been on screen for a while, writes the dialog's screen rectangle to a
// file so that a script can capture the screen while the job still runs.
//
// screenshot_host APP_FOLDER SCALE_LIST DATA_FILE MARK_FILE DELAY_MS
// Exit code: 0 when the send ran (whatever its result) and the mark was
// written, 1 otherwise. Prints the send's result.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using SetApplicationPathFn = void(WINAPI*)(const char*);
using SendDataToScaleFn = int(WINAPI*)(const char*, int, const char*, int);

constexpr int kItemTable = 1207;

// GetProcAddress gives a generic function pointer; going through void*
// tells the compiler the real type is known.
template <typename Fn>
Fn Function(HMODULE dll, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}
constexpr DWORD kDialogWaitMs = 20000;

// The dialog once it is visible, or null after kDialogWaitMs.
HWND WaitForDialog() {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kDialogWaitMs) {
    HWND dialog = FindWindowW(L"TFrmTransfer", nullptr);
    if (dialog != nullptr && IsWindowVisible(dialog)) return dialog;
    Sleep(20);
  }
  return nullptr;
}

bool WriteMark(const char* path, HWND dialog) {
  RECT r{};
  if (!GetWindowRect(dialog, &r)) return false;
  FILE* mark = std::fopen(path, "w");
  if (mark == nullptr) return false;
  // The form that ImageMagick's -crop takes: WIDTHxHEIGHT+LEFT+TOP.
  std::fprintf(mark, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  return std::fclose(mark) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: screenshot_host APP_FOLDER SCALE_LIST DATA_FILE MARK_FILE DELAY_MS\n");
    return 1;
  }
  HMODULE dll = LoadLibraryW(L"Veltrax.dll");
  if (dll == nullptr) {
    std::fprintf(stderr, "Veltrax.dll did not load (error %lu)\n", GetLastError());
    return 1;
  }
  auto set_path = Function<SetApplicationPathFn>(dll, "SetApplicationPath");
  auto send = Function<SendDataToScaleFn>(dll, "SendDataToScale");
  if (set_path == nullptr || send == nullptr) {
    std::fprintf(stderr, "Veltrax.dll lacks its exports\n");
    return 1;
  }

  const char* mark_path = argv[4];
  const DWORD delay_ms = static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10));
  bool marked = false;
  // The watcher only reads the dialog's position; it never waits on the
  // dialog's thread.
  std::thread watcher([&] {
    HWND dialog = WaitForDialog();
    if (dialog == nullptr) return;
    Sleep(delay_ms);
    marked = WriteMark(mark_path, dialog);
  });

  set_path(argv[1]);
  const int result = send(argv[2], kItemTable, argv[3], 0);
  watcher.join();
  std::printf("SendDataToScale returned %d\n", result);
  std::fflush(stdout);
  FreeLibrary(dll);
  return marked ? 0 : 1;
}
