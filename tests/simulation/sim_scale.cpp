#include "simulation/sim_scale.h"

#include <algorithm>
#include <iterator>

#include "protocol/reply_checksum.h"
#include "simulation/table_rules.h"

namespace veltrax::simulation {
namespace {

constexpr size_t kShortReply = 14;
// A streaming scale's answers follow each other this closely: no pause a
// reader could take for the end of the line.
constexpr uint64_t kStreamEveryMs = 1;
constexpr uint32_t kAlways = 1000;  // per mille
// scale-sim's pause between the pieces of a split reply.
constexpr uint32_t kSplitPauseMs = 30;
// Salts of the keyed draws: a frame's, a connect try's.
constexpr uint64_t kFrameDraws = 0xF7A3E5ull;
constexpr uint64_t kConnectDraws = 0xC0111Eull;
// The statuses a bare answer behind a record may carry: acknowledged, end
// of table, no record here.
constexpr uint8_t kBareStatuses[] = {sim::StatusOk, sim::StatusEnd, sim::StatusNoRecord};
// How a scale refuses a frame its table does not take.
constexpr uint8_t kRefusedStatus = 2;
// A record's number, or a block's, in its first bytes.
constexpr size_t kNumberSize = 4;

// A stream of draws of its own for (scale, what, index, attempt) under the
// run's seed.
platform::sim::Random KeyedStream(uint64_t seed, int scale, uint64_t what, uint64_t index,
                                  uint64_t attempt) {
  using platform::sim::Random;
  return Random(Random::Mix(seed ^ Random::Mix(what ^ (uint64_t(uint32_t(scale)) << 40))) ^
                Random::Mix((index << 24) ^ attempt));
}

bool IsChange(uint16_t op) {
  return op == sim::OpWrite || op == sim::OpDelete || op == sim::OpClear || op == sim::OpDeleteAll;
}

bool IsRead(uint16_t op) {
  return op == sim::OpReadBlock || op == sim::OpReadRecord || op == sim::OpReadNamed;
}

// The scale's answer: the reply mark, then a frame echoing the command and
// operation with the status in the operation's top four bits, sealed with
// its right checksum (every answer is built here, so a scale that fills its
// checksums otherwise is one more choice of the profile at this place).
sim::Bytes DataReply(const sim::Frame& f, uint8_t status, const sim::Bytes& record) {
  // Status 2 on operation 0x0003 gives 0x2003: the mask clears the top four bits first, so nothing
  // the request had there mixes with the status.
  const uint16_t operation = static_cast<uint16_t>((f.operation & 0x0FFF) | (status << 12));
  const sim::Bytes frame = sim::BuildFrame(f.command, operation, record.empty() ? 0 : 1,
                                           static_cast<uint16_t>(record.size()), record.data());
  sim::Bytes reply(frame.size() + 1);
  reply[0] = sim::kReplyMarkValue;
  std::copy(frame.begin(), frame.end(), reply.begin() + 1);
  return reply;
}

// Writes nothing for zero, so Describe names only the settings that are on. The space goes in
// front of a name, and only when something precedes it.
void Add(std::string& out, const char* name, uint32_t value) {
  if (value == 0) return;
  if (!out.empty()) out += ' ';
  out += name;
  out += '=';
  out += std::to_string(value);
}

}  // namespace

std::string FaultProfile::Describe() const {
  std::string out;
  Add(out, "drop", drop_frame);
  Add(out, "lose-reply", lose_reply);
  Add(out, "late", late);
  if (late != 0) out += "(" + std::to_string(late_lo) + ".." + std::to_string(late_hi) + "ms)";
  Add(out, "split", split);
  Add(out, "duplicate", duplicate);
  Add(out, "stale", stale);
  if (stale_for_ever) out += out.empty() ? "stale-for-ever" : " stale-for-ever";
  if (stale_once) out += out.empty() ? "stale-once" : " stale-once";
  Add(out, "repeat", repeat);
  Add(out, "garble", garble);
  Add(out, "ack-twice", ack_twice);
  Add(out, "status-behind", status_behind);
  Add(out, "ack-again", ack_again);
  Add(out, "short-record", short_record);
  if (trim_records) out += out.empty() ? "trims" : " trims";
  Add(out, "reject", reject);
  if (reject != 0) out += "(status " + std::to_string(reject_status) + ")";
  if (reject != 0 && reject_every_change) out += "(every change)";
  if (first_record) out += out.empty() ? "first-record" : " first-record";
  if (stream) out += out.empty() ? "stream" : " stream";
  Add(out, "close-after", close_after);
  Add(out, "reset-after", reset_after);
  Add(out, "lacking-status", lacking_status);
  Add(out, "bad-mark", bad_mark);
  Add(out, "short", short_reply);
  Add(out, "reset", reset);
  Add(out, "close", close);
  Add(out, "hold-reading", hold_reading);
  if (hold_reading != 0)
    out += "(" + std::to_string(hold_lo) + ".." + std::to_string(hold_hi) + "ms)";
  Add(out, "window", window);
  Add(out, "restart", restart);
  Add(out, "refuse", refuse);
  Add(out, "stall", stall);
  switch (reply_crc) {
    case sim::ReplyCrc::Right:
      break;
    case sim::ReplyCrc::Zero:
      out += std::string(out.empty() ? "" : " ") + "crc=zero";
      break;
    case sim::ReplyCrc::Swapped:
      out += std::string(out.empty() ? "" : " ") + "crc=swapped";
      break;
    case sim::ReplyCrc::Constant:
      out += std::string(out.empty() ? "" : " ") + "crc=constant";
      break;
    case sim::ReplyCrc::Random:
      out += std::string(out.empty() ? "" : " ") + "crc=random";
      break;
  }
  return out.empty() ? "sound" : out;
}

bool FaultProfile::Sound() const {
  const uint32_t faults[] = {
      drop_frame, lose_reply, late,          split,     duplicate, stale,    repeat,
      garble,     ack_twice,  status_behind, ack_again, reject,    bad_mark, short_reply,
      reset,      close,      hold_reading,  restart,   refuse,    stall,    short_record};
  for (uint32_t chance : faults) {
    if (chance != 0) return false;
  }
  return !stale_for_ever && !stale_once && !first_record && !stream && close_after == 0 &&
         reset_after == 0;
}

// Changes only the fields of the named fault, so several calls can build up one profile. An
// unknown name leaves the profile as it was.
bool AddScaleSimFault(const std::string& text, FaultProfile* p) {
  const size_t equals = text.find('=');
  // Without '=' the find gives npos, so the whole text is the name and the value is 0. With
  // "late=250" the name is "late" and the value 250. Text after '=' must start with a number,
  // since std::stoul throws when it can't convert.
  const std::string name = text.substr(0, equals);
  const uint32_t value =
      equals == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(equals + 1)));
  if (name == "silent") {
    p->drop_frame = kAlways;
  } else if (name == "late") {
    p->late = kAlways;
    // Equal bounds make the delay fixed instead of drawn from a range.
    p->late_lo = p->late_hi = value;
  } else if (name == "close-after") {
    p->close_after = value;
  } else if (name == "reset-after") {
    p->reset_after = value;
  } else if (name == "split") {
    p->split = kAlways;
    p->split_pause_lo = p->split_pause_hi = kSplitPauseMs;
  } else if (name == "reject") {
    p->reject = kAlways;
    p->reject_status = static_cast<uint8_t>(value);
    p->reject_every_change = true;
  } else if (name == "stale") {
    p->stale_once = true;
  } else if (name == "stale-ever") {
    p->stale_for_ever = true;
  } else if (name == "repeat") {
    // The text "repeat" maps to first_record, not to the profile's own repeat field, which
    // concerns only the named table.
    p->first_record = true;
  } else if (name == "stream") {
    p->stream = true;
  } else if (name == "bad-mark") {
    p->bad_mark = kAlways;
  } else if (name == "short") {
    p->short_reply = kAlways;
  } else if (name == "refuse") {
    p->refuse = kAlways;
  } else {
    return false;
  }
  return true;
}

