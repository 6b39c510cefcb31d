/*
 * Run spawns the first task, picks it and sleeps until the baton comes back to kScheduler. From
 * then on the task threads drive the run: a task that enters Block or finishes its body calls
 * Pick, which runs due events, tests deadlines and predicates, and moves now_ on when nothing can
 * run; Choose settles which runnable task goes. HandTo passes the baton through Shared. The other
 * scheduler state has no lock of its own and relies on the baton, and each handover through the
 * mutex makes one thread's writes visible to the next.
 */
#include "platform/sim/sim_scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace veltrax::platform::sim {
namespace {

// After an abort, tasks get this many more turns to run out; virtual time
// moves a second each turn so their own time-outs pass.
constexpr uint64_t kAbortTurns = 200000;
constexpr uint64_t kAbortStepMs = 1000;
constexpr int kScheduler = -1;

}  // namespace

uint64_t Random::Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Random::Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }

uint32_t Random::Below(uint32_t bound) {
  // Returns before drawing, so a zero bound leaves the sequence where it was.
  if (bound == 0) return 0;
  return static_cast<uint32_t>(Next() % bound);
}

// The baton: which task may run, guarded by one mutex. The scheduler and
// each task wait on their own condition variable for their turn.
struct Scheduler::Shared {
  std::mutex mutex;
  std::condition_variable scheduler_turn;
  int running = kScheduler;
};

struct Scheduler::Task {
  int id = 0;
  std::string name;
  std::function<void()> body;
  std::thread thread;
  std::condition_variable turn;
  bool done = false;
  uint64_t deadline = 0;
  // Borrowed from the caller of Block, which stays parked while other threads test it; null when
  // the task waits for time alone.
  const std::function<bool()>* ready = nullptr;
  uint32_t tag = 0;
  // How often the task was chosen at virtual time chosen_at: a task that
  // runs again at the same time gets a new priority each turn.
  uint64_t chosen_at = kNever;
  uint64_t turns_then = 0;
};

struct Scheduler::Event {
  uint64_t when;
  uint64_t order;
  std::function<void()> run;
};

namespace {
// Null on the thread that calls Run, which is how Block and Spawn tell that no task is calling.
thread_local Scheduler::Task* tl_task = nullptr;

// The standard heap keeps its largest element in front, so comparing by "later" puts the earliest
// event there; at equal times the lower order number comes first.
bool Later(const uint64_t a_when, const uint64_t a_order, const uint64_t b_when,
           const uint64_t b_order) {
  return a_when != b_when ? a_when > b_when : a_order > b_order;
}
}  // namespace

Scheduler::Scheduler(uint64_t seed)
    : seed_(seed), spare_rng_(~seed), rng_(seed), shared_(std::make_unique<Shared>()) {}

Random& Scheduler::Stream(uint64_t key) {
  auto it = streams_.find(key);
  if (it == streams_.end())
    it = streams_.emplace(key, Random(Random::Mix(seed_ ^ Random::Mix(key + 1)))).first;
  return it->second;
}

Scheduler::~Scheduler() {
  if (!AllTasksEnded()) {
    // Parked threads still wait on the baton: keep it alive for them.
    for (auto& task : tasks_) {
      if (task->thread.joinable()) task->thread.detach();
      (void)task.release();
    }
    (void)shared_.release();
    return;
  }
  for (auto& task : tasks_) {
    // The last task hands back the baton before its thread has left TaskBody; joining keeps the
    // mutex and the Task alive until it has.
    if (task->thread.joinable()) task->thread.join();
  }
}

void Scheduler::Trace(const std::string& line) {
  if (!tracing_) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%10llu ms  ", static_cast<unsigned long long>(now_));
  trace_.push_back(stamp + line);
}

void Scheduler::At(uint64_t when, std::function<void()> event) {
  // A past time is raised to now_: At(50, ...) at time 80 is queued for 80, behind events already
  // added for 80.
  events_.push_back(Event{std::max(when, now_), event_order_++, std::move(event)});
  std::push_heap(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
    return Later(a.when, a.order, b.when, b.order);
  });
}

void Scheduler::Spawn(std::string name, std::function<void()> body) {
  auto task = std::make_unique<Task>();
  task->id = static_cast<int>(tasks_.size());
  task->name = std::move(name);
  task->body = std::move(body);
  task->deadline = now_;
  task->tag = tl_task != nullptr ? tl_task->tag : 0;
  // The Task itself is on the heap, so this reference stays good when tasks_ grows.
  Task& t = *task;
  tasks_.push_back(std::move(task));
  Trace("start task " + t.name);
  t.thread = std::thread([this, &t] { TaskBody(t); });
}

void Scheduler::TaskBody(Task& task) {
  {
    std::unique_lock<std::mutex> hold(shared_->mutex);
    task.turn.wait(hold, [&] { return shared_->running == task.id; });
  }
  tl_task = &task;
  // An exception that left the thread function would terminate the process; here it just ends the
  // task.
  try {
    task.body();
  } catch (...) {
  }
  // Destroys the captures while the task is still live and holds the baton, so a destructor among
  // them may still block.
  task.body = nullptr;
  task.done = true;
  Task* next = Pick();
  std::lock_guard<std::mutex> hold(shared_->mutex);
  shared_->running = next != nullptr ? next->id : kScheduler;
  if (next != nullptr) {
    next->turn.notify_one();
  } else {
    shared_->scheduler_turn.notify_one();
  }
}

void Scheduler::HandTo(Task* next) {
  Task* self = tl_task;
  // Held from the change of running until the wait releases it, so a quick return of the baton
  // cannot be missed. With next null after an abort gave up, this task stays parked here.
  std::unique_lock<std::mutex> hold(shared_->mutex);
  shared_->running = next != nullptr ? next->id : kScheduler;
  if (next != nullptr) {
    next->turn.notify_one();
  } else {
    shared_->scheduler_turn.notify_one();
  }
  self->turn.wait(hold, [&] { return shared_->running == self->id; });
}

