#include "veltrax/sync_verify.h"

#include "veltrax.h"
#include "veltrax/sync_records.h"
#include "veltrax/sync_steps.h"

namespace veltrax::tool {

void DistrustDisagreements(const ScaleState& recorded, ScaleState* received) {
  if (!recorded.known || !received->known) return;
  for (auto& [key, digest] : received->records) {
    const auto sent = recorded.records.find(key);
    if (sent == recorded.records.end() || sent->second == kUnknownDigest) continue;
    if (sent->second != digest) digest = kUnknownDigest;
  }
}

ScaleState ReceivedState(platform::Env& env, const Command& command, const SyncTarget& target,
                         const SyncIo& io) {
  ScaleState state;
  state.scale = target.scale;
  state.table = command.table;
  state.address = target.address;
  state.port = target.port;
  Command recv = StepOf(command, CommandKind::Recv);
  recv.scale = target.scale;
  recv.as_host_file = true;
  recv.file = TmpText(env, command.app_dir, "verify");
  CallSummary report;
  const int result = io.run_job(recv, &report);
  if (result == VELTRAX_OK) {
    // Read back as a send would convert it: the digests are of the bytes a
    // send of what the scale holds would send.
    const FileRecords held = ReadFileRecords(env, command.app_dir, recv.file, command.table);
    if (held.problem.empty()) {
      state.known = true;
      state.received = true;
      for (const auto& [key, record] : held.records) state.records[key] = record.digest;
      DistrustDisagreements(LoadScaleState(env, command.app_dir, target.scale, command.table,
                                           target.address, target.port),
                            &state);
    } else {
      state.why_unknown = "what --verify received cannot be read back: " + held.problem;
    }
  } else {
    state.why_unknown = "the receive of --verify ended with " + std::to_string(result);
  }
  (void)env.DeleteFileAt(env.AnsiToUtf16(recv.file));
  return state;
}

}  // namespace veltrax::tool
