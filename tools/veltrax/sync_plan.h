// What a sync does, decided before any call: per scale whether it is up to
// date, gets its difference or gets a full send (and why), and the calls
// that do it, with scales of the same difference sharing each call. Pure:
// no I/O, so every decision can be tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltrax/sync_records.h"
#include "veltrax/sync_runs.h"
#include "veltrax/sync_state.h"

namespace veltrax::tool {

// What the protocol and a call cost, in milliseconds, for choosing between
// a difference and a full send: each frame of a send waits 30 ms behind it,
// a delete order waits only for its reply, each scale of a call starts 5 ms
// after the one before it, and a call's dialog, connections and its end
// (the dialog notices it at a 200 ms poll) take about this much besides.
inline constexpr int kFrameMs = 30;
inline constexpr int kDeleteOrderMs = 1;
inline constexpr int kStartGapMs = 5;
inline constexpr int kCallMs = 250;

enum class ScaleAction { UpToDate, Difference, Full };

struct ScalePlan {
  int scale = 0;
  ScaleAction action = ScaleAction::UpToDate;
  std::string reason;               // Full: why
  std::vector<std::string> send;    // keys sent (Full: every key of the file)
  std::vector<std::string> remove;  // Difference: keys deleted
  int added = 0, changed = 0;       // of send, against the state
  int frames = 0;                   // frames the scale is sent
  int delete_calls = 0;             // Difference: the calls that delete
};

enum class CallKind { Send, DeleteRange, Clear };

struct SyncCall {
  CallKind kind = CallKind::Send;
  std::vector<int> scales;
  std::vector<std::string> keys;  // Send: the records; DeleteRange: the keys of the range
  uint32_t from = 0, to = 0;      // DeleteRange
  int frames = 0;                 // per scale
};

struct SyncPlan {
  std::vector<ScalePlan> scales;  // in the order given
  std::vector<SyncCall> calls;    // in the order they run
  long long planned_ms = 0;       // the protocol's floor for the calls
  long long full_ms = 0;          // the same for one full send to every scale
};

// The cost of one call of frames frames (or delete orders) to scales scales.
long long CallCost(CallKind kind, long long frames, size_t scales);

// states: one per scale, in order (their scale numbers are the scales').
// force_full: --full, every scale gets a full send.
SyncPlan PlanSync(int table, const FileRecords& file, const std::vector<ScaleState>& states,
                  bool force_full);

// The difference of one scale: what its state lacks or holds otherwise
// (send, with added and changed counted) and what it holds that the file
// has not (remove).
ScalePlan CompareWithState(const FileRecords& file, const ScaleState& state);

}  // namespace veltrax::tool