SimScale::SimScale(platform::sim::Scheduler& scheduler, platform::sim::Network& network, int number,
                   const FaultProfile& profile)
    : scheduler_(scheduler),
      network_(network),
      number_(number),
      profile_(profile),
      crc_random_(static_cast<uint32_t>(0xC2C0 + number)) {}

sim::Bytes SimScale::Seal(sim::Bytes reply) {
  if (profile_.reply_crc != sim::ReplyCrc::Right) {
    sim::RewriteUninterpreted(reply, 1, false, sim::ReplyFill{}, profile_.reply_crc, crc_random_);
  }
  return reply;
}

// Walks the replies the client has read to their end, counting those whose checksum held. A failed
// or cut reply sets the count back to 0. With replies ending at bytes 60 and 120 and 100 bytes
// read, only the first is counted. Each reply is popped once counted, so later calls go on from
// there, and the result never turns back to false.
bool SimScale::LibraryKnowsTheChecksums() {
  // Room for a few whole replies that the client read but never judged (the
  // rest of a line it drained, bytes it held when it closed the connection).
  constexpr int kUnjudgedRoom = 8;
  if (checksums_known_) return true;
  for (auto& [connection, replies] : sent_) {
    const uint64_t read = network_.ReadByClient(connection);
    while (!replies.empty() && replies.front().end <= read) {
      held_in_a_row_ = replies.front().kind == Sent::Holds ? held_in_a_row_ + 1 : 0;
      if (held_in_a_row_ >= ReplyChecksums::kHeldInARowToTrust + kUnjudgedRoom) {
        checksums_known_ = true;
      }
      replies.pop_front();
    }
  }
  return checksums_known_;
}

