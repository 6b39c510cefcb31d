// One connection to a simulated scale or to the relay: gather frames, answer
// them from the tables, and misbehave as the endpoint's faults say.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "endpoint.h"

namespace veltrax::sim {
namespace {

constexpr size_t kShortReply = 14;
constexpr int kSplitPieces = 3;
constexpr int kSplitPauseMs = 30;
// Between a stale answer and the right one, so that they tend to arrive as
// two separate reads.
constexpr int kStalePauseMs = 20;

// Login record, offsets within the record.
constexpr size_t kLoginScaleId = 0;
constexpr size_t kLoginPassword = 4;
constexpr size_t kLoginPasswordSize = 12;
constexpr size_t kLoginResult = 16;
constexpr size_t kLoginRecordSize = 24;
static_assert(kLoginScaleId + 4 == kLoginPassword);
static_assert(kLoginPassword + kLoginPasswordSize == kLoginResult);
static_assert(kLoginResult + 4 + 4 == kLoginRecordSize);

constexpr uint32_t kLoginAccepted = 3;
constexpr uint32_t kLoginUnknownScale = 4;
constexpr uint32_t kLoginWrongPassword = 5;

// Each session of a hostile scale draws from its own sequence; numbering
// the sessions keeps a run's answers the same from one run to the next.
std::atomic<uint32_t> hostile_sessions{0};

// Reply offsets of the header fields a hostile answer lies about.
constexpr size_t kReplyLength = 2;
constexpr size_t kReplyRecordCount = 4;
constexpr size_t kReplyRecordSize = 6;

bool IsChange(uint16_t op) {
  return op == kOpWrite || op == kOpDelete || op == kOpClear || op == kOpDeleteAll;
}
bool IsRead(uint16_t op) { return op == kOpReadBlock || op == kOpReadRecord || op == kOpReadNamed; }

class Session {
 public:
  Session(Endpoint& endpoint, net::Socket socket)
      : ep_(endpoint),
        socket_(socket),
        tables_(endpoint.IsRelay() ? nullptr : endpoint.ScaleTables()) {}

  void Run() {
    ep_.NoteConnection();
    const Faults at_accept = ep_.GetFaults();
    if (at_accept.reset_after == 0) reset_ = true;
    if (at_accept.close_after == 0 || reset_) return;
    uint8_t buffer[4096];
    while (!ep_.Stopping()) {
      // No timer: the session sleeps until the peer sends or the endpoint
      // stops.
      const net::Wait w = net::WaitReadableOrWoken(socket_, ep_.StopWaker(), -1);
      if (w == net::Wait::kWoken) {
        StepAsideForTheAcceptThread();
        continue;
      }
      if (w == net::Wait::kTimeout) continue;
      if (w == net::Wait::kError) return;
      const long n = net::Receive(socket_, buffer, sizeof buffer);
      if (n <= 0) return;
      gatherer_.Append(buffer, size_t(n));
      Frame frame;
      for (;;) {
        const FrameGatherer::Result r = gatherer_.Next(&frame);
        if (r == FrameGatherer::Result::kNeedMore) break;
        ep_.NoteFrame(frame.raw, r == FrameGatherer::Result::kFrame, first_);
        first_ = false;
        if (r == FrameGatherer::Result::kBad) continue;
        const Faults faults = ep_.GetFaults();
        if (!Handle(frame, faults)) return;
        ++handled_;
        if (faults.close_after > 0 && handled_ >= faults.close_after) return;
        if (faults.reset_after > 0 && handled_ >= faults.reset_after) {
          reset_ = true;
          return;
        }
        // The window stays closed while the scale reads nothing: what the
        // peer sends meanwhile backs up in its own buffers.
        if (faults.window_ms > 0 && handled_ == 1) Pause(faults.window_ms);
      }
    }
  }

  // How the connection ended: with a reset, and in the middle of a frame.
  bool EndsWithReset() const { return reset_; }
  bool EndsInAFrame() const { return gatherer_.HoldsPart(); }

