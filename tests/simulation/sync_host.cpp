#include "simulation/sync_host.h"

#include <algorithm>
#include <cstdlib>

#include "exports/transfer_call.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "settings/address_book.h"
#include "veltrax.h"
#include "veltrax/host_form.h"

namespace veltrax::simulation {
namespace {

// A call as the exported function makes it: nothing thrown gets out.
template <typename Call>
int32_t AsExported(Call call) {
  try {
    return call();
  } catch (...) {
    return VELTRAX_FAILED;
  }
}

const char* NameOf(tool::CommandKind kind) {
  switch (kind) {
    case tool::CommandKind::Send:
      return "send";
    case tool::CommandKind::Delete:
      return "delete";
    case tool::CommandKind::Recv:
      return "recv";
    default:
      return "other";
  }
}

// "1,2,5" as a sync names the scales of a call.
std::vector<int> ScalesOf(const std::string& list) {
  std::vector<int> scales;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    scales.push_back(std::atoi(list.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  return scales;
}

JobSeen SeenOf(const tool::Command& command, int result, const SyncJobView* view) {
  JobSeen job;
  job.kind = command.kind;
  job.scales = command.kind == tool::CommandKind::Recv ? std::vector<int>{command.scale}
                                                       : ScalesOf(command.scales);
  job.from = command.from;
  job.to = command.to;
  job.result = result;
  if (view == nullptr) return job;
  for (const tool::RowSummary& row : view->Rows()) {
    if (row.final) job.ended[std::atoi(row.scale.c_str())] = row.state;
  }
  return job;
}

}  // namespace

bool KillSwitchEnv::Step() {
  if (dead_) return false;
  if (++steps_ == kill_at_) dead_ = true;
  return !dead_;
}

bool KillSwitchEnv::IsState(const std::u16string& path) {
  return path.find(u"sync-state") != std::u16string::npos;
}

platform::OpenedFile KillSwitchEnv::OpenFile(const std::u16string& path, platform::FileMode mode) {
  if (dead_ && mode != platform::FileMode::Read) return platform::OpenedFile{};
  return EnvWrapper::OpenFile(path, mode);
}

bool KillSwitchEnv::CreateFolder(const std::u16string& path) {
  return !dead_ && EnvWrapper::CreateFolder(path);
}

bool KillSwitchEnv::DeleteFileAt(const std::u16string& path) {
  if (IsState(path) && !Step()) return false;
  return !dead_ && EnvWrapper::DeleteFileAt(path);
}

platform::FileResult KillSwitchEnv::CopyFileOver(const std::u16string& from,
                                                 const std::u16string& to) {
  if (dead_) return platform::FileResult::Failed(0);
  return EnvWrapper::CopyFileOver(from, to);
}

platform::FileResult KillSwitchEnv::ReplaceFileContents(const std::u16string& path,
                                                        const std::string& bytes) {
  if ((IsState(path) && !Step()) || dead_) return platform::FileResult::Failed(0);
  return EnvWrapper::ReplaceFileContents(path, bytes);
}

void SyncJobView::SetRowOutcome(int row, const platform::RowOutcome& outcome) {
  outcomes_.emplace_back(row, outcome);
}

bool SyncJobView::TakeWarning(const std::u16string& text) {
  warnings_.push_back(platform::Utf16ToUtf8(text));
  return true;
}

std::vector<tool::RowSummary> SyncJobView::Rows() const {
  std::vector<tool::RowSummary> rows;
  for (int row = 1; row < SimView::Rows(); ++row) {
    tool::RowSummary r;
    r.scale = platform::Utf16ToUtf8(Cell(0, row));
    r.address = platform::Utf16ToUtf8(Cell(1, row));
    r.port = platform::Utf16ToUtf8(Cell(2, row));
    r.status = platform::Utf16ToUtf8(Cell(3, row));
    for (const auto& [at, outcome] : outcomes_) {
      if (at != row) continue;
      r.final = true;
      r.state = outcome.state;
      r.count = outcome.count;
      r.seconds = outcome.seconds;
      r.reason = platform::Utf16ToUtf8(outcome.reason);
    }
    rows.push_back(r);
  }
  return rows;
}

SyncHost::SyncHost(platform::sim::Scheduler& scheduler, platform::Env& env, KillSwitchEnv& killable,
                   std::string app_dir)
    : scheduler_(scheduler), env_(env), killable_(killable), app_dir_(std::move(app_dir)) {}

tool::SyncIo SyncHost::Io() {
  tool::SyncIo io;
  io.run_job = [this](const tool::Command& command, tool::CallSummary* report) {
    return RunJob(command, report);
  };
  io.out = [this](const std::string& text) {
    if (!killable_.Dead()) out_ += text;
  };
  io.err = [this](const std::string& text) {
    if (!killable_.Dead()) err_ += text;
  };
  return io;
}

int SyncHost::RunTransfer(const tool::Command& command) {
  const std::string list = command.scales;
  switch (command.kind) {
    case tool::CommandKind::Send:
      return AsExported([&] {
        return SendCall(env_, list.c_str(), command.table, command.file.c_str(), 0, 0, false);
      });
    case tool::CommandKind::Delete:
      return AsExported(
          [&] { return DeleteCall(env_, list.c_str(), command.table, command.from, command.to); });
    case tool::CommandKind::Recv: {
      // Received first into a file of its own, turned into a host file only
      // when the receive succeeded, as the command-line host does.
      const std::string received = command.file + ".received";
      const int32_t result = AsExported(
          [&] { return RecvCall(env_, command.scale, command.table, 0, 0, received.c_str()); });
      std::string bytes;
      const std::u16string path = env_.AnsiToUtf16(received);
      const bool got = env_.ReadWholeFile(path, bytes).Ok();
      (void)env_.DeleteFileAt(path);
      if (result != VELTRAX_OK || !got) return result;
      const settings::AddressBook book(env_, env_.AnsiToUtf16(app_dir_) + u"ScaleAddress.ini", u"");
      const std::string host =
          tool::HostFileOfReceived(command.table, bytes, !book.ReadPluName2Flag());
      return env_.ReplaceFileContents(env_.AnsiToUtf16(command.file), host) ? result
                                                                            : VELTRAX_FAILED;
    }
    default:
      return VELTRAX_FAILED;
  }
}

int SyncHost::RunJob(const tool::Command& command, tool::CallSummary* report) {
  report->command = NameOf(command.kind);
  if (!killable_.Step()) {
    report->result = VELTRAX_FAILED;
    return VELTRAX_FAILED;
  }
  const uint32_t tag = 100 + ++jobs_;
  scheduler_.SetCurrentTag(tag);
  platform::SetViewFactory([this, tag]() -> std::shared_ptr<platform::View> {
    view_ = std::make_shared<SyncJobView>(scheduler_, tag, platform::sim::kNever);
    return view_;
  });
  view_.reset();
  const int result = RunTransfer(command);
  platform::SetViewFactory(nullptr);
  scheduler_.Trace("sync's " + report->command + " job returns " + std::to_string(result));
  jobs_seen_.push_back(SeenOf(command, result, view_.get()));
  report->result = result;
  if (view_ != nullptr) {
    report->rows = view_->Rows();
    report->warnings = view_->Warnings();
  }
  return result;
}

}  // namespace veltrax::simulation
