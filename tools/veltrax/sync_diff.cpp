// `veltrax diff`: what differs between a host data file and what one scale
// holds, by its recorded state or by a receive; nothing is sent.
#include <utility>
#include <vector>

#include "veltrax.h"
#include "veltrax/address_books.h"
#include "veltrax/json_text.h"
#include "veltrax/sync_command.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_records.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_targets.h"
#include "veltrax/sync_text.h"
#include "veltrax/sync_verify.h"

namespace veltrax::tool {
namespace {

struct Difference {
  std::vector<std::string> added, changed, removed;
  bool differs = false;  // or the state is unknown
};

Difference DifferenceOf(const FileRecords& file, const ScaleState& state) {
  Difference d;
  const ScalePlan compared = CompareWithState(file, state);
  for (const std::string& key : compared.send) {
    (state.records.count(key) == 0 ? d.added : d.changed).push_back(key);
  }
  d.removed = compared.remove;
  d.differs = !state.known || !d.added.empty() || !d.changed.empty() || !d.removed.empty();
  return d;
}

std::string DiffJson(const Command& command, const SyncTarget& target, const ScaleState& state,
                     const Difference& d, const std::string& sync) {
  JsonWriter w;
  w.BeginObject()
      .Key("command")
      .String("diff")
      .Key("scale")
      .Number(target.scale)
      .Key("table")
      .Number(command.table)
      .Key("against")
      .String(command.verify ? "receive" : "state")
      .Key("known")
      .Bool(state.known)
      .Key("reason")
      .String(state.why_unknown);
  for (const auto& [name, keys] :
       {std::pair<const char*, const std::vector<std::string>&>{"new", d.added},
        {"changed", d.changed},
        {"deleted", d.removed}}) {
    w.Key(name).BeginArray();
    for (const std::string& key : keys) w.String(key);
    w.EndArray();
  }
  w.Key("sync").String(sync);
  return w.Key("exit_code").Number(d.differs ? 1 : 0).EndObject().Text();
}

std::string DiffText(const Command& command, const SyncTarget& target, const ScaleState& state,
                     const Difference& d, const std::string& sync) {
  std::string text = "scale " + std::to_string(target.scale) + "  " + target.address + ":" +
                     std::to_string(target.port) + ", table " + std::to_string(command.table) +
                     (command.verify ? ", against what it holds now:\n"
                                     : ", against what the last sync recorded:\n");
  if (!state.known) {
    text += "  unknown: " + state.why_unknown + "\n";
  } else {
    const std::pair<const char*, const std::vector<std::string>*> kinds[] = {
        {"new", &d.added}, {"changed", &d.changed}, {"deleted", &d.removed}};
    for (const auto& [name, keys] : kinds) {
      if (keys->empty()) continue;
      text += "  " + std::string(name) + " (" + std::to_string(keys->size()) +
              "): " + RunsText(command.table, *keys) + "\n";
    }
    if (!d.differs) text += "  no difference\n";
  }
  return text + "  a sync: " + sync + "\n";
}

}  // namespace

int RunDiff(platform::Env& env, const Command& command, const SyncIo& io) {
  const AddressBooks books(env, command.app_dir);
  const FileRecords file = ReadFileRecords(env, command.app_dir, command.file, command.table);
  if (file.converted == -1) {
    io.err("veltrax: cannot read the data file \"" + command.file + "\"\n");
    return ExitCodeFor(VELTRAX_NO_FILE_OR_TABLE);
  }
  if (!file.problem.empty()) {
    io.err("veltrax: cannot compare \"" + command.file + "\": " + file.problem + "\n");
    return kExitUsage;
  }
  const SyncTarget target = TargetOf(command.scale, books);
  const ScaleState state = command.verify
                               ? ReceivedState(env, command, target, io)
                               : LoadScaleState(env, command.app_dir, target.scale, command.table,
                                                target.address, target.port);
  if (command.verify && !state.known) {
    io.err("veltrax: " + state.why_unknown + "\n");
    return ExitCodeFor(VELTRAX_FAILED);
  }
  const std::string sync =
      PlanText(PlanSync(command.table, file, {state}, false).scales.front(), command.table);
  const Difference d = DifferenceOf(file, state);
  io.out(command.json ? DiffJson(command, target, state, d, sync)
                      : DiffText(command, target, state, d, sync));
  return d.differs ? 1 : 0;
}

}  // namespace veltrax::tool
