// Receive worker: connection phase, then one request per record with five
// attempts each, stale replies drained, and LAN reconnections within a budget.
#include "workers/receive_worker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "handoff/worker_detail.h"
#include "handoff/worker_state.h"
#include "protocol/connection.h"
#include "protocol/reply.h"
#include "records/recv_walk.h"
#include "records/table_catalog.h"
#include "workers/block_store.h"
#include "workers/exchange.h"
#include "workers/recv_output.h"
#include "workers/stop_probing_reporter.h"
#include "workers/worker_link.h"

namespace veltrax {
namespace {

inline constexpr int kAttemptsPerRequest = 5;
inline constexpr uint32_t kReplyTimeoutMs = 500;
// A late reply may be followed by more; wait for a second of quiet before
// asking again, so the next answer belongs to the next request.
inline constexpr uint32_t kDrainQuietMs = 1000;
// A scale's late replies come within a few reply time-outs of each other; a
// line still not quiet after five seconds is a scale that streams, and
// waiting for it longer would hold the worker for ever.
inline constexpr uint32_t kDrainLimitMs = 5000;
inline constexpr int32_t kReportEveryLines = 5;
inline constexpr int32_t kReportEveryBlocks = 15;

ExchangePolicy ReceivePolicy() {
  ExchangePolicy policy;
  policy.attempts = kAttemptsPerRequest;
  policy.reply_timeout_ms = kReplyTimeoutMs;
  policy.reconnect_calls = kReceiveReconnectCalls;
  policy.drain_quiet_ms = kDrainQuietMs;
  policy.drain_limit_ms = kDrainLimitMs;
  policy.records_needed = true;
  return policy;
}

uint16_t MinimumSizeOf(const records::TableInfo* table) {
  return table == nullptr ? 0 : records::MinimumReceiveSize(*table);
}

// How the walk ended, and what one request brought.
enum class WalkEnd { EndOfTable, PassedBound, TooShort, NoReply, Stopped, NoAdvance, WriteFailed };
enum class Answer {
  Record,
  Skipped,
  EndOfTable,
  TooShort,
  NoReply,
  Stopped,
  NoAdvance,
  WriteFailed
};

class RecvJob {
 public:
  RecvJob(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
          records::LineWriter writer)
      : env_(env),
        job_(job),
        report_(env, report, job.Stop().get()),
        minimum_size_(MinimumSizeOf(job.Table())),
        writer_(writer),
        walk_(job.DataType(), job.Table(), job.FromNo(), job.ToNo()),
        out_(env),
        link_(env),
        exchange_(link_, report_, ReceivePolicy()) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
    link_.SetStopSignal(job.Stop());
  }

