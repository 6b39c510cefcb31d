// What sees the bytes of an exchange: every message a worker sends and every
// reply (or answer of the relay's login) it receives, as they pass. The
// wire trace is one; nothing else need be.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrax {

class WireObserver {
 public:
  // Called on the worker's own thread, with the bytes as they went or came.
  virtual void Sent(const uint8_t* bytes, size_t size) = 0;
  virtual void Received(const uint8_t* bytes, size_t size) = 0;

 protected:
  ~WireObserver() = default;
};

}  // namespace veltrax