 private:
  // False when the connection is to be dropped.
  bool Handle(const Frame& f, const Faults& faults) {
    if (faults.silent) return true;
    // A late scale takes its time over each frame and stores it only then;
    // a frame it has not got to when the connection drops is lost with it.
    if (faults.late_ms > 0) {
      Pause(faults.late_ms);
      if (!TakeInWhatArrived()) return false;
    }
    if (ep_.IsRelay() && f.command == kLoginCommand) return Login(f, faults);
    // A relay serves tables only to a logged-in scale; anything else before
    // the login goes unanswered.
    if (!tables_) return true;

    const uint16_t op = f.OpCode();
    TableAnswer answer;
    if (faults.reject && IsChange(op))
      answer.status = uint8_t(faults.reject);
    else if (faults.repeat && IsRead(op))
      answer = tables_->First(f.command);
    else
      answer = tables_->Apply(f);

    const bool numbered_read = IsRead(op) && answer.status == kStatusOk && !answer.record.empty() &&
                               f.command != kKeyedTable && f.command != kNamedTable &&
                               f.PayloadSize() >= 4;
    const uint32_t asked = numbered_read ? Get32(f.Payload()) : 0;
    if (faults.stale_ever && numbered_read && asked > 0) {
      Put32(answer.record.data(), asked - 1);
    } else if (faults.stale && numbered_read && asked > 0 &&
               !(stale_command_ == f.command && stale_number_ == asked)) {
      // Once per request: the reader resends the same request after a stale
      // answer, and then gets the right one only.
      stale_command_ = f.command;
      stale_number_ = asked;
      Bytes old = answer.record;
      Put32(old.data(), asked - 1);
      if (!Send(DataReply(f, kStatusOk, old), faults, false)) return false;
      Pause(kStalePauseMs);
    }
    const Bytes reply = DataReply(f, answer.status, answer.record);
    if (!Send(reply, faults, false)) return false;
    if (faults.stream && IsRead(op)) {
      // The same answer without a pause until the peer goes away.
      while (!ep_.Stopping() && Send(reply, faults, false)) {
      }
      return false;
    }
    return true;
  }

  // Reads what the peer sent meanwhile into the gatherer; false when it has
  // closed the connection (or it failed).
  bool TakeInWhatArrived() {
    uint8_t buffer[4096];
    while (net::WaitReadable(socket_, 0) == net::Wait::kReady) {
      const long n = net::Receive(socket_, buffer, sizeof buffer);
      if (n <= 0) return false;
      gatherer_.Append(buffer, size_t(n));
    }
    return true;
  }

  bool Login(const Frame& f, const Faults& faults) {
    if (f.record_count != 1 || f.record_size < kLoginRecordSize) return true;
    Bytes record(f.Payload(), f.Payload() + f.record_size);
    const uint32_t scale_id = Get32(&record[kLoginScaleId]);
    const uint8_t* sent = &record[kLoginPassword];
    const std::string password(reinterpret_cast<const char*>(sent),
                               std::find(sent, sent + kLoginPasswordSize, 0) - sent);
    const RelayAccount* account = ep_.FindAccount(scale_id);
    uint32_t result = kLoginAccepted;
    if (!account)
      result = kLoginUnknownScale;
    else if (account->password.substr(0, kLoginPasswordSize) != password)
      result = kLoginWrongPassword;
    if (faults.login) result = uint32_t(faults.login);
    ep_.NoteLogin(result == kLoginAccepted);
    if (result == kLoginAccepted) tables_ = account ? account->tables.get() : nullptr;
    Put32(&record[kLoginResult], result);
    // The login answer is a plain frame, without the reply mark.
    return Send(BuildFrame(kLoginCommand, kOperationBase, 1, f.record_size, record.data()), faults,
                true);
  }

  static Bytes DataReply(const Frame& f, uint8_t status, const Bytes& record) {
    const uint16_t operation = uint16_t((f.operation & 0x0FFF) | (status << 12));
    Bytes frame = BuildFrame(f.command, operation, record.empty() ? 0 : 1, uint16_t(record.size()),
                             record.data());
    // Built at its full size at once: growing a one-byte vector by insert
    // trips a false array-bounds warning of g++ 12 at -O2.
    Bytes reply(frame.size() + 1);
    reply[0] = kReplyMarkValue;
    std::copy(frame.begin(), frame.end(), reply.begin() + 1);
    return reply;
  }

