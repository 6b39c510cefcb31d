// The simulated host of the sync simulation: a `veltrax sync` run on the
// simulated side, its jobs made of the transfer calls beneath the exported
// functions on a SimEnv (as the command-line host makes them of the
// exported functions), its words kept, and a kill switch that ends the
// sync between two of its steps as a killed process ends: from then on
// nothing it does reaches a file or a scale.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/sim/sim_scheduler.h"
#include "simulation/sim_view.h"
#include "veltrax/sync_io.h"

namespace veltrax::simulation {

// The Env a sync runs on. A step is a write or removal of a state file or
// the start of a job; the sync dies just before step kill_at (0: never).
class KillSwitchEnv : public platform::EnvWrapper {
 public:
  KillSwitchEnv(platform::Env& target, uint32_t kill_at) : EnvWrapper(target), kill_at_(kill_at) {}

  // Counts a step; false once the sync is dead (this step never happens).
  bool Step();
  bool Dead() const { return dead_; }
  uint32_t Steps() const { return steps_; }

  // A dead sync's writes fail, naming no error of the system's.
  platform::OpenedFile OpenFile(const std::u16string& path, platform::FileMode mode) override;
  bool CreateFolder(const std::u16string& path) override;
  bool DeleteFileAt(const std::u16string& path) override;
  platform::FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) override;
  platform::FileResult ReplaceFileContents(const std::u16string& path,
                                           const std::string& bytes) override;

 private:
  bool IsState(const std::u16string& path);

  const uint32_t kill_at_;
  uint32_t steps_ = 0;
  bool dead_ = false;
};

// A job's view: the simulation's dialog, keeping what the command-line
// host's view keeps for its report (each row's outcome and the warnings).
class SyncJobView : public SimView {
 public:
  using SimView::SimView;
  void SetRowOutcome(int row, const platform::RowOutcome& outcome) override;
  bool TakeWarning(const std::u16string& text) override;
  // Rows as the tool's report holds them.
  std::vector<tool::RowSummary> Rows() const;
  std::vector<std::string> Warnings() const { return warnings_; }

 private:
  std::vector<std::pair<int, platform::RowOutcome>> outcomes_;
  std::vector<std::string> warnings_;
};

// A job the sync ran, as the simulated side saw it.
struct JobSeen {
  tool::CommandKind kind = tool::CommandKind::Send;
  std::vector<int> scales;   // the scales it named
  int32_t from = 0, to = 0;  // a delete's range; 0 and 0 clear the table
  int result = 0;
  std::map<int, int32_t> ended;  // scale -> the state its row ended with
};

class SyncHost {
 public:
  // The jobs run on env (the simulated side) in the application folder
  // app_dir; the sync itself on killable, which wraps env.
  SyncHost(platform::sim::Scheduler& scheduler, platform::Env& env, KillSwitchEnv& killable,
           std::string app_dir);

  tool::SyncIo Io();
  // What the sync printed on standard output and standard error.
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }
  // The jobs it ran, in order (not the one a kill stopped before it began).
  const std::vector<JobSeen>& Jobs() const { return jobs_seen_; }

 private:
  int RunJob(const tool::Command& command, tool::CallSummary* report);
  int RunTransfer(const tool::Command& command);

  platform::sim::Scheduler& scheduler_;
  platform::Env& env_;
  KillSwitchEnv& killable_;
  const std::string app_dir_;
  std::string out_, err_;
  std::vector<JobSeen> jobs_seen_;
  std::shared_ptr<SyncJobView> view_;
  uint32_t jobs_ = 0;
};

}  // namespace veltrax::simulation