void SimScale::Trace(const std::string& line) {
  if (scheduler_.Tracing()) scheduler_.Trace("scale " + std::to_string(number_) + ": " + line);
}

// Points into log_, so the pointer holds only until the next connect try adds an entry. That is
// why log_index_ stores positions. Null for a connection that was never tried.
SimScale::ConnectionLog* SimScale::LogOf(platform::sim::ConnId connection) {
  auto it = log_index_.find(connection);
  return it == log_index_.end() ? nullptr : &log_[it->second];
}

// The first end wins: a later one finds the entry no longer "open" and changes nothing. Only the
// pointer is kept, so end must outlive the log, as string literals do.
void SimScale::LogEnd(platform::sim::ConnId connection, const char* end) {
  ConnectionLog* log = LogOf(connection);
  if (log == nullptr || std::string(log->end) != "open") return;
  log->end = end;
  log->end_at = scheduler_.Now();
}

platform::sim::Random SimScale::DrawsFor(const sim::Frame& f) {
  auto found = messages_.find(f.raw);
  if (found == messages_.end()) {
    const uint32_t place = static_cast<uint32_t>(messages_.size());
    found = messages_.emplace(f.raw, std::make_pair(place, 0u)).first;
  }
  const uint32_t attempt = found->second.second++;
  drawn_attempt_ = attempt;
  return KeyedStream(scheduler_.Seed(), number_, kFrameDraws, found->second.first, attempt);
}

bool SimScale::Fault(platform::sim::Random& draws, uint32_t chance) {
  const bool hit = draws.Chance(chance);
  if (hit) ++faults_met_;
  return hit;
}

uint64_t SimScale::FirstTryAt() const { return log_.empty() ? 0 : log_.front().tried_at; }

uint64_t SimScale::LastActivityAt() const {
  uint64_t last = 0;
  for (const ConnectionLog& log : log_) {
    last = std::max(last, log.tried_at);
    if (!log.chunks.empty()) last = std::max(last, log.chunks.back().at);
    if (std::string(log.end) != "open") last = std::max(last, log.end_at);
  }
  return last;
}

bool SimScale::WithinBound(platform::sim::ConnId connection, size_t count) {
  if (alarm_ != nullptr && alarm_->load(std::memory_order_relaxed)) PullThePlug();
  if (unplugged_) return false;
  uint64_t& bytes = bytes_on_[connection];
  bytes += count;
  if (bytes <= kConnectionBytesBound) return true;
  if (over_bound_.empty()) {
    over_bound_ = "connection #" + std::to_string(connection) + " carried more than " +
                  std::to_string(kConnectionBytesBound >> 20) + " MB by " +
                  std::to_string(scheduler_.Now()) + " ms";
  }
  PullThePlug();
  return false;
}

