#include "veltrax/sync_record.h"

namespace veltrax::tool {
namespace {

void MarkUnknown(const SyncCall& call, ScaleState& state) {
  // A clear before this call may have left the state unknown already.
  if (!state.known) return;
  for (const std::string& key : call.keys) state.records[key] = kUnknownDigest;
}

void RecordDone(const SyncCall& call, const FileRecords& file, ScaleState& state) {
  if (call.kind == CallKind::Clear) {
    state.known = true;
    state.why_unknown.clear();
    return;
  }
  if (!state.known) return;
  for (const std::string& key : call.keys) {
    if (call.kind == CallKind::Send) {
      state.records[key] = file.records.at(key).digest;
    } else {
      state.records.erase(key);
    }
  }
}

}  // namespace

void MarkPending(const SyncCall& call, const std::vector<int>& scales,
                 const std::map<int, ScaleState*>& states) {
  for (int n : scales) {
    ScaleState& state = *states.at(n);
    if (call.kind == CallKind::Clear) {
      state.known = false;
      state.records.clear();
      state.why_unknown = "a clear of its table did not end";
      continue;
    }
    MarkUnknown(call, state);
  }
}

void RecordCall(const SyncCall& call, const FileRecords& file, const std::set<int>& done,
                const std::vector<int>& scales, const std::map<int, ScaleState*>& states) {
  for (int n : scales) {
    ScaleState& state = *states.at(n);
    if (done.count(n) != 0) {
      RecordDone(call, file, state);
    } else if (call.kind != CallKind::Clear) {
      MarkUnknown(call, state);
    }
  }
}

}  // namespace veltrax::tool
