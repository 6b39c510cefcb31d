// The deterministic scheduler of the simulated platform. Every task is a real
// thread, but only the one holding the baton runs; a task offers the baton
// whenever it makes a blocking platform call (sleep, socket wait, receive),
// and the holder itself chooses who runs next, so a task that would be
// chosen again goes on without any switch of threads. Between tasks the scheduler runs timed events
// (bytes arriving, a scale answering) and moves the virtual clock straight to the next thing due,
// so a 90 s time-out costs no real time. One seed decides every choice: which runnable task goes
// next and every fault the network and scales make.
//
// The choices are drawn so that a task's own waits move nothing else: which
// task goes next comes from a priority of each runnable task at that moment
// (seed, task, virtual time, how often it already ran at that time), not
// from a draw per wait; and each maker of faults (a scale, a connection's
// way in each direction) draws from a stream of its own (Stream), never
// from one shared by all; Rng() is left to the thread starts. So a worker that waits once
// where it used to wake ten times leaves every other draw as it was.
//
// Code above the platform may use std::mutex and condition variables freely
// as long as it does not block on them while another task holds what it
// waits for across a platform call; the library holds none that way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
  // splitmix64's finalizer: a well-spread 64-bit value of x.
  static uint64_t Mix(uint64_t x);

 private:
  uint64_t state_;
};

inline constexpr uint64_t kNever = UINT64_MAX;

// Who draws from a stream of the scheduler (Scheduler::Stream), and of what:
// a key per maker of faults.
enum class StreamOwner : uint32_t {
  ConnectTries = 1,  // a port's connect tries that nobody listens for
  ConnectAnswer,     // a connection: when its connect's outcome arrives
  ToServer,          // a connection: the delays of the client's segments
  ToClient,          // a connection: the delays of the server's segments
  PartialSends,      // a connection: which of the client's sends move only part
  Scale,             // a simulated scale's own faults
};
inline uint64_t StreamKey(StreamOwner owner, uint32_t id, uint32_t ordinal = 0) {
  return (uint64_t(owner) << 56) ^ (uint64_t(id) << 24) ^ ordinal;
}

class Scheduler {
 public:
  enum class Outcome { AllEnded, TimeLimit, Deadlock };

  explicit Scheduler(uint64_t seed);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  uint64_t Now() const { return now_; }
  uint64_t Seed() const { return seed_; }
  // The run's own draws: which thread starts fail, in the order the
  // threads start, and nothing else (the makers of faults take a Stream).
  Random& Rng() { return rng_; }
  // The stream of draws named by key, the same for the same seed and key
  // however the other streams were drawn (made on first use).
  Random& Stream(uint64_t key);

  // The platform's tick counter reads base + Now(), wrapping at 2^32 (a
  // base near the top makes the counter wrap during the run).
  void SetTickBase(uint32_t base) { tick_base_ = base; }
  uint32_t Ticks() const { return static_cast<uint32_t>(tick_base_ + now_); }
  // How often (per mille) a blocking call first gives up the baton once
  // more, as code that waits more often would: a test's knob, to show that
  // such waits change no run's outcome.
  void SetSpareTurns(uint32_t per_mille) { spare_turns_ = per_mille; }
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
  Task* Choose(const std::vector<Task*>& runnable);
  // Hands the baton to next (null: back to Run's caller).
  void HandTo(Task* next);
  void RunDueEvents();
  void TaskBody(Task& task);

  uint64_t now_ = 0;
  const uint64_t seed_;
  uint64_t steps_ = 0;
  uint64_t switches_ = 0;
  uint32_t tick_base_ = 0;
  uint32_t thread_failures_ = 0;
  uint32_t spare_turns_ = 0;
  Random spare_rng_;
  Random rng_;
  std::map<uint64_t, Random> streams_;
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