bool Scheduler::Block(uint64_t deadline, const std::function<bool()>& ready) {
  Task* task = tl_task;
  if (task == nullptr) return ready ? ready() : false;
  if (spare_turns_ != 0 && !aborting_ && spare_rng_.Chance(spare_turns_)) {
    // Marks the task runnable now, so Pick may choose it again; the real wait follows below.
    task->deadline = now_;
    task->ready = nullptr;
    Task* next = Pick();
    if (next != task) {
      ++switches_;
      HandTo(next);
    }
  }
  task->deadline = aborting_ ? now_ : deadline;
  task->ready = ready ? &ready : nullptr;
  Task* next = Pick();
  if (next != task) {
    ++switches_;
    HandTo(next);
  }
  // The predicate belongs to the caller and may be gone after the return, so no later Pick may
  // follow this pointer.
  task->ready = nullptr;
  return ready ? ready() : false;
}

void Scheduler::RunDueEvents() {
  auto later = [](const Event& a, const Event& b) {
    return Later(a.when, a.order, b.when, b.order);
  };
  while (!events_.empty() && events_.front().when <= now_) {
    std::pop_heap(events_.begin(), events_.end(), later);
    // Taken off the heap before it runs, because the event may call At and rearrange events_. One
    // added for now_ still runs in this loop.
    Event event = std::move(events_.back());
    events_.pop_back();
    event.run();
  }
}

Scheduler::Task* Scheduler::Pick() {
  ++steps_;
  std::vector<Task*> runnable;
  for (;;) {
    RunDueEvents();
    runnable.clear();
    bool live = false;
    uint64_t next = kNever;
    for (auto& task : tasks_) {
      if (task->done) continue;
      live = true;
      if (task->deadline <= now_ || (task->ready != nullptr && (*task->ready)())) {
        runnable.push_back(task.get());
      } else {
        next = std::min(next, task->deadline);
      }
    }
    if (!live) return nullptr;
    if (aborting_) {
      // Returning null while tasks are live sends the baton back to Run, which then returns with
      // them parked.
      if (++abort_turns_ > kAbortTurns) return nullptr;
      now_ += kAbortStepMs;
      // Every live task in turn, whatever it waits for.
      for (size_t i = 0; i < tasks_.size(); ++i) {
        Task* task = tasks_[(abort_next_ + i) % tasks_.size()].get();
        if (task->done) continue;
        // Resumes after the chosen task: with three tasks, abort_next_ 1 and task 1 done, task 2
        // is returned and abort_next_ becomes 0.
        abort_next_ = (abort_next_ + i + 1) % tasks_.size();
        return task;
      }
      return nullptr;
    }
    if (!runnable.empty()) return Choose(runnable);
    if (!events_.empty()) next = std::min(next, events_.front().when);
    // Something due exactly at the limit still runs. The limit is tested only when time has to
    // move.
    if (next == kNever || next > time_limit_) {
      outcome_ = next == kNever ? Outcome::Deadlock : Outcome::TimeLimit;
      Trace(next == kNever ? "deadlock: every task waits for nothing due"
                           : "time limit passed: aborting");
      aborting_ = true;
      continue;
    }
    // Jumps to the nearest deadline or event: with deadlines 500 and 90000 and an event at 120,
    // time becomes 120 and the loop looks again, as the event may make a predicate true.
    now_ = next;
  }
}

// The runnable task of the highest priority: a draw of its own for each
// task, moment and turn, so whether other tasks were runnable, or how often
// they ran before, changes nothing of the order among the rest.
Scheduler::Task* Scheduler::Choose(const std::vector<Task*>& runnable) {
  Task* best = nullptr;
  uint64_t best_priority = 0;
  for (Task* task : runnable) {
    const uint64_t turn = task->chosen_at == now_ ? task->turns_then : 0;
    const uint64_t priority =
        Random::Mix(seed_ ^ Random::Mix(now_ ^ Random::Mix((uint64_t(task->id) << 32) ^ turn)));
    // The smallest mixed value wins; on a tie the task spawned earlier stays.
    if (best == nullptr || priority < best_priority) {
      best = task;
      best_priority = priority;
    }
  }
  if (best->chosen_at != now_) {
    best->chosen_at = now_;
    best->turns_then = 0;
  }
  ++best->turns_then;
  return best;
}

Scheduler::Outcome Scheduler::Run(std::function<void()> main, uint64_t time_limit) {
  time_limit_ = time_limit;
  Spawn("host", std::move(main));
  Task* first = Pick();
  std::unique_lock<std::mutex> hold(shared_->mutex);
  if (first != nullptr) {
    shared_->running = first->id;
    first->turn.notify_one();
    // The predicate ignores spurious wake-ups; running already names the first task, so this waits
    // until a task finds no successor.
    shared_->scheduler_turn.wait(hold, [&] { return shared_->running == kScheduler; });
  }
  return outcome_;
}

bool Scheduler::AllTasksEnded() const {
  for (const auto& task : tasks_) {
    if (!task->done) return false;
  }
  return true;
}

uint32_t Scheduler::CurrentTag() const { return tl_task != nullptr ? tl_task->tag : 0; }

void Scheduler::SetCurrentTag(uint32_t tag) {
  if (tl_task != nullptr) tl_task->tag = tag;
}

std::string Scheduler::CurrentTaskName() const {
  return tl_task != nullptr ? tl_task->name : std::string("scheduler");
}

}  // namespace veltrax::platform::sim
