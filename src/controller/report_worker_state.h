// The status text a worker's report shows in its row: the kind's and the
// state's text, translated, with the progress, count and seconds filled in.
#pragma once

#include <cstdint>
#include <string>

#include "controller/language.h"
#include "handoff/reporter.h"

namespace veltrax {

// The row text of a report. Any thread (the language serialises itself).
//   progress: per-mille of the frames done (shown as a whole percent)
//   count: records, delete frames or (blocks) 1024-byte blocks
//   seconds: since the worker started
//   blocks: the receive's table counts blocks, shown as kilobytes
std::u16string ReportText(ReportKind kind, WorkerState state, int32_t progress, int32_t count,
                          uint32_t seconds, bool blocks, Language& language);

// The row text of a worker of the kind that failed without a state of its
// own (a thread that could not start, a transfer that failed).
const char16_t* FailedText(ReportKind kind);

}  // namespace veltrax