void SimScale::PullThePlug() {
  if (unplugged_) return;
  unplugged_ = true;
  ++generation_;
  for (const auto& session : sessions_) {
    if (network_.ServerSideOpen(session.first)) LogEnd(session.first, "reset: unplugged");
    network_.CloseFromServer(session.first, true, 0);
  }
  sessions_.clear();
}

SimScale::ConnectAnswer SimScale::OnConnect(platform::sim::ConnId connection) {
  platform::sim::Random rng =
      KeyedStream(scheduler_.Seed(), number_, kConnectDraws, log_.size(), 0);
  ConnectAnswer answer{Connect::Accept, 0};
  if (unplugged_ || scheduler_.Now() < booting_until_) {
    answer = {Connect::Refuse, rng.Between(0, 3)};
  } else if (Fault(rng, profile_.refuse)) {
    answer = {Connect::Refuse, rng.Between(0, 3)};
  } else if (Fault(rng, profile_.stall)) {
    answer = {Connect::Stall, 0};
  } else {
    answer = {Connect::Accept, rng.Between(0, profile_.accept_hi)};
  }
  log_index_[connection] = log_.size();
  log_.push_back(ConnectionLog{});
  log_.back().answer = answer.kind;
  log_.back().tried_at = scheduler_.Now();
  return answer;
}

void SimScale::OnAccepted(platform::sim::ConnId connection) {
  if (!unplugged_) sessions_[connection];
  latest_ = connection;
}

bool SimScale::AnsweredAt(uint64_t offset, const sim::Bytes& frame) const {
  const auto found = answered_at_.find(latest_);
  if (found == answered_at_.end()) return false;
  for (const Answered& stretch : found->second) {
    if (stretch.begin <= offset && offset < stretch.end) return stretch.frame == frame;
  }
  return false;
}

void SimScale::OnClosed(platform::sim::ConnId connection) {
  sessions_.erase(connection);
  LogEnd(connection, "closed by the library");
}

void SimScale::OnData(platform::sim::ConnId connection, const uint8_t* bytes, size_t count) {
  auto session = sessions_.find(connection);
  if (session == sessions_.end()) return;
  if (!WithinBound(connection, count)) return;
  if (ConnectionLog* log = LogOf(connection))
    log->chunks.push_back({scheduler_.Now(), true, sim::Bytes(bytes, bytes + count)});
  session->second.Append(bytes, count);
  sim::Frame frame;
  for (;;) {
    session = sessions_.find(connection);
    if (session == sessions_.end()) return;
    const sim::FrameGatherer::Result r = session->second.Next(&frame);
    if (r == sim::FrameGatherer::Result::NeedMore) return;
    if (r == sim::FrameGatherer::Result::Bad) {
      // The library sends only sealed frames, whole: bytes that make none
      // are a frame cut off and followed by another on the same stream.
      Trace("bad bytes, no answer");
      if (broken_stream_.empty()) {
        broken_stream_ = std::to_string(frame.raw.size()) + " bytes on connection #" +
                         std::to_string(connection) + " at " + std::to_string(scheduler_.Now()) +
                         " ms made no whole frame";
      }
      continue;
    }
    Handle(connection, frame);
  }
}