  bool Send(Bytes reply, const Faults& faults, bool plain) {
    if (faults.reply_crc != ReplyCrc::kRight ||
        faults.reply_fields.mode != ReplyFill::Mode::kAsBuilt) {
      RewriteUninterpreted(reply, plain ? 0 : 1, plain, faults.reply_fields, faults.reply_crc,
                           fields_random_);
    }
    if (faults.bad_mark) {
      if (plain)
        reply.insert(reply.begin(), kReplyMarkValue);
      else
        reply[0] = kStartMarkValue;
    }
    if (faults.short_reply && reply.size() > kShortReply) reply.resize(kShortReply);
    if (faults.hostile && !plain) Mangle(reply);
    ep_.NoteReply();
    if (!faults.split) return net::SendAll(socket_, reply.data(), reply.size());
    const size_t piece = (reply.size() + kSplitPieces - 1) / kSplitPieces;
    for (size_t at = 0; at < reply.size(); at += piece) {
      if (at > 0) Pause(kSplitPauseMs);
      if (!net::SendAll(socket_, reply.data() + at, std::min(piece, reply.size() - at)))
        return false;
    }
    return true;
  }

  // A hostile answer: one of four lies, or the true reply (one time in three).
  void Mangle(Bytes& reply) {
    const uint32_t pick = hostile_random_() % 6;
    if (pick != 0 && reply.size() < kReplyRecordSize + 2) return;
    const auto lie_about = [&reply](size_t at, int delta) {
      const uint16_t value = uint16_t(reply[at] | (reply[at + 1] << 8));
      const uint16_t lie = uint16_t(value + delta);
      reply[at] = uint8_t(lie);
      reply[at + 1] = uint8_t(lie >> 8);
    };
    // Off by one to three bytes, either way.
    const int delta = (1 + int(hostile_random_() % 3)) * (hostile_random_() % 2 ? 1 : -1);
    switch (pick) {
      case 0: {  // bytes of no meaning
        reply.resize(1 + hostile_random_() % 48);
        for (uint8_t& b : reply) b = uint8_t(hostile_random_());
        break;
      }
      case 1:  // a Length that is not what follows
        lie_about(kReplyLength, delta);
        break;
      case 2:  // a RecordCount that does not fit Length
        lie_about(kReplyRecordCount, 1);
        break;
      case 3: {  // a record claiming more bytes than it carries
        const int more = 1 + int(hostile_random_() % 64);
        lie_about(kReplyRecordSize, more);
        lie_about(kReplyLength, more);
        break;
      }
      default:
        break;
    }
  }

  // Waits on the stop, so that Stop() is not held up by a long "late" fault.
  void Pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ep_.Stopping()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      if (net::WaitReadableOrWoken(net::kNoSocket, ep_.StopWaker(), int(left.count()) + 1) ==
          net::Wait::kWoken)
        StepAsideForTheAcceptThread();
    }
  }

  // The waker was raised for the accept thread (its listener changed), not
  // for a stop; it drains it at once. A stop ends the session's loops.
  void StepAsideForTheAcceptThread() {
    if (!ep_.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  Endpoint& ep_;
  net::Socket socket_;
  Tables* tables_;
  FrameGatherer gatherer_;
  bool first_ = true;
  bool reset_ = false;
  int handled_ = 0;
  uint16_t stale_command_ = 0;
  uint32_t stale_number_ = 0;
  std::mt19937 hostile_random_{0x5ca1e + hostile_sessions.fetch_add(1)};
  std::mt19937 fields_random_{hostile_random_()};
};

}  // namespace

void ServeConnection(Endpoint& endpoint, net::Socket socket) {
  Session session(endpoint, socket);
  session.Run();
  if (session.EndsInAFrame()) endpoint.NoteCutFrame();
  if (session.EndsWithReset()) {
    net::Reset(socket);
  } else {
    net::Close(socket);
  }
}

}  // namespace veltrax::sim
