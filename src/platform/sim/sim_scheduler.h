// The deterministic scheduler of the simulated platform. Every task is a real
// thread, but only the one holding the baton runs; a task offers the baton
// whenever it makes a blocking platform call (sleep, socket wait, receive),
// and the holder itself chooses who runs next, so a task that would be
// chosen again goes on without any switch of threads. Between tasks the scheduler runs timed events
// (bytes arriving, a scale answering) and moves the virtual clock straight to the next thing due,
// so a 90 s time-out costs no real time. One seed decides every choice: which runnable task goes
// next and every fault the network and scales make.
//
// Code above the platform may use std::mutex and condition variables freely
// as long as it does not block on them while another task holds what it
// waits for across a platform call; the library holds none that way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrax::platform::sim {

// splitmix64: small, fast, and the same sequence on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. bound-1 (0 when bound is 0).
  uint32_t Below(uint32_t bound);
  // lo .. hi inclusive.
  uint32_t Between(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }
  bool Chance(uint32_t per_mille) { return Below(1000) < per_mille; }

 private:
  uint64_t state_;
};

inline constexpr uint64_t kNever = UINT64_MAX;

class Scheduler {
 public:
  enum class Outcome { AllEnded, TimeLimit, Deadlock };

  explicit Scheduler(uint64_t seed);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  uint64_t Now() const { return now_; }
  Random& Rng() { return rng_; }

  // The platform's tick counter reads base + Now(), wrapping at 2^32 (a
  // base near the top makes the counter wrap during the run).
  void SetTickBase(uint32_t base) { tick_base_ = base; }
  uint32_t Ticks() const { return static_cast<uint32_t>(tick_base_ + now_); }
  // How often (per mille) starting a thread fails.
  void SetThreadFailureRate(uint32_t per_mille) { thread_failures_ = per_mille; }
  uint32_t ThreadFailureRate() const { return thread_failures_; }

  // Keeps a line of the event trace (with the virtual time) when tracing.
  void EnableTrace(bool on) { tracing_ = on; }
  bool Tracing() const { return tracing_; }
  void Trace(const std::string& line);
  const std::vector<std::string>& TraceLines() const { return trace_; }

  // Runs event on the scheduler's thread at virtual time `when` (events due
  // at the same time run in the order they were added).
  void At(uint64_t when, std::function<void()> event);

  // A new task, runnable now; its tag is the spawning task's.
  void Spawn(std::string name, std::function<void()> body);

  // Called by the running task: gives up the baton until ready() holds or
  // the deadline (virtual ms, kNever for none) has come. Returns ready()
  // (false without a predicate). While aborting it returns at once.
  bool Block(uint64_t deadline, const std::function<bool()>& ready);
  void Sleep(uint64_t ms) { Block(ms == 0 ? now_ : now_ + ms, nullptr); }

  // Runs main as the first task until every task has ended. After time_limit
  // (virtual ms) or a deadlock, the scheduler aborts: every blocking call
  // returns at once and the platform fails every socket call, so the tasks
  // can run out; a task that still does not end within a bound of steps
  // leaves Run with the outcome and its threads parked (the caller must then
  // end the process).
  Outcome Run(std::function<void()> main, uint64_t time_limit);
  bool Aborting() const { return aborting_; }
  // Whether every task ended (false after an abort that could not end them).
  bool AllTasksEnded() const;

  // The tag of the running task (0 outside tasks): the job a task belongs to.
  uint32_t CurrentTag() const;
  void SetCurrentTag(uint32_t tag);
  std::string CurrentTaskName() const;
  size_t TasksStarted() const { return tasks_.size(); }
  uint64_t Steps() const { return steps_; }
  uint64_t Switches() const { return switches_; }

  struct Task;  // opaque: one per thread of the run

 private:
  struct Event;
  struct Shared;

  // With the baton held: runs due events, moves time on and chooses the
  // task to run next; null when none is left or an abort gave up.
  Task* Pick();
  // Hands the baton to next (null: back to Run's caller).
  void HandTo(Task* next);
  void RunDueEvents();
  void TaskBody(Task& task);

  uint64_t now_ = 0;
  uint64_t steps_ = 0;
  uint64_t switches_ = 0;
  uint32_t tick_base_ = 0;
  uint32_t thread_failures_ = 0;
  Random rng_;
  bool tracing_ = false;
  bool aborting_ = false;
  std::vector<std::string> trace_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<Event> events_;  // a heap by (time, order)
  uint64_t event_order_ = 0;
  uint64_t time_limit_ = 0;
  uint64_t abort_turns_ = 0;
  size_t abort_next_ = 0;
  Outcome outcome_ = Outcome::AllEnded;
  std::unique_ptr<Shared> shared_;
};

}  // namespace veltrax::platform::sim
