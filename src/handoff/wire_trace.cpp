// The writers of the current job's wire trace.
#include "handoff/wire_trace.h"

#include <mutex>
#include <utility>

namespace veltrax {
namespace {

struct TraceState {
  std::mutex lock;
  WireTraceWriter host;
  std::shared_ptr<const WireTraceWriter> job;
};

// Destroyed with the library, so that loading and unloading it again and
// again keeps no memory. Workers read it only as they open their
// connection, during the call that started them.
TraceState& State() {
  static TraceState state;
  return state;
}

}  // namespace

void SetHostWireTrace(WireTraceWriter writer) {
  TraceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.host = std::move(writer);
}

void BeginJobWireTrace(WireTraceWriter log_writer) {
  TraceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.host && !log_writer) {
    state.job.reset();
    return;
  }
  // One lock per job's trace: the workers of a job write one event at a
  // time, so the lines of two events never mix.
  auto serialised = std::make_shared<std::mutex>();
  state.job = std::make_shared<const WireTraceWriter>(
      [serialised, host = state.host, log = std::move(log_writer)](const std::string& text) {
        std::lock_guard<std::mutex> one_at_a_time(*serialised);
        if (host) host(text);
        if (log) log(text);
      });
}

std::shared_ptr<const WireTraceWriter> CurrentWireTrace() {
  TraceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.job;
}

}  // namespace veltrax
