#include "veltrax/commands.h"

#include "exports/static_host.h"
#include "records/table_catalog.h"
#include "veltrax.h"
#include "veltrax/builtin_translations.h"

namespace veltrax::tool {
namespace {

constexpr int kTextFile = 0;
constexpr int kFrameFile = 1;

}  // namespace

int RunCommand(const Command& c) {
  // The folder is set for every command so a path given once holds for all
  // later calls, as it would in a host.
  if (!c.app_dir.empty()) SetApplicationPath(c.app_dir.c_str());
  if (c.language != kLanguageFromConfig) {
    static_host::ChooseLanguage(c.language, BuiltinTranslations());
  }
  if (c.hidden) DoNotShowTransferDialog();
  switch (c.kind) {
    case CommandKind::Send: {
      const int format = c.prebuilt ? kFrameFile : kTextFile;
      if (c.has_delete_flag) {
        return SendOrDeleteDataToScale(c.scales.c_str(), c.table, c.file.c_str(), format,
                                       c.delete_flag);
      }
      return SendDataToScale(c.scales.c_str(), c.table, c.file.c_str(), format);
    }
    case CommandKind::Recv:
      return RecvDataFromScale(c.scale, c.table, c.from, c.to, c.file.c_str());
    case CommandKind::Delete:
      return DeleteDataFromScale(c.scales.c_str(), c.table, c.from, c.to);
    case CommandKind::Clock:
      return SendDataToScale(c.scales.c_str(), records::ClockTable(), "", kTextFile);
    case CommandKind::Dialog:
      TestShowForm();
      return VELTRAX_OK;
    case CommandKind::Help:
    case CommandKind::Version:
    case CommandKind::Show:
    case CommandKind::Check:
    case CommandKind::Convert:
    case CommandKind::Copy:
    case CommandKind::Backup:
    case CommandKind::Restore:
    case CommandKind::Status:
    case CommandKind::Sync:
    case CommandKind::Diff:
      break;
  }
  return VELTRAX_OK;
}

// The names are string literals, so the pointer stays valid for the whole run.
const char* CommandName(const Command& c) {
  switch (c.kind) {
    case CommandKind::Send:
      return c.has_delete_flag ? "send-or-delete" : "send";
    case CommandKind::Recv:
      return "recv";
    case CommandKind::Delete:
      return "delete";
    case CommandKind::Clock:
      return "clock";
    case CommandKind::Dialog:
      return "dialog";
    case CommandKind::Show:
      return "show";
    case CommandKind::Check:
      return "check";
    case CommandKind::Convert:
      return "convert";
    case CommandKind::Copy:
      return "copy";
    case CommandKind::Backup:
      return "backup";
    case CommandKind::Restore:
      return "restore";
    case CommandKind::Status:
      return "status";
    case CommandKind::Sync:
      return "sync";
    case CommandKind::Diff:
      return "diff";
    case CommandKind::Version:
      return "version";
    case CommandKind::Help:
      break;
  }
  return "help";
}

}  // namespace veltrax::tool
