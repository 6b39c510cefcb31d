#include "job/worker_detail.h"

#include <utility>

namespace veltrax {
namespace {

// A plain pointer: a thread-local with a destructor is not safe in every
// host's threads of a loaded library.
thread_local const WorkerDetailSink* t_sink = nullptr;

}  // namespace

ScopedWorkerDetail::ScopedWorkerDetail(WorkerDetailSink sink)
    : sink_(std::move(sink)), previous_(t_sink) {
  t_sink = &sink_;
}

ScopedWorkerDetail::~ScopedWorkerDetail() { t_sink = previous_; }

void NoteWorkerDetail(const std::string& text) {
  if (t_sink != nullptr && *t_sink) (*t_sink)(text);
}

namespace {

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string NoAnswerDetail(const std::string& what, const AttemptCounts& counts) {
  std::string text =
      "no valid answer to " + what + " in " + Counted(counts.attempts, "attempt", "attempts");
  if (counts.reconnections > 0) {
    text += " and " + Counted(counts.reconnections, "reconnection", "reconnections");
  }
  // Gathered apart from text so that the brackets appear only when something was counted. With
  // not_valid 2 and stale 1 it becomes "2 replies were not valid, 1 reply was an earlier answer
  // again".
  std::string replies;
  if (counts.not_valid > 0) {
    replies = Counted(counts.not_valid, "reply was", "replies were") + " not valid";
  }
  if (counts.stale > 0) {
    if (!replies.empty()) replies += ", ";
    replies += Counted(counts.stale, "reply was", "replies were") + " an earlier answer again";
  }
  if (counts.uncertain > 0) {
    if (!replies.empty()) replies += ", ";
    replies +=
        Counted(counts.uncertain, "status was", "statuses were") + " not certainly this request's";
  }
  if (counts.joined > 0) {
    if (!replies.empty()) replies += ", ";
    replies += Counted(counts.joined, "reply was", "replies were") +
               " completed behind one cut short, and may have been two";
  }
  if (!replies.empty()) text += " (" + replies + ")";
  return text;
}

}  // namespace veltrax