void SimScale::Handle(platform::sim::ConnId connection, const sim::Frame& f) {
  answering_ = f.raw;
  const uint16_t op = f.OpCode();
  std::string what = "frame " + std::to_string(f.command) + " op " + std::to_string(op) + " #" +
                     std::to_string(connection);
  if (IsRead(op) && f.PayloadSize() >= 4)
    what += " asks " + std::to_string(sim::Get32(f.Payload()));
  if (IsRead(op) && f.command == sim::kKeyedTable && f.PayloadSize() >= 12)
    what += "," + std::to_string(sim::Get32(f.Payload() + 4)) + "," +
            std::to_string(sim::Get32(f.Payload() + 8));
  const uint32_t ends_after =
      profile_.close_after != 0 ? profile_.close_after : profile_.reset_after;
  if (ends_after != 0 && answered_[connection] >= ends_after) return;
  ++frames_read_;
  platform::sim::Random rng = DrawsFor(f);
  if (Fault(rng, profile_.drop_frame)) {
    Trace(what + " lost on the way");
    return;
  }
  if (Fault(rng, profile_.restart)) {
    Trace(what + " lost: the scale restarts");
    Restart(rng);
    return;
  }
  sim::TableAnswer answer;
  const bool refusable = op == sim::OpWrite || (profile_.reject_every_change && IsChange(op));
  const std::string misshaped = judges_frames_ ? MisshapedFrame(f) : std::string();
  if (!misshaped.empty()) {
    Trace(what + " refused: " + misshaped);
    if (misshaped_.empty())
      misshaped_ = misshaped + " (connection #" + std::to_string(connection) + " at " +
                   std::to_string(scheduler_.Now()) + " ms)";
    answer.status = kRefusedStatus;
  } else if (refusable && Fault(rng, profile_.reject)) {
    answer.status = profile_.reject_status;
  } else if (profile_.first_record && IsRead(op)) {
    answer = tables_.First(f.command);
  } else if (op == sim::OpDelete && profile_.lacking_status != 0 && f.record_count == 1 &&
             f.PayloadSize() >= 4 &&
             !tables_.Record(f.command, sim::Get32(f.Payload())).has_value()) {
    // Scales answer a delete of a record they lack with a refusal.
    answer.status = profile_.lacking_status;
  } else {
    answer = tables_.Apply(f);
    if (IsChange(op)) ++frames_applied_;
  }
  if (IsRead(op) && !answer.record.empty()) SizeRecord(f, rng, answer, what);
  const uint64_t now = scheduler_.Now();
  uint64_t ready = std::max(now, busy_until_) + rng.Between(profile_.answer_lo, profile_.answer_hi);
  busy_until_ = ready;

  if (IsRead(op) && answer.status == sim::StatusOk && !answer.record.empty() &&
      f.command != sim::kKeyedTable && f.command != sim::kNamedTable && f.PayloadSize() >= 4 &&
      (profile_.stale_for_ever || rng.Chance(profile_.stale) || profile_.stale_once)) {
    const uint32_t asked = sim::Get32(f.Payload());
    const std::pair<uint16_t, uint32_t> request{f.command, asked};
    const bool again = profile_.stale_once && !profile_.stale_for_ever && profile_.stale == 0 &&
                       request == stale_request_;
    if (asked > 0 && !again) {
      ++faults_met_;
      stale_request_ = request;
      sim::Bytes old = answer.record;
      sim::Put32(old.data(), asked - 1);
      Trace(what + " answered " + (profile_.stale_for_ever ? "only" : "first") +
            " with the record before it");
      Answer(connection, Seal(DataReply(f, sim::StatusOk, old)), ready - now,
             profile_.reply_crc == sim::ReplyCrc::Right ? Sent::Holds : Sent::Fails);
      if (profile_.stale_for_ever) {
        busy_until_ = ready;
        return;
      }
      ready += rng.Between(0, 40);
    }
  }
  if (IsRead(op)) MisreadAnswer(f, rng, answer, what);
  sim::Bytes reply = Seal(DataReply(f, answer.status, answer.record));
  Sent kind = profile_.reply_crc == sim::ReplyCrc::Right ? Sent::Holds : Sent::Fails;
  if (!answer.record.empty() && rng.Chance(profile_.garble) &&
      (kind == Sent::Fails || LibraryKnowsTheChecksums())) {
    ++faults_met_;
    const size_t at =
        1 + sim::frame::kPayload + rng.Below(static_cast<uint32_t>(answer.record.size()));
    reply[at] = static_cast<uint8_t>(reply[at] ^ rng.Between(1, 255));
    kind = Sent::Fails;
    Trace(what + " answer garbled on the way");
  }
  if (Fault(rng, profile_.bad_mark)) {
    reply[0] = sim::kStartMarkValue;
    kind = Sent::Other;  // no reply at all to the library
  }
  if (rng.Chance(profile_.short_reply) && reply.size() > kShortReply) {
    ++faults_met_;
    reply.resize(kShortReply);
    kind = Sent::Cut;
  }
  // A second answer in the same segment as the (last piece of the) first:
  // whoever reads the one reads the other with it, so a client can tell
  // that they came together, and neither may stand for a later message's
  // answer.
  sim::Bytes behind;
  if (answer.record.empty() && Fault(rng, profile_.ack_twice)) {
    behind = reply;
    Trace(what + " answered twice in one segment");
  } else if (!answer.record.empty() && Fault(rng, profile_.status_behind)) {
    const uint8_t status =
        kBareStatuses[rng.Below(static_cast<uint32_t>(std::size(kBareStatuses)))];
    behind = Seal(DataReply(f, status, {}));
    Trace(what + " answered with a bare status " + std::to_string(status) +
          " behind the record, in one segment");
  }
  const auto with_behind = [&behind](sim::Bytes segment) {
    segment.insert(segment.end(), behind.begin(), behind.end());
    return segment;
  };
  if (Fault(rng, profile_.late)) ready += rng.Between(profile_.late_lo, profile_.late_hi);
  const bool reset = Fault(rng, profile_.reset);
  const bool reset_first = reset && rng.Chance(500);
  if (Fault(rng, profile_.lose_reply) || reset_first) {
    Trace(what + " status " + std::to_string(answer.status) + ", answer lost");
  } else {
    Trace(what + " status " + std::to_string(answer.status) + ", answer in " +
          std::to_string(ready - now) + " ms");
    // Only an answer that carries a record can be told from the next one's
    // (by its number or key) when it comes again in a segment of its own; a
    // bare acknowledgement sent again on its own could not be, by any
    // client, so the scales send one again only in the same segment.
    const bool can_repeat = IsRead(op) && !answer.record.empty();
    const bool twice = rng.Chance(profile_.duplicate);
    const int copies = can_repeat && twice ? 2 : 1;
    if (copies == 2) ++faults_met_;
    const bool split = rng.Chance(profile_.split) && reply.size() > 1;
    if (split) ++faults_met_;
    for (int copy = 0; copy < copies; ++copy) {
      if (split) {
        const uint32_t pieces = rng.Between(2, 4);
        const size_t piece = (reply.size() + pieces - 1) / pieces;
        for (size_t at = 0; at < reply.size(); at += piece) {
          const bool last = at + piece >= reply.size();
          sim::Bytes segment(reply.begin() + at,
                             reply.begin() + std::min(reply.size(), at + piece));
          Answer(connection, last ? with_behind(std::move(segment)) : std::move(segment),
                 ready - now, last ? kind : Sent::Other);
          ready += rng.Between(profile_.split_pause_lo, profile_.split_pause_hi);
        }
      } else {
        Answer(connection, with_behind(reply), ready - now, kind);
      }
    }
    if (profile_.stream && IsRead(op)) StreamFrom(connection, reply, ready + kStreamEveryMs);
    // Drawn last, and only for a scale that has the fault, so that every
    // other draw of the frame stays as it was.
    // Only for the first copy of a frame, answered at once with a reply the
    // client can take (no wrong mark, not cut short), and only while no
    // other frame came behind it: then the client waits for this one
    // answer alone, and the copy comes before its next frame goes out. A
    // copy of an answer while others are owed is one no client can tell
    // from an answer, and not what this fault is for.
    if (IsChange(op) && answer.record.empty() && !split && profile_.ack_again != 0 &&
        Fault(rng, profile_.ack_again) && drawn_attempt_ == 0 && ready - now <= kPromptMs &&
        (kind == Sent::Holds || kind == Sent::Fails)) {
      const uint64_t read_then = frames_read_;
      const uint64_t generation = generation_;
      scheduler_.At(ready + rng.Between(1, 10),
                    [this, connection, reply, kind, read_then, generation, what] {
                      if (generation != generation_ || frames_read_ != read_then) return;
                      Trace(what + " answered again in a segment of its own");
                      Answer(connection, reply, 0, kind);
                    });
    }
  }
  // The next answer starts after the last piece of this one.
  busy_until_ = ready;
  if (Fault(rng, profile_.hold_reading))
    network_.HoldReading(connection, rng.Between(profile_.hold_lo, profile_.hold_hi));
  const bool ends_now = ends_after != 0 && ++answered_[connection] >= ends_after;
  if (reset || Fault(rng, profile_.close) || ends_now) {
    const uint64_t generation = generation_;
    const bool resets = reset || (ends_now && profile_.close_after == 0);
    scheduler_.At(ready + 1, [this, connection, reset = resets, generation] {
      if (generation != generation_) return;
      sessions_.erase(connection);
      if (network_.ServerSideOpen(connection)) LogEnd(connection, reset ? "reset" : "closed");
      network_.CloseFromServer(connection, reset, 0);
    });
  }
}

