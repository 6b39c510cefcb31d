// load_cycles LIBRARY FOLDER: loads and unloads LIBRARY (libveltrax.so)
// again and again, each time making it run a call as far as its job start
// (settings, language, rows, code-page conversions, the tick counter), and
// checks that the cycles leave no memory behind. Exits 0 when they do not.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

using SetPath = void (*)(const char*);
using Delete = int (*)(const char*, int, int, int);

// One cycle: load, set the application folder (an 8-bit text the library
// converts), start a delete that the job start refuses (-3: table 1217 is not
// deleted), unload.
bool Cycle(const char* library, const std::string& folder) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "FAIL dlopen: %s\n", dlerror());
    return false;
  }
  auto set_path = reinterpret_cast<SetPath>(dlsym(handle, "SetApplicationPath"));
  auto remove = reinterpret_cast<Delete>(dlsym(handle, "DeleteDataFromScale"));
  if (set_path == nullptr || remove == nullptr) {
    std::fprintf(stderr, "FAIL the library lacks its functions\n");
    return false;
  }
  set_path(folder.c_str());
  const int refused = remove("1", 1217, 0, 0);
  set_path("");
  if (refused != -3) {
    std::fprintf(stderr, "FAIL the delete of table 1217 returned %d\n", refused);
    return false;
  }
  return dlclose(handle) == 0;
}

bool WriteAddresses(const std::string& folder) {
  FILE* file = std::fopen((folder + "ScaleAddress.ini").c_str(), "wb");
  if (file == nullptr) return false;
  const char text[] = "[1]\r\nIP=127.0.0.1\r\nPORT=9\r\n";
  const bool written = std::fwrite(text, 1, sizeof text - 1, file) == sizeof text - 1;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string folder = argv[2];
  if (folder.back() != '/') folder += '/';
  if (!WriteAddresses(folder)) return 2;
  // The first cycles load what the C library keeps for good (its converter
  // modules, the loader's own records); the ones after must not grow.
  constexpr int kWarmUp = 3;
  constexpr int kMeasured = 20;
  for (int i = 0; i < kWarmUp; ++i)
    if (!Cycle(argv[1], folder)) return 1;
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < kMeasured; ++i)
    if (!Cycle(argv[1], folder)) return 1;
  const size_t after = mallinfo2().uordblks;
  const long long per_cycle =
      (static_cast<long long>(after) - static_cast<long long>(before)) / kMeasured;
  std::printf("%lld bytes kept per load cycle\n", per_cycle);
  // The C library itself keeps some 100 bytes per load of a library with
  // thread-local data; a cycle that keeps its code-page converters keeps
  // 66 KB. Smaller leaks of the library's own are found by the leak checker
  // of the AddressSanitizer build, which this program runs under there.
  constexpr long long kAllowedPerCycle = 1024;
  if (per_cycle > kAllowedPerCycle) {
    std::fprintf(stderr, "FAIL each load cycle keeps %lld bytes\n", per_cycle);
    return 1;
  }
  return 0;
}
