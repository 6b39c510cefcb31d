#include "veltrax/sync_plan.h"

#include <algorithm>
#include <map>

namespace veltrax::tool {
namespace {

using Group = std::vector<size_t>;  // indexes into SyncPlan::scales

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

// One scale on its own: up to date, its difference, or a full send.
ScalePlan DecideScale(int table, const FileRecords& file, const ScaleState& state,
                      bool force_full) {
  ScalePlan plan;
  plan.scale = state.scale;
  if (force_full) {
    MakeFull(file, &plan, "--full was given");
    return plan;
  }
  if (!state.known) {
    MakeFull(file, &plan, "what it holds is unknown: " + state.why_unknown);
    return plan;
  }
  Compare(file, state, &plan);
  const bool differs = !plan.send.empty() || !plan.remove.empty();
  if (differs && SyncKeyOf(table) == records::SyncKey::KeyTriple) {
    MakeFull(
        file, &plan,
        "table " + std::to_string(table) + " can only be cleared whole, and records of it changed");
  } else if (std::find(plan.remove.begin(), plan.remove.end(), "0") != plan.remove.end()) {
    // A delete of number 0 is the order that clears the whole table.
    MakeFull(file, &plan, "record 0 went from the file, and no delete takes number 0 alone");
  } else if (differs) {
    plan.action = ScaleAction::Difference;
  }
  return plan;
}

// Scales with the same difference, in the order of their first scales.
std::vector<Group> SameDifferences(const std::vector<ScalePlan>& scales) {
  std::map<std::string, Group> groups;
  for (size_t i = 0; i < scales.size(); ++i) {
    const ScalePlan& plan = scales[i];
    if (plan.action != ScaleAction::Difference) continue;
    std::string signature;
    for (const std::string& key : plan.send) signature += key + ",";
    signature += "|";
    for (const std::string& key : plan.remove) signature += key + ",";
    groups[signature].push_back(i);
  }
  std::vector<Group> ordered;
  for (auto& group : groups) ordered.push_back(group.second);
  std::sort(ordered.begin(), ordered.end());
  return ordered;
}

// The groups whose difference costs less than a full send of their own;
// the others get one.
std::vector<Group> CheaperDifferences(const FileRecords& file, std::vector<ScalePlan>* scales) {
  std::vector<Group> differences;
  for (const Group& group : SameDifferences(*scales)) {
    const ScalePlan& first = (*scales)[group.front()];
    const long long cost = DifferenceCost(file, first, group.size());
    const long long full = FullCost(file, group.size());
    if (cost < full) {
      differences.push_back(group);
      continue;
    }
    const std::string reason = "its difference (" + std::to_string(first.send.size()) +
                               " to send, " + std::to_string(first.remove.size()) +
                               " to delete) takes about " + std::to_string(cost) +
                               " ms, a full send " + std::to_string(full) + " ms";
    for (size_t i : group) MakeFull(file, &(*scales)[i], reason);
  }
  return differences;
}

size_t CountOf(const std::vector<ScalePlan>& scales, bool (*counted)(const ScalePlan&)) {
  return size_t(std::count_if(scales.begin(), scales.end(), counted));
}
bool IsFull(const ScalePlan& plan) { return plan.action == ScaleAction::Full; }
bool IsWorking(const ScalePlan& plan) { return plan.action != ScaleAction::UpToDate; }

// The planned time; when the groups one after another would take longer
// than one full send to every scale that needs anything, they all get one.
long long ChooseOverall(const FileRecords& file, std::vector<ScalePlan>* scales,
                        std::vector<Group>* differences) {
  const size_t working = CountOf(*scales, IsWorking);
  if (working == 0) return 0;
  long long planned = FullCost(file, CountOf(*scales, IsFull));
  for (const Group& group : *differences) {
    planned += DifferenceCost(file, (*scales)[group.front()], group.size());
  }
  const long long all_full = FullCost(file, working);
  if (differences->empty() || planned <= all_full) return planned;
  const std::string reason = std::to_string(differences->size()) +
                             " groups of differences would take about " + std::to_string(planned) +
                             " ms, one full send to every scale " + std::to_string(all_full) +
                             " ms";
  for (const Group& group : *differences) {
    for (size_t i : group) MakeFull(file, &(*scales)[i], reason);
  }
  differences->clear();
  return all_full;
}

// Cleared first, so the scale holds exactly the file: records it had that
// nobody knew of go too.
void AddFullCalls(const FileRecords& file, SyncPlan* plan) {
  std::vector<int> scales;
  for (const ScalePlan& scale : plan->scales) {
    if (IsFull(scale)) scales.push_back(scale.scale);
  }
  if (scales.empty()) return;
  const SyncCall clear = MakeCall(CallKind::Clear, scales, 1);
  SyncCall send = MakeCall(CallKind::Send, scales, file.frames);
  send.keys = AllKeys(file);
  plan->calls.push_back(clear);
  if (!send.keys.empty()) plan->calls.push_back(send);
  for (ScalePlan& scale : plan->scales) {
    if (IsFull(scale)) scale.frames = 1 + (send.keys.empty() ? 0 : file.frames);
  }
}

// A group's send of what it lacks, then one delete per run of removed numbers.
void AddDifferenceCalls(const FileRecords& file, const Group& group, SyncPlan* plan) {
  const ScalePlan& first = plan->scales[group.front()];
  std::vector<int> scales;
  for (size_t i : group) scales.push_back(plan->scales[i].scale);
  int frames = 0, deletes = 0;
  if (!first.send.empty()) {
    SyncCall send = MakeCall(CallKind::Send, scales, FramesFor(file, first.send.size()));
    send.keys = first.send;
    frames += send.frames;
    plan->calls.push_back(send);
  }
  for (const DeleteRun& run : DeleteRuns(first.remove)) {
    SyncCall remove = MakeCall(CallKind::DeleteRange, scales, int(run.to - run.from + 1));
    remove.from = run.from;
    remove.to = run.to;
    remove.keys = run.keys;
    frames += remove.frames;
    ++deletes;
    plan->calls.push_back(remove);
  }
  for (size_t i : group) {
    plan->scales[i].frames = frames;
    plan->scales[i].delete_calls = deletes;
  }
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

SyncPlan PlanSync(int table, const FileRecords& file, const std::vector<ScaleState>& states,
                  bool force_full) {
  SyncPlan plan;
  for (const ScaleState& state : states) {
    plan.scales.push_back(DecideScale(table, file, state, force_full));
  }
  std::vector<Group> differences = CheaperDifferences(file, &plan.scales);
  plan.planned_ms = ChooseOverall(file, &plan.scales, &differences);
  plan.full_ms = FullCost(file, states.size());
  AddFullCalls(file, &plan);
  for (const Group& group : differences) AddDifferenceCalls(file, group, &plan);
  return plan;
}

}  // namespace veltrax::tool
