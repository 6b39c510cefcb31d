// code_page_cycles LIBRARY: loads and unloads LIBRARY (libveltrax.so) again
// and again, each time making it convert text in the code page, and checks
// that the cycles do not leave memory behind. Exits 0 when they do not.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

// One cycle: load, set the application folder (an 8-bit text the library
// converts), unload.
bool Cycle(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "FAIL dlopen: %s\n", dlerror());
    return false;
  }
  using SetPath = void (*)(const char*);
  auto set_path = reinterpret_cast<SetPath>(dlsym(handle, "SetApplicationPath"));
  if (set_path == nullptr) {
    std::fprintf(stderr, "FAIL no SetApplicationPath\n");
    return false;
  }
  set_path("/tmp/\xC6\xBB\xB9\xFB");
  set_path("");
  return dlclose(handle) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // The first cycles load what the C library keeps for good (its converter
  // modules, the loader's own records); the ones after must not grow.
  constexpr int kWarmUp = 3;
  constexpr int kMeasured = 20;
  for (int i = 0; i < kWarmUp; ++i)
    if (!Cycle(argv[1])) return 1;
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < kMeasured; ++i)
    if (!Cycle(argv[1])) return 1;
  const size_t after = mallinfo2().uordblks;
  const long long per_cycle =
      (static_cast<long long>(after) - static_cast<long long>(before)) / kMeasured;
  std::printf("%lld bytes kept per load cycle\n", per_cycle);
  // A cycle that keeps its converters keeps tens of kilobytes.
  constexpr long long kAllowedPerCycle = 1024;
  if (per_cycle > kAllowedPerCycle) {
    std::fprintf(stderr, "FAIL each load cycle keeps %lld bytes\n", per_cycle);
    return 1;
  }
  return 0;
}
