#include "veltrax/round_trip.h"

#include <string>
#include <vector>

#include "records/table_catalog.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"
#include "veltrax/job_run.h"
#include "veltrax/table_lists.h"

namespace veltrax::tool {
namespace {

// The file of one table in a backup folder.
std::string BackupFile(const std::string& dir, int table) {
  const records::TableInfo* info = records::FindTable(table);
  const bool binary = info != nullptr && info->source == records::SendSource::BinaryFile;
  return WithSeparator(dir) + "table_" + std::to_string(table) + (binary ? ".bin" : ".txt");
}

Command Step(const Command& from, CommandKind kind, int table) {
  Command step = from;
  step.kind = kind;
  step.table = table;
  step.from = 0;
  step.to = 0;
  step.as_host_file = kind == CommandKind::Recv;
  step.prebuilt = false;
  step.has_delete_flag = false;
  return step;
}

// The host file of one table for the send: received from the scale (copy,
// backup), or a backup's file. Empty when there is nothing to send; result
// is a receive's that failed.
std::string FileToSend(platform::Env& env, const Command& command, int table, int* result) {
  if (command.kind == CommandKind::Restore) {
    const std::string file = BackupFile(command.dir, table);
    // A table the backup did not hold, or held empty, has nothing to send.
    return env.FileSizeOf(env.AnsiToUtf16(file)) <= 2 ? std::string() : file;
  }
  Command recv = Step(command, CommandKind::Recv, table);
  recv.scale = command.scale;
  recv.file = command.kind == CommandKind::Backup
                  ? BackupFile(command.dir, table)
                  : TmpFileName(env, command.app_dir, "copy", ".txt");
  *result = RunJob(env, recv);
  return *result == VELTRAX_OK && command.kind == CommandKind::Copy ? recv.file : std::string();
}

}  // namespace

int RunRoundTrip(platform::Env& env, const Command& command) {
  const std::vector<int> tables = command.kind == CommandKind::Copy
                                      ? std::vector<int>{command.table}
                                      : TablesOf(TableUse::RoundTrip);
  int worst = VELTRAX_OK;
  for (const int table : tables) {
    int received = VELTRAX_OK;
    const std::string file = FileToSend(env, command, table, &received);
    if (received != VELTRAX_OK) return received;
    if (file.empty()) continue;
    Command send = Step(command, CommandKind::Send, table);
    send.file = file;
    const int sent = RunJob(env, send);
    if (command.kind == CommandKind::Copy) (void)env.DeleteFileAt(env.AnsiToUtf16(file));
    if (sent != VELTRAX_OK && worst == VELTRAX_OK) worst = sent;
  }
  return worst;
}

}  // namespace veltrax::tool
