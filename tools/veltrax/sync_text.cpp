#include "veltrax/sync_text.h"

namespace veltrax::tool {

std::string ListText(const std::vector<int>& scales) {
  std::string text;
  for (int n : scales) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

std::string RunsText(int table, const std::vector<std::string>& keys) {
  std::string text;
  if (SyncKeyOf(table) != records::SyncKey::Number) {
    for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
    return text;
  }
  for (const auto& [from, to] : NumberRuns(keys)) {
    text += (text.empty() ? "" : " ") + std::to_string(from);
    if (to != from) text += "-" + std::to_string(to);
  }
  return text;
}

const char* ActionName(ScaleAction action) {
  switch (action) {
    case ScaleAction::UpToDate:
      return "up to date";
    case ScaleAction::Difference:
      return "difference";
    case ScaleAction::Full:
      return "full";
  }
  return "";
}

const char* CallName(CallKind kind) {
  switch (kind) {
    case CallKind::Send:
      return "send";
    case CallKind::DeleteRange:
      return "delete";
    case CallKind::Clear:
      return "clear";
  }
  return "";
}

std::string PlanText(const ScalePlan& plan, int table) {
  if (plan.action == ScaleAction::UpToDate) return "holds the file already; nothing sent";
  const std::string frames = std::to_string(plan.frames) + " frames";
  if (plan.action == ScaleAction::Full) {
    return "full send (" + plan.reason + "): cleared, then sent " +
           std::to_string(plan.send.size()) + " records, " + frames;
  }
  std::string text = "sent " + std::to_string(plan.send.size()) + " (" +
                     std::to_string(plan.added) + " new, " + std::to_string(plan.changed) +
                     " changed), deleted " + std::to_string(plan.remove.size());
  // Keyed records go only in a full send: the calls are counted for numbers.
  if (SyncKeyOf(table) == records::SyncKey::Number && !plan.remove.empty()) {
    text += " in " + std::to_string(plan.delete_calls) + " calls";
  }
  return text + ", " + frames;
}

}  // namespace veltrax::tool
