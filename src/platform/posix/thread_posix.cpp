// Detached worker threads that keep the library mapped until they end: after
// a stop the host may dlclose the library while workers are still finishing.
#include <dlfcn.h>
#include <pthread.h>

#include <memory>

#include "platform/system/thread.h"

namespace veltrax::platform {
namespace {

// The thread's reference on the library cannot be dropped by the library's
// own code: the last dlclose unmaps that code while it still runs. So the
// reference is held as the thread's value of this key, whose destructor is
// dlclose itself: the C library calls it once the thread's function has
// returned, from its own code, and returns into its own code.
class ReferenceKey {
 public:
  ReferenceKey() {
    // dlclose returns an int that the C library ignores; the signature the
    // key wants differs only in that.
    using Destructor = void (*)(void*);
    made_ = pthread_key_create(
                &key_, reinterpret_cast<Destructor>(reinterpret_cast<void (*)()>(&dlclose))) == 0;
  }
  // Runs when the library unloads: by then no worker holds a reference, so
  // the key has no values left that want a destructor.
  ~ReferenceKey() {
    if (made_) pthread_key_delete(key_);
  }
  ReferenceKey(const ReferenceKey&) = delete;
  ReferenceKey& operator=(const ReferenceKey&) = delete;

  bool Made() const { return made_; }
  pthread_key_t Key() const { return key_; }

 private:
  pthread_key_t key_{};
  bool made_ = false;
};

const ReferenceKey& Key() {
  static const ReferenceKey key;
  return key;
}

// A reference on the shared library this code is part of, or null when it is
// linked into the program itself (nothing can unload it then).
void* TakeLibraryReference() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&TakeLibraryReference), &info) == 0 ||
      info.dli_fname == nullptr) {
    return nullptr;
  }
  // NOLOAD: only a new reference on what is already loaded.
  return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

struct Start {
  std::function<void()> body;
  void* library = nullptr;
};

void* RunDetached(void* param) {
  std::unique_ptr<Start> start(static_cast<Start*>(param));
  // From here on the C library drops the reference when the thread ends.
  if (start->library != nullptr) pthread_setspecific(Key().Key(), start->library);
  // Nothing may escape a thread: an exception here would end the host.
  try {
    start->body();
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  try {
    auto start = std::make_unique<Start>();
    start->body = std::move(body);
    // The reference is taken before the thread exists, so the host cannot
    // unload the library between the thread's creation and its first step.
    if (Key().Made()) start->library = TakeLibraryReference();
    void* const library = start->library;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &RunDetached, start.get()) != 0) {
      if (library != nullptr) dlclose(library);
      return false;
    }
    start.release();  // the thread owns it now
    pthread_detach(thread);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace veltrax::platform
