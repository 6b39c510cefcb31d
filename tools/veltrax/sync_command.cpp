#include "veltrax/sync_command.h"

#include <map>
#include <vector>

#include "veltrax.h"
#include "veltrax/address_books.h"
#include "veltrax/sync_execute.h"
#include "veltrax/sync_lock.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_records.h"
#include "veltrax/sync_report.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_targets.h"
#include "veltrax/sync_threads.h"
#include "veltrax/sync_verify.h"

namespace veltrax::tool {
namespace {

// Takes the folder's sync lock; the exit code when it cannot, else 0.
int TakeLock(platform::Env& env, const Command& command, const SyncIo& io, SyncLock* lock) {
  bool busy = false;
  (void)env.CreateFolder(env.AnsiToUtf16(StateFolder(command.app_dir)));
  if (lock->TryAcquire(env, StateFolder(command.app_dir) + "lock", &busy)) return 0;
  io.err(busy ? "veltrax: another sync is running on the application folder " +
                    WithSeparator(command.app_dir) +
                    "; this one sends nothing (run it again when that one has ended)\n"
              : "veltrax: cannot open the sync lock in " + StateFolder(command.app_dir) + "\n");
  return busy ? kExitSyncLocked : kExitUsage;
}

// The exit code of a file a sync cannot take, else 0.
int FileRefusal(const Command& command, const FileRecords& file, const SyncIo& io) {
  if (file.converted == -1) {
    io.err("veltrax: cannot read the data file \"" + command.file + "\"\n");
    return ExitCodeFor(VELTRAX_NO_FILE_OR_TABLE);
  }
  if (!file.problem.empty()) {
    io.err("veltrax: cannot sync \"" + command.file + "\": " + file.problem + "\n");
    return kExitUsage;
  }
  if (file.records.empty()) {
    io.err("veltrax: \"" + command.file + "\" gives no record of table " +
           std::to_string(command.table) +
           "; a sync of it would delete every record, so nothing is sent (delete does that)\n");
    return ExitCodeFor(VELTRAX_NOTHING_CONVERTED);
  }
  return 0;
}

// Each scale's state, once: 255 states of 10,000 records are millions of
// entries. --verify receives them, one scale after another (each receive
// is a job with its dialog), and records what it found.
std::vector<ScaleState> StatesOf(platform::Env& env, const Command& command,
                                 const std::vector<SyncTarget>& targets, const SyncIo& io) {
  std::vector<ScaleState> states(targets.size());
  if (command.verify) {
    for (size_t i = 0; i < targets.size(); ++i) {
      states[i] = ReceivedState(env, command, targets[i], io);
      if (!command.dry_run && states[i].known) {
        (void)SaveScaleState(env, command.app_dir, states[i]);
      }
    }
    return states;
  }
  ForEachOnThreads(env, targets.size(), [&](size_t i) {
    const SyncTarget& t = targets[i];
    states[i] = LoadScaleState(env, command.app_dir, t.scale, command.table, t.address, t.port);
  });
  return states;
}

}  // namespace

int RunSync(platform::Env& env, const Command& command, const SyncIo& io) {
  const AddressBooks books(env, command.app_dir);
  const std::string refusal = SettingsRefusal(books);
  if (!refusal.empty()) {
    io.err("veltrax: " + refusal + "\n");
    return kExitUsage;
  }
  const std::vector<SyncTarget> targets = TargetsOf(command, books);
  if (targets.empty()) {
    io.err("veltrax: no scale to sync: " + books.Files() +
           " names no scale with an IP (give one with -s LIST)\n");
    return kExitUsage;
  }
  SyncLock lock;
  if (!command.dry_run) {
    const int locked = TakeLock(env, command, io, &lock);
    if (locked != 0) return locked;
  }
  const FileRecords file = ReadFileRecords(env, command.app_dir, command.file, command.table);
  const int refused = FileRefusal(command, file, io);
  if (refused != 0) return refused;

  std::vector<ScaleState> states = StatesOf(env, command, targets, io);
  std::map<int, ScaleState*> by_scale;
  for (ScaleState& state : states) by_scale[state.scale] = &state;
  const SyncPlan plan = PlanSync(command.table, file, states, command.full);
  const SyncOutcome outcome =
      command.dry_run ? SyncOutcome{} : ExecuteSync(env, command, file, plan, by_scale, io);
  return ReportSync(command, targets, states, plan, outcome, io);
}

}  // namespace veltrax::tool
