// Where the wire trace of a job goes: the command-line host's writer (its
// -v) and, when ScaleAddress.ini asks for it, the job log. Each worker takes
// the trace of the job current when it opens its connection, so a worker
// that outlives its job never writes into the next one's.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace veltrax {

// Takes text of whole lines ended by "\n". Called from worker threads, one
// at a time (the trace serialises them).
using WireTraceWriter = std::function<void(const std::string& text)>;

// The writer of the host program's own trace, for every later job; an empty
// one ends it. Call between transfer calls.
void SetHostWireTrace(WireTraceWriter writer);

// At the start of each transfer call, on the caller's thread: the job's
// trace goes to the host's writer and to log_writer (empty: not to a log).
void BeginJobWireTrace(WireTraceWriter log_writer);

// The current job's trace, or null when nothing traces. Any thread.
std::shared_ptr<const WireTraceWriter> CurrentWireTrace();

}  // namespace veltrax
