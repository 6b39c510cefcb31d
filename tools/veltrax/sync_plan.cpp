/*
 * Turns a parsed data file and the last recorded state of the scales into an ordered list of
 * calls, reading nothing but its arguments. PlanSync first gives each scale an action by walking
 * file and state side by side, then groups scales whose differences match. Costs in milliseconds
 * next decide, group by group and then for the sum, whether differences stay or become full sends
 * through MakeFull. Calls are built only after those decisions are final, because MakeFull
 * overwrites the send and remove lists they are built from.
 */
#include "veltrax/sync_plan.h"

#include <algorithm>
#include <map>
#include <set>

namespace veltrax::tool {
namespace {

// Throws on a key that does not start as a number. PlanSync turns a keyed table that differs into
// a full send, so its keys do not get here through DeleteRuns.
uint32_t NumberOf(const std::string& key) { return uint32_t(std::stoul(key)); }

// What the scale lacks or holds otherwise, and what it holds that the file
// does not.
void Compare(const FileRecords& file, const ScaleState& state, ScalePlan* plan) {
  // Both are in key order: one walk through the two.
  auto held = state.records.begin();
  // With 2 and 3 in the file and 1, 2 and 4 held, 1 is removed, 2 has its digests compared, 3 is
  // added, and 4 is left for the loop after this one.
  for (const auto& [key, record] : file.records) {
    while (held != state.records.end() && held->first < key) {
      plan->remove.push_back(held->first);
      ++held;
    }
    if (held == state.records.end() || held->first != key) {
      plan->send.push_back(key);
      ++plan->added;
      // held stays where it is: its key is greater than this one and may still match a later
      // record.
      continue;
    }
    if (held->second != record.digest) {
      plan->send.push_back(key);
      ++plan->changed;
    }
    ++held;
  }
  for (; held != state.records.end(); ++held) plan->remove.push_back(held->first);
}

std::vector<std::string> AllKeys(const FileRecords& file) {
  std::vector<std::string> keys;
  for (const auto& entry : file.records) keys.push_back(entry.first);
  return keys;
}

long long FullCost(const FileRecords& file, size_t scales) {
  // No scales means no call, so not even the fixed kCallMs is charged.
  if (scales == 0) return 0;
  return CallCost(CallKind::Clear, 1, scales) + CallCost(CallKind::Send, file.frames, scales);
}

// Each delete run pays kCallMs again, so scattered deletes cost far more than adjacent ones: for
// one scale, removing 3, 4 and 5 takes 253 ms, removing 3, 5 and 7 takes 753 ms.
long long DifferenceCost(const FileRecords& file, const ScalePlan& plan, size_t scales) {
  long long cost =
      plan.send.empty() ? 0 : CallCost(CallKind::Send, FramesFor(file, plan.send.size()), scales);
  for (const DeleteRun& run : DeleteRuns(plan.remove)) {
    cost += CallCost(CallKind::DeleteRange, (long long)run.to - run.from + 1, scales);
  }
  return cost;
}

// Built with the scales moved in: a copy assignment of the list draws a
// false null-argument warning from GCC's optimizer.
SyncCall MakeCall(CallKind kind, std::vector<int> scales, int frames) {
  SyncCall call;
  call.kind = kind;
  call.scales = std::move(scales);
  call.frames = frames;
  return call;
}

void MakeFull(const FileRecords& file, ScalePlan* plan, const std::string& reason) {
  plan->action = ScaleAction::Full;
  plan->reason = reason;
  plan->send = AllKeys(file);
  // The clear that opens a full send covers the deletes too.
  plan->remove.clear();
  plan->added = plan->changed = 0;
}

}  // namespace

// Leaves action at UpToDate and does not look at state.known, so the result has to be judged by
// its send and remove lists.
ScalePlan CompareWithState(const FileRecords& file, const ScaleState& state) {
  ScalePlan plan;
  plan.scale = state.scale;
  Compare(file, state, &plan);
  return plan;
}

// Needs at least one scale. Frames count once however many scales share the call, since those
// overlap: 10 frames to 4 scales are 250 + 300 + 15 = 565 ms as a send, 275 ms as deletes.
long long CallCost(CallKind kind, long long frames, size_t scales) {
  const int per_frame = kind == CallKind::Send ? kFrameMs : kDeleteOrderMs;
  return kCallMs + frames * per_frame + (long long)kStartGapMs * (long long)(scales - 1);
}

// One delete call per run of consecutive removed numbers. Runs are never
// joined across a gap: a delete order for a number the scale does not hold
// harms nothing, but it is a frame more than the removed records need.
std::vector<DeleteRun> DeleteRuns(const std::vector<std::string>& remove) {
  std::vector<DeleteRun> runs;
  for (const auto& [from, to] : NumberRuns(remove)) {
    DeleteRun run;
    run.from = from;
    run.to = to;
    // The end is tested inside the loop because n <= to would hold forever if to were the largest
    // uint32_t.
    for (uint32_t n = from;; ++n) {
      run.keys.push_back(std::to_string(n));
      if (n == to) break;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

std::vector<std::pair<uint32_t, uint32_t>> NumberRuns(const std::vector<std::string>& keys) {
  std::vector<uint32_t> numbers;
  for (const std::string& key : keys) numbers.push_back(NumberOf(key));
  // Keys arrive in text order, where "10" and "11" come before "9"; sorted as numbers they form
  // the single run 9 to 11.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (uint32_t n : numbers) {
    if (!runs.empty() && runs.back().second + 1 == n) {
      runs.back().second = n;
    } else {
      runs.push_back({n, n});
    }
  }
  return runs;
}

SyncPlan PlanSync(int table, const FileRecords& file, const std::vector<ScaleState>& states,
                  bool force_full) {
  SyncPlan result;
  for (const ScaleState& state : states) {
    ScalePlan plan;
    plan.scale = state.scale;
    // Comes before the state is looked at, so --full also resends to scales that are up to date.
    if (force_full) {
      MakeFull(file, &plan, "--full was given");
    } else if (!state.known) {
      MakeFull(file, &plan, "what it holds is unknown: " + state.why_unknown);
    } else {
      Compare(file, state, &plan);
      const bool differs = !plan.send.empty() || !plan.remove.empty();
      // Must stay ahead of any step that reads keys as numbers.
      if (differs && IsKeyedTable(table)) {
        MakeFull(file, &plan,
                 "table " + std::to_string(table) +
                     " can only be cleared whole, and records of it changed");
      } else if (std::find(plan.remove.begin(), plan.remove.end(), "0") != plan.remove.end()) {
        // A delete of number 0 is the order that clears the whole table.
        MakeFull(file, &plan, "record 0 went from the file, and no delete takes number 0 alone");
      } else if (differs) {
        plan.action = ScaleAction::Difference;
      }
    }
    result.scales.push_back(std::move(plan));
  }

  // Scales with the same difference share its calls.
  std::map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < result.scales.size(); ++i) {
    const ScalePlan& plan = result.scales[i];
    if (plan.action != ScaleAction::Difference) continue;
    // Keys alone are enough: the data sent comes from the file, so two scales with different old
    // digests for a record still need the same call. The bar keeps sending 1 and deleting 2
    // ("1,|2,") apart from sending both ("1,2,|").
    std::string signature;
    for (const std::string& key : plan.send) signature += key + ",";
    signature += "|";
    for (const std::string& key : plan.remove) signature += key + ",";
    groups[signature].push_back(i);
  }
  // The groups run in the order of their first scales.
  std::vector<std::vector<size_t>> ordered;
  for (auto& group : groups) ordered.push_back(group.second);
  // Index lists are ascending and share no index, so their first elements decide the order.
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::vector<size_t>> differences;
  for (const std::vector<size_t>& group : ordered) {
    const ScalePlan& first = result.scales[group.front()];
    const long long cost = DifferenceCost(file, first, group.size());
    const long long full = FullCost(file, group.size());
    // A tie goes to the full send. For one scale and a file of 10 frames a full send takes 801 ms:
    // three separate deletes (753 ms) stay a difference, four (1004 ms) do not.
    if (cost < full) {
      differences.push_back(group);
      continue;
    }
    for (size_t i : group) {
      MakeFull(file, &result.scales[i],
               "its difference (" + std::to_string(first.send.size()) + " to send, " +
                   std::to_string(first.remove.size()) + " to delete) takes about " +
                   std::to_string(cost) + " ms, a full send " + std::to_string(full) + " ms");
    }
  }

  // Worked out afresh at each use, since actions can still change between the two.
  auto full_scales = [&result] {
    std::vector<size_t> full;
    for (size_t i = 0; i < result.scales.size(); ++i) {
      if (result.scales[i].action == ScaleAction::Full) full.push_back(i);
    }
    return full;
  };
  size_t working = 0;
  for (const ScalePlan& plan : result.scales) working += plan.action != ScaleAction::UpToDate;
  long long planned = FullCost(file, full_scales().size());
  for (const auto& group : differences) {
    planned += DifferenceCost(file, result.scales[group.front()], group.size());
  }
  result.full_ms = FullCost(file, states.size());
  const long long all_full = FullCost(file, working);
  // Groups that each beat a full send can lose together: three scales with different one-frame
  // sends take 3 x 280 = 840 ms, while one full send of 10 frames to all three takes 821 ms.
  // Scales that are up to date count on neither side.
  if (!differences.empty() && planned > all_full) {
    // The groups one after another would take longer than one full send.
    const std::string reason = std::to_string(differences.size()) +
                               " groups of differences would take about " +
                               std::to_string(planned) + " ms, one full send to every scale " +
                               std::to_string(all_full) + " ms";
    for (const auto& group : differences) {
      for (size_t i : group) MakeFull(file, &result.scales[i], reason);
    }
    // Keeps the loop at the end from building difference calls for scales that now get a full
    // send.
    differences.clear();
    planned = all_full;
  }
  result.planned_ms = working == 0 ? 0 : planned;

  const std::vector<size_t> full = full_scales();
  if (!full.empty()) {
    // Cleared first, so the scale holds exactly the file: records it had
    // that nobody knew of go too.
    std::vector<int> scales;
    for (size_t i : full) scales.push_back(result.scales[i].scale);
    const SyncCall clear = MakeCall(CallKind::Clear, scales, 1);
    SyncCall send = MakeCall(CallKind::Send, scales, file.frames);
    send.keys = AllKeys(file);
    result.calls.push_back(clear);
    // For an empty file the clear alone does the work, and the scale is counted one frame.
    if (!send.keys.empty()) result.calls.push_back(send);
    for (size_t i : full) result.scales[i].frames = 1 + (send.keys.empty() ? 0 : file.frames);
  }
  for (const auto& group : differences) {
    // Any member could stand for the group, as their send and remove lists are equal.
    const ScalePlan& first = result.scales[group.front()];
    std::vector<int> scales;
    for (size_t i : group) scales.push_back(result.scales[i].scale);
    int frames = 0;
    // Marks where this group's calls begin, so its delete calls can be counted once they are
    // added.
    const int calls_before = int(result.calls.size());
    if (!first.send.empty()) {
      SyncCall send = MakeCall(CallKind::Send, scales, FramesFor(file, first.send.size()));
      send.keys = first.send;
      frames += send.frames;
      result.calls.push_back(send);
    }
    for (const DeleteRun& run : DeleteRuns(first.remove)) {
      SyncCall remove = MakeCall(CallKind::DeleteRange, scales, int(run.to - run.from + 1));
      remove.from = run.from;
      remove.to = run.to;
      remove.keys = run.keys;
      frames += remove.frames;
      result.calls.push_back(remove);
    }
    // Two frames to send and 5, 6 and 9 to delete give 2 + 2 + 1 = 5 frames and, with the send
    // left out, 2 delete calls.
    for (size_t i : group) {
      result.scales[i].frames = frames;
      result.scales[i].delete_calls =
          int(result.calls.size()) - calls_before - (first.send.empty() ? 0 : 1);
    }
  }
  return result;
}

}  // namespace veltrax::tool
