#include "handoff/worker_detail.h"

namespace veltrax {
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
  std::string replies;
  if (counts.not_valid > 0) {
    replies = Counted(counts.not_valid, "reply was", "replies were") + " not valid";
  }
  if (counts.stale > 0) {
    if (!replies.empty()) replies += ", ";
    replies += Counted(counts.stale, "reply was", "replies were") + " an earlier answer again";
  }
  if (!replies.empty()) text += " (" + replies + ")";
  return text;
}

}  // namespace veltrax