void SimScale::SizeRecord(const sim::Frame& f, platform::sim::Random& draws,
                          sim::TableAnswer& answer, const std::string& what) {
  const TableRules* rules = RulesOf(f.command);
  if (rules == nullptr) return;
  sim::Bytes& record = answer.record;
  if (rules->any_size) {
    if (!profile_.trim_records) return;
    // The long texts end in whole UTF-16 units; a block is bytes.
    const size_t unit = f.command == sim::kBlockTable ? 1 : 2;
    size_t end = record.size();
    while (end >= kNumberSize + unit &&
           std::all_of(record.begin() + static_cast<std::ptrdiff_t>(end - unit),
                       record.begin() + static_cast<std::ptrdiff_t>(end),
                       [](uint8_t b) { return b == 0; }))
      end -= unit;
    record.resize(std::max(end, kNumberSize));
    return;
  }
  if (profile_.short_record == 0 || !Fault(draws, profile_.short_record)) return;
  // Its number stays whole: what is cut is the record's rest.
  if (record.size() <= kNumberSize + 1) return;
  record.resize(
      draws.Between(static_cast<uint32_t>(kNumberSize), static_cast<uint32_t>(record.size() - 1)));
  Trace(what + " answered with a record cut to " + std::to_string(record.size()) + " bytes");
}

