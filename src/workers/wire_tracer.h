// A worker's part of the wire trace: the peer and the time of each message
// and reply, handed with their bytes to the trace's text and its writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "handoff/wire_trace.h"
#include "platform/env.h"
#include "protocol/wire_observer.h"

namespace veltrax {

class WireTracer final : public WireObserver {
 public:
  // Its clock and ticks are env's.
  explicit WireTracer(platform::Env& env) : env_(env) {}

  // Takes the current job's trace for the row's peer; nothing is traced
  // when the job has none.
  void Begin(int32_t row, const std::string& host, int32_t port);

  // This tracer when the job traces, else nullptr (what RelayLogin takes).
  WireObserver* Observer() { return trace_ ? this : nullptr; }

  void Sent(const uint8_t* bytes, size_t size) override;
  void Received(const uint8_t* bytes, size_t size) override;

 private:
  void Write(bool sent, const uint8_t* bytes, size_t size);

  platform::Env& env_;
  std::shared_ptr<const WireTraceWriter> trace_;
  std::string peer_;
  uint32_t start_ = 0;
};

}  // namespace veltrax