  WorkerState Run() {
    const bool blocks = walk_.Kind() == WalkKind::Blocks;
    if (const platform::FileResult created = out_.Create(job_.DestinationPath(), !blocks);
        !created) {
      report_.Detail(job_.DestinationPath().empty()
                         ? std::string("the job names no destination file")
                         : "the file " + job_.DestinationPath() +
                               " could not be created: " + env_.FileErrorText(created.Error()));
      return Final(WorkerState::FileOpenError);
    }
    report_(WorkerState::Connecting, 0, 0);
    if (!link_.Open(job_, kReceiveLoginAttempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(WorkerState::Transferring, 0, 0) == 0;
    exchange_.Begin();
    // Without its store a table 1999 receive cannot keep what it gets.
    if (blocks && !store_.Allocate(env_)) {
      report_.Detail("the memory to keep the blocks in could not be had");
      return Final(WorkerState::TransferFailed);
    }
    return Finish(Walk());
  }

 private:
  WorkerState Final(WorkerState state) {
    report_(state, 0, count_);
    return state;
  }

  WalkEnd Walk() {
    while (!walk_.PassedBound()) {
      if (stop_) return WalkEnd::Stopped;
      switch (Request()) {
        case Answer::Record:
        case Answer::Skipped:
          break;
        case Answer::EndOfTable:
          return WalkEnd::EndOfTable;
        case Answer::TooShort:
          return WalkEnd::TooShort;
        case Answer::NoReply:
          return WalkEnd::NoReply;
        case Answer::Stopped:
          return WalkEnd::Stopped;
        case Answer::NoAdvance:
          return WalkEnd::NoAdvance;
        case Answer::WriteFailed:
          return WalkEnd::WriteFailed;
      }
      walk_.Step();
    }
    return WalkEnd::PassedBound;
  }

  WorkerState Finish(WalkEnd end) {
    switch (end) {
      case WalkEnd::Stopped:
        return Final(WorkerState::UserStopped);
      case WalkEnd::TooShort:
      case WalkEnd::NoReply:
      case WalkEnd::NoAdvance:
        return Final(WorkerState::TransferFailed);
      case WalkEnd::WriteFailed:
        NoteWriteFailed(write_failure_);
        return Final(WorkerState::FileOpenError);
      case WalkEnd::EndOfTable:
      case WalkEnd::PassedBound:
        break;
    }
    // Blocks are kept also when the walk ends on the upper bound: they were
    // received, and the job reports them as done. Each lies at its number's
    // place, so a range or a gap loses none of the blocks behind it.
    if (walk_.Kind() == WalkKind::Blocks) {
      const platform::FileResult written = out_.WriteBytes(store_.Data(), store_.KeptBytes());
      if (!written) {
        NoteWriteFailed(written.Error());
        return Final(WorkerState::FileOpenError);
      }
    }
    return Final(WorkerState::Done);
  }

  void NoteWriteFailed(int error) {
    report_.Detail("writing to " + job_.DestinationPath() + " failed after " +
                   std::to_string(count_) + (count_ == 1 ? " record: " : " records: ") +
                   env_.FileErrorText(error));
  }

  // "request 4 (3 records received)".
  std::string RequestName() const {
    return "request " + std::to_string(requests_) + " (" + std::to_string(count_) +
           (count_ == 1 ? " record" : " records") + " received)";
  }

  // What an answer to the current request is. A bare status names no
  // request, but no answer to an earlier one can reach this request: the
  // link settles them before it goes out.
  Exchange::Taken Classify(const Reply& reply) {
    if (IsBareStatus(reply.status)) return Exchange::Taken::Answer;
    if (walk_.IsStale(reply.record, reply.record_size) && MayAnswerEarlier())
      return Exchange::Taken::Earlier;
    if (reply.record_size < minimum_size_) {
      report_.Detail("the scale answered " + RequestName() + " with a record of " +
                     std::to_string(reply.record_size) + " bytes, the table's records have " +
                     std::to_string(minimum_size_) + " at least");
      return Exchange::Taken::Refused;
    }
    return Exchange::Taken::Answer;
  }

  // A numbered record below the one asked for answers an earlier request
  // however often it comes. A table 1992 record that names what the request
  // asks after is taken for a copy of the answer before only once a
  // request: the drain behind it read off whatever else of that answer was
  // on its way, so the same record again is the scale's own answer, and
  // the walk would only be asked after it again.
  bool MayAnswerEarlier() {
    if (walk_.Kind() != WalkKind::Named) return true;
    if (named_copy_drained_) return false;
    named_copy_drained_ = true;
    return true;
  }

  // One request with its attempts and reconnections (the exchange loop).
  Answer Request() {
    const size_t size = walk_.BuildRequest(request_.data());
    ++requests_;
    named_copy_drained_ = false;
    AttemptCounts counts;
    bool too_short = false;
    const Exchange::Outcome outcome =
        exchange_.Ask(request_.data(), size, counts, [&](const Reply& reply) {
          const Exchange::Taken taken = Classify(reply);
          too_short = taken == Exchange::Taken::Refused;
          return taken;
        });
    switch (outcome) {
      case Exchange::Outcome::Stopped:
        return Answer::Stopped;
      case Exchange::Outcome::Refused:
        return too_short ? Answer::TooShort : Answer::NoReply;
      case Exchange::Outcome::NoAnswer:
        report_.Detail(NoAnswerDetail(RequestName(), counts));
        return Answer::NoReply;
      case Exchange::Outcome::Answered:
        break;
    }
    const Reply& reply = exchange_.LastReply();
    if (reply.status == ReplyStatus::EndOfTable) return Answer::EndOfTable;
    if (reply.status == ReplyStatus::NoRecord) {
      return walk_.SkipGroup() ? Answer::Skipped : Answer::EndOfTable;
    }
    return TakeRecord(reply.record, reply.record_size);
  }

  Answer TakeRecord(const uint8_t* record, size_t size) {
    if (walk_.Kind() == WalkKind::Blocks) {
      walk_.TakeRecord(record, size);
      // Only the bytes that arrived; the rest of the block stays zero. A
      // block of no bytes still stands in the file, as zeros.
      store_.Put(walk_.Current(), record + kBlockNumberSize,
                 size > kBlockNumberSize ? size - kBlockNumberSize : 0);
      ++count_;
      if (count_ % kReportEveryBlocks == 0 && report_(WorkerState::Transferring, 0, count_) == 0)
        stop_ = true;
      return Answer::Record;
    }
    // A record the walk has had already would only be asked after again.
    if (!walk_.Advances(record, size)) {
      report_.Detail("the scale answered " + RequestName() + " with a record it had sent already");
      return Answer::NoAdvance;
    }
    const bool has_line = writer_ != nullptr;
    std::u16string line;
    if (has_line) {
      line =
          writer_(record, size, records::LineContext{job_.PluName2Off(), env_.LocalNow(), &env_});
    }
    walk_.TakeRecord(record, size);
    if (!has_line) return Answer::Record;
    if (const platform::FileResult written = out_.WriteLine(line); !written) {
      write_failure_ = written.Error();
      return Answer::WriteFailed;
    }
    ++count_;
    if (count_ % kReportEveryLines == 0 && report_(WorkerState::Transferring, 0, count_) == 0)
      stop_ = true;
    return Answer::Record;
  }

  platform::Env& env_;
  const WorkerJob& job_;
  StopProbingReporter report_;
  const uint16_t minimum_size_;
  const records::LineWriter writer_;
  ReceiveWalk walk_;
  RecvOutput out_;
  WorkerLink link_;
  Exchange exchange_;
  std::array<uint8_t, kFrameBlockSize> request_{};
  BlockStore store_;
  int32_t count_ = 0;
  int32_t requests_ = 0;
  bool named_copy_drained_ = false;
  int write_failure_ = 0;  // the system's error of the line write that failed
  bool stop_ = false;
};

}  // namespace

WorkerState RunReceiveWorker(platform::Env& env, const WorkerJob& job,
                             const WorkerReporter& report) {
  const records::TableInfo* table = job.Table();
  return RunReceiveWorker(env, job, report, table == nullptr ? nullptr : table->write_line);
}

WorkerState RunReceiveWorker(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
                             records::LineWriter writer) {
  RecvJob receive(env, job, report, writer);
  return receive.Run();
}

}  // namespace veltrax
