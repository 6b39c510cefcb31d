// The progress dialog's view in virtual time: the modal run waits on the
// simulation's scheduler for its timers and posts, so the dialog's poll is a
// task like the workers. It remembers every status text posted to it with
// the job of the task that posted it, and can press Stop at a set time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/sim_scheduler.h"
#include "platform/view.h"

namespace veltrax::simulation {

struct PostedText {
  int row = 0;
  std::u16string text;
  uint32_t job = 0;  // the tag of the task that posted it
};

class SimView : public platform::View {
 public:
  // job: the tag of this dialog's job; stop_at: virtual time of a press on
  // Stop (kNever for none).
  SimView(platform::sim::Scheduler& scheduler, uint32_t job, uint64_t stop_at);

  void SetEvents(platform::ViewEvents* events) override { events_ = events; }
  void SetRowCount(int rows) override;
  void SetColumnWidths(const int (&)[platform::kGridColumns]) override {}
  void SetRowHeight(int) override {}
  void SetCell(int column, int row, const std::u16string& text) override;
  void PostCell(int column, int row, std::u16string text) override;
  void SetTitle(const std::u16string&) override {}
  void SetButtonCaption(const std::u16string&) override {}
  void SetNote(const std::u16string&) override {}
  void SetFont(const platform::ViewFont&) override {}
  platform::ModalResult RunModal() override;
  void EndModal(platform::ModalResult result) override;
  void Close() override;
  void Hide() override {}
  void StartTimer(platform::TimerId timer, unsigned interval_ms) override;
  void StopTimer(platform::TimerId timer) override;
  void ProcessPendingEvents() override { RunDue(); }

  uint32_t Job() const { return job_; }
  // Every text posted, in order; and the cells as they stand.
  std::vector<PostedText> Posted() const;
  std::u16string Cell(int column, int row) const;
  bool StopPressed() const { return stop_pressed_; }
  // When Stop was pressed, in virtual time (kNever when it was not).
  uint64_t StopPressedAt() const { return stop_pressed_at_; }
  int Rows() const;

 private:
  struct Timer {
    bool started = false;
    uint64_t interval = 0;
    uint64_t due = 0;
  };
  struct Post {
    int column, row;
    std::u16string text;
  };

  void RunDue();
  bool HasPosts() const;

  platform::sim::Scheduler& scheduler_;
  const uint32_t job_;
  const uint64_t stop_at_;
  bool stop_pressed_ = false;
  uint64_t stop_pressed_at_ = platform::sim::kNever;
  platform::ViewEvents* events_ = nullptr;
  bool end_requested_ = false;
  bool in_modal_ = false;
  platform::ModalResult result_ = platform::ModalResult::Cancel;
  std::array<Timer, platform::kTimerCount> timers_{};

  mutable std::mutex mutex_;  // posts come from worker tasks
  std::vector<std::array<std::u16string, platform::kGridColumns>> cells_;
  std::deque<Post> posts_;
  std::vector<PostedText> posted_;
};

}  // namespace veltrax::simulation
