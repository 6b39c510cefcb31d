// A worker's reporter that remembers its last report, so that the worker can
// learn of Stop while it waits for a scale, not only when it makes progress:
// the last progress report is repeated now and then, and its result says
// whether to go on.
#pragma once

#include <cstdint>
#include <string>

#include "handoff/reporter.h"
#include "platform/env.h"

namespace veltrax {

class StopProbingReporter {
 public:
  // A second between repeats: where a wait is cut into slices (a side whose
  // stop signal has no handle, or a worker without one), Stop is seen within
  // about a second, and one report a second costs the dialog nothing. A
  // wait that selects on the signal ends when it is raised and asks nothing
  // in between.
  static constexpr uint32_t kStopProbeMs = 1000;

  // stop, when not null, is the job's Stop: once raised, StopSeen is true
  // without asking.
  StopProbingReporter(platform::Env& env, const WorkerReporter& report,
                      const platform::StopSignal* stop = nullptr)
      : env_(env), report_(report), stop_signal_(stop) {}

  // Makes the report. A Transferring report that returns 0 marks Stop; the
  // results of the other states are not used.
  int operator()(WorkerState state, int32_t progress, int32_t count);

  // The report itself, for the final states of the connection phase.
  const WorkerReporter& Raw() const { return report_; }
  // Keeps the worker's last facts for its row's reason.
  void Detail(const std::string& text) const { report_.Detail(text); }

  // True once Stop was seen. Once the transfer phase has begun, repeats the
  // last Transferring report when kStopProbeMs have passed since the last
  // report, to ask. Worker thread only.
  bool StopSeen();

 private:
  platform::Env& env_;
  const WorkerReporter& report_;
  const platform::StopSignal* stop_signal_;
  bool transferring_ = false;
  bool stop_ = false;
  int32_t progress_ = 0;
  int32_t count_ = 0;
  uint32_t last_tick_ = 0;
};

}  // namespace veltrax