void SimScale::MisreadAnswer(const sim::Frame& f, platform::sim::Random& draws,
                             sim::TableAnswer& answer, const std::string& what) {
  if (f.command != sim::kNamedTable || !draws.Chance(profile_.repeat)) return;
  // The record the request names, which the reader had already.
  const auto named = tables_.Named();
  auto again = named.find(sim::NameKey(f.Payload(), f.PayloadSize()));
  if (again == named.end()) return;
  ++faults_met_;
  Trace(what + " answered with the record it was asked after");
  answer = {sim::StatusOk, again->second};
}

void SimScale::Answer(platform::sim::ConnId connection, sim::Bytes reply, uint64_t delay,
                      Sent kind) {
  const uint64_t generation = generation_;
  scheduler_.At(scheduler_.Now() + delay,
                [this, connection, generation, kind, reply = std::move(reply), frame = answering_] {
                  if (generation != generation_ || sessions_.count(connection) == 0) return;
                  if (!WithinBound(connection, reply.size())) return;
                  answered_at_[connection].push_back(
                      {sent_bytes_[connection], sent_bytes_[connection] + reply.size(), frame});
                  sent_bytes_[connection] += reply.size();
                  if (kind != Sent::Other)
                    sent_[connection].push_back({sent_bytes_[connection], kind});
                  if (network_.ServerSideOpen(connection)) {
                    if (ConnectionLog* log = LogOf(connection))
                      log->chunks.push_back({scheduler_.Now(), false, reply});
                  }
                  network_.SendToClient(connection, reply, 0);
                });
}

void SimScale::StreamFrom(platform::sim::ConnId connection, sim::Bytes reply, uint64_t at) {
  const uint64_t generation = generation_;
  scheduler_.At(
      at, [this, connection, generation, reply = std::move(reply), frame = answering_]() mutable {
        if (generation != generation_ || sessions_.count(connection) == 0 ||
            !network_.ServerSideOpen(connection) || !WithinBound(connection, reply.size()))
          return;
        answered_at_[connection].push_back(
            {sent_bytes_[connection], sent_bytes_[connection] + reply.size(), frame});
        sent_bytes_[connection] += reply.size();
        network_.SendToClient(connection, reply, 0);
        StreamFrom(connection, std::move(reply), scheduler_.Now() + kStreamEveryMs);
      });
}

void SimScale::Restart(platform::sim::Random& draws) {
  ++generation_;
  booting_until_ = scheduler_.Now() + draws.Between(profile_.boot_lo, profile_.boot_hi);
  busy_until_ = 0;
  for (const auto& session : sessions_) {
    if (network_.ServerSideOpen(session.first)) LogEnd(session.first, "reset by a restart");
    network_.CloseFromServer(session.first, true, 0);
  }
  sessions_.clear();
}

}  // namespace veltrax::simulation
