// unload_host MODULE FOLDER: loads MODULE (a build of the library) with
// dlopen, runs a send whose worker is still waiting on its scale when the
// call returns after a stop, and unloads the module right away, as a host
// that is done with the library does. The worker must not run in unmapped
// code, and the module must really go once the worker has ended. Exits 0
// when both hold; a worker left running in unmapped code ends the process.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/loopback_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& what) {
  std::fprintf(stderr, "FAIL %s\n", what.c_str());
  return 1;
}

// release: set once the module is unloaded; the scale then lets go.
int StopThenUnload(const std::string& module, const std::string& folder,
                   const veltrax::testing::LoopbackPeer& scale, std::atomic<bool>& release) {
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return Fail(std::string("dlopen: ") + dlerror());
  using StoppedSend = int (*)(const char*, int);
  auto run = reinterpret_cast<StoppedSend>(dlsym(library, "UnloadTestStoppedSend"));
  if (run == nullptr) return Fail("no UnloadTestStoppedSend in the module");

  const int result = run(folder.c_str(), scale.Port());
  if (result != 99) return Fail("the stopped send returned " + std::to_string(result));
  if (scale.Accepted() < 1) return Fail("the worker never reached the scale");
  dlclose(library);

  // The worker wakes in the module's code now.
  release = true;
  const Clock::time_point start = Clock::now();
  for (;;) {
    void* still = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still == nullptr) break;
    dlclose(still);
    if (Clock::now() - start > std::chrono::seconds(30)) {
      return Fail("the module stayed loaded 30 s after its last call");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::printf("ok: the module stayed mapped for its worker and went after it\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: unload_host MODULE FOLDER");
  std::string folder = argv[2];
  if (folder.back() != '/') folder += '/';
  // The scale takes the first connection and never answers while it is
  // held; once released it closes every connection, so the worker's tries
  // fail fast and it ends.
  std::atomic<bool> release{false};
  veltrax::testing::LoopbackPeer scale([&](veltrax::testing::PeerLink& link) {
    while (!release) link.Pause(20);
  });
  const int code = StopThenUnload(argv[1], folder, scale, release);
  release = true;
  return code;
}
