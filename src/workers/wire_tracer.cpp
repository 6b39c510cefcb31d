// The worker's side of the wire trace.
#include "workers/wire_tracer.h"

#include "protocol/wire_trace_format.h"

namespace veltrax {
namespace {

std::string Two(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

void WireTracer::Begin(int32_t row, const std::string& host, int32_t port) {
  trace_ = CurrentWireTrace();
  peer_ = "row " + std::to_string(row) + " " + host + ":" + std::to_string(port);
  start_ = env_.TickCount();
}

void WireTracer::Sent(const uint8_t* bytes, size_t size) { Write(true, bytes, size); }

void WireTracer::Received(const uint8_t* bytes, size_t size) { Write(false, bytes, size); }

void WireTracer::Write(bool sent, const uint8_t* bytes, size_t size) {
  if (!trace_ || !*trace_) return;
  // The clock to the second, and the milliseconds since this worker's
  // connection began, which tell the time between a message and its reply.
  const platform::LocalDateTime now = env_.LocalNow();
  const uint32_t elapsed = static_cast<uint32_t>(env_.TickCount() - start_);
  const std::string prefix = Two(now.hour) + ":" + Two(now.minute) + ":" + Two(now.second) + " +" +
                             std::to_string(elapsed) + "ms " + peer_;
  (*trace_)(
      FormatWireEvent(prefix, sent ? WireDirection::Sent : WireDirection::Received, bytes, size));
}

}  // namespace veltrax
