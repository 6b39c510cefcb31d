// Receive worker: connection phase, then one request per record with five
// attempts each, stale replies drained, and LAN reconnections within a budget.
#include "workers/receive_worker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "job/worker_detail.h"
#include "job/worker_state.h"
#include "protocol/connection.h"
#include "protocol/transfer_frame.h"
#include "records/table_catalog.h"
#include "transport/tcp_client.h"
#include "workers/block_store.h"
#include "workers/recv_output.h"
#include "workers/recv_walk.h"
#include "workers/watched_report.h"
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

inline constexpr uint8_t kStatusEndOfTable = 1;
inline constexpr uint8_t kStatusNoRecord = 4;

uint16_t MinimumSizeOf(int32_t data_type) {
  const records::TableInfo* table = records::FindTable(data_type);
  return table == nullptr ? 0 : table->MinimumReceiveSize;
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
  RecvJob(platform::Env& env, const ScaleJobFields& fields, const WorkerReport& report,
          records::LineWriter writer)
      : env_(env),
        fields_(fields),
        report_(env, report),
        minimum_size_(MinimumSizeOf(fields.DataType)),
        writer_(writer),
        walk_(fields.DataType, fields.FromNo, fields.ToNo),
        out_(env),
        link_(env) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
  }

  int32_t Run() {
    const bool blocks = walk_.Kind() == WalkKind::Blocks;
    if (!out_.Create(fields_.DestFileName, !blocks)) {
      NoteWorkerDetail(fields_.DestFileName.empty()
                           ? std::string("the job names no destination file")
                           : "the file " + fields_.DestFileName +
                                 " could not be created: " + env_.LastFileErrorText());
      return Final(FileOpenError);
    }
    report_(Connecting, 0, 0);
    if (!link_.Open(fields_, kReceiveLoginAttempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(Transferring, 0, 0) == 0;
    budget_ = kReconnectBudgetStart;
    // Without its store a table 1999 receive cannot keep what it gets.
    if (blocks && !store_.Allocate(env_)) {
      NoteWorkerDetail("the memory to keep the blocks in could not be had");
      return Final(TransferFailed);
    }
    return Finish(Walk());
  }

 private:
  int32_t Final(int32_t state) {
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

  int32_t Finish(WalkEnd end) {
    switch (end) {
      case WalkEnd::Stopped:
        return Final(UserStopped);
      case WalkEnd::TooShort:
      case WalkEnd::NoReply:
      case WalkEnd::NoAdvance:
        return Final(TransferFailed);
      case WalkEnd::WriteFailed:
        NoteWriteFailed();
        return Final(FileOpenError);
      case WalkEnd::EndOfTable:
      case WalkEnd::PassedBound:
        break;
    }
    // Blocks are kept also when the walk ends on the upper bound: they were
    // received, and the job reports them as done. Each lies at its number's
    // place, so a range or a gap loses none of the blocks behind it.
    if (walk_.Kind() == WalkKind::Blocks && !out_.WriteBytes(store_.Data(), store_.KeptBytes())) {
      NoteWriteFailed();
      return Final(FileOpenError);
    }
    return Final(Done);
  }

  void NoteWriteFailed() {
    NoteWorkerDetail("writing to " + fields_.DestFileName + " failed after " +
                     std::to_string(count_) + (count_ == 1 ? " record: " : " records: ") +
                     env_.LastFileErrorText());
  }

  // "request 4 (3 records received)".
  std::string RequestName() const {
    return "request " + std::to_string(requests_) + " (" + std::to_string(count_) +
           (count_ == 1 ? " record" : " records") + " received)";
  }

  // One request with its attempts and reconnections. Only a reply that
  // answers this request (not a late one to an earlier request) and that the
  // walk accepts restores the reconnect budget: a scale that answers only
  // with stale records runs the budget out and fails the row.
  Answer Request() {
    const size_t size = walk_.BuildRequest(request_.data());
    ++requests_;
    AttemptCounts counts;
    for (;;) {
      bool ask_anew = false;
      for (int attempt = 0; attempt < kAttemptsPerRequest && !line_never_quiet_ && !ask_anew;
           ++attempt) {
        ++counts.attempts;
        reply_.fill(0);
        int got = link_.Ask(request_.data(), size, reply_.data(), reply_.size(), kReplyTimeoutMs);
        if (report_.StopSeen()) return Answer::Stopped;
        if (got <= 0) continue;
        const WorkerLink::Judged judged = link_.Judge(reply_.data(), static_cast<size_t>(got));
        if (judged == WorkerLink::Judged::NoAnswer) {
          ++counts.not_valid;
          continue;
        }
        if (judged == WorkerLink::Judged::InDoubt) {
          // Its record may be two records run together: asked again on a
          // new connection, where the first answer can only be this
          // request's whole; where there is none, the next attempt asks.
          ++counts.joined;
          ask_anew = CanReconnect();
          continue;
        }
        const uint8_t status = ReplyStatus(reply_.data());
        const bool bare = status == kStatusEndOfTable || status == kStatusNoRecord;
        if (bare && !link_.CountIsCertain() && link_.LanMode()) {
          // A bare status names no request, and the count that made it this
          // one's is not certain: ask again on a new connection, where the
          // first answer can only be this request's; with no reconnection
          // left, the row fails rather than end on a status that may be
          // another request's.
          ++counts.uncertain;
          break;
        }
        if (bare) {
          link_.Answered();
          if (status == kStatusEndOfTable) return Answer::EndOfTable;
          budget_ = kReconnectBudgetRestored;
          return walk_.SkipGroup() ? Answer::Skipped : Answer::EndOfTable;
        }
        const uint8_t* record = reply_.data() + reply_layout::kPayload;
        // A reply of no records carries none of the bytes its RecordSize
        // names; it counts as a record of size 0.
        const size_t record_size = GetU16Le(reply_.data() + reply_layout::kRecordCount) == 0
                                       ? 0
                                       : GetU16Le(reply_.data() + reply_layout::kRecordSize);
        if (walk_.IsStale(record, record_size)) {
          ++counts.stale;
          link_.TookAnEarlierAnswer();
          // A line that never goes quiet gives no clean answer on this
          // connection: the attempts left would only drain again.
          line_never_quiet_ = link_.Drain(reply_.data(), reply_.size(), kDrainQuietMs,
                                          kDrainLimitMs) == TcpClient::kDrainNeverQuiet;
          if (report_.StopSeen()) return Answer::Stopped;
          continue;
        }
        if (record_size < minimum_size_) {
          NoteWorkerDetail("the scale answered " + RequestName() + " with a record of " +
                           std::to_string(record_size) + " bytes, the table's records have " +
                           std::to_string(minimum_size_) + " at least");
          return Answer::TooShort;
        }
        budget_ = kReconnectBudgetRestored;
        if (walk_.RecordNamesItsRequest()) {
          link_.AnsweredForSure();
        } else {
          link_.Answered();
        }
        return TakeRecord(record, record_size);
      }
      line_never_quiet_ = false;
      if (!CanReconnect()) {
        NoteWorkerDetail(NoAnswerDetail(RequestName(), counts));
        return Answer::NoReply;
      }
      link_.Reconnect(kReceiveReconnectCalls, budget_);
      ++counts.reconnections;
    }
  }

  bool CanReconnect() const { return link_.LanMode() && budget_ > 0; }

  Answer TakeRecord(const uint8_t* record, size_t size) {
    if (walk_.Kind() == WalkKind::Blocks) {
      walk_.TakeRecord(record, size);
      // Only the bytes that arrived; the rest of the block stays zero. A
      // block of no bytes still stands in the file, as zeros.
      store_.Put(walk_.Current(), record + kBlockNumberSize,
                 size > kBlockNumberSize ? size - kBlockNumberSize : 0);
      ++count_;
      if (count_ % kReportEveryBlocks == 0 && report_(Transferring, 0, count_) == 0) stop_ = true;
      return Answer::Record;
    }
    // A record the walk has had already would only be asked after again.
    if (!walk_.Advances(record, size)) {
      NoteWorkerDetail("the scale answered " + RequestName() +
                       " with a record it had sent already");
      return Answer::NoAdvance;
    }
    const bool has_line = writer_ != nullptr;
    std::u16string line;
    if (has_line)
      line = writer_(record, size, records::LineContext{fields_.PluName2Off != 0, env_.LocalNow()});
    walk_.TakeRecord(record, size);
    if (!has_line) return Answer::Record;
    if (!out_.WriteLine(line)) return Answer::WriteFailed;
    ++count_;
    if (count_ % kReportEveryLines == 0 && report_(Transferring, 0, count_) == 0) stop_ = true;
    return Answer::Record;
  }

  platform::Env& env_;
  const ScaleJobFields fields_;
  WatchedReport report_;
  const uint16_t minimum_size_;
  const records::LineWriter writer_;
  ReceiveWalk walk_;
  RecvOutput out_;
  WorkerLink link_;
  std::array<uint8_t, kFrameBlockSize> request_{};
  std::array<uint8_t, kFrameBlockSize> reply_{};
  BlockStore store_;
  int32_t count_ = 0;
  int32_t requests_ = 0;
  int budget_ = 0;
  bool stop_ = false;
  bool line_never_quiet_ = false;
};

}  // namespace

int32_t RunReceiveWorker(platform::Env& env, const ScaleJobSlot& slot, const WorkerReport& report) {
  const records::TableInfo* table = records::FindTable(slot.Read().DataType);
  return RunReceiveWorker(env, slot, report, table == nullptr ? nullptr : table->WriteLine);
}

int32_t RunReceiveWorker(platform::Env& env, const ScaleJobSlot& slot, const WorkerReport& report,
                         records::LineWriter writer) {
  RecvJob job(env, slot.Read(), report, writer);
  return job.Run();
}

}  // namespace veltrax
