// Detached worker threads on std::thread.
#include <system_error>
#include <thread>

#include "platform/thread.h"

namespace veltrax::platform {

bool StartDetachedThread(std::function<void()> body) {
  try {
    std::thread worker([body = std::move(body)]() {
      // Nothing may escape a thread: an exception here would end the host.
      try {
        body();
      } catch (...) {
      }
    });
    worker.detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace veltrax::platform
