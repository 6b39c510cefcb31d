// One connection to a simulated scale or to the relay: gather frames, answer
// them from the tables, and misbehave as the endpoint's faults say.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "endpoint.h"
#include "reply_shape.h"

namespace veltrax::sim {
namespace {

constexpr size_t kShortReply = 14;
// How often a pause that a switch of its fault ends looks at the faults.
constexpr int kSwitchLookMs = 20;
// A slow reader takes at most this many bytes at a time.
constexpr size_t kSlowReadBytes = 3;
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
constexpr uint32_t kFirstSessionSeed = 0x5ca1e;
std::atomic<uint32_t> hostile_sessions{0};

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
      if (w == net::Wait::Woken) {
        StepAsideForTheAcceptThread();
        continue;
      }
      if (w == net::Wait::Timeout) continue;
      if (w == net::Wait::Error) return;
      // A slow scale takes the peer's frame a few bytes at a time.
      const int slow_read_ms = ep_.GetFaults().slow_read_ms;
      const size_t capacity = slow_read_ms > 0 ? kSlowReadBytes : sizeof buffer;
      const long n = net::Receive(socket_, buffer, capacity);
      if (n <= 0) return;
      gatherer_.Append(buffer, size_t(n));
      Frame frame;
      for (;;) {
        const FrameGatherer::Result r = gatherer_.Next(&frame);
        if (r == FrameGatherer::Result::NeedMore) break;
        const uint64_t number = ep_.NoteFrame(frame.raw, r == FrameGatherer::Result::Frame, first_);
        first_ = false;
        if (r == FrameGatherer::Result::Bad) continue;
        const Faults faults = ep_.GetFaults();
        if (!Handle(frame, number, faults)) return;
        ++handled_;
        if (faults.close_after > 0 && handled_ >= faults.close_after) return;
        if (faults.reset_after > 0 && handled_ >= faults.reset_after) {
          reset_ = true;
          return;
        }
        // The window stays closed while the scale reads nothing: what the
        // peer sends meanwhile backs up in its own buffers. Switched off, it
        // opens at once, so a test can hold it closed for as long as its
        // sends take on a loaded machine.
        if (faults.window_ms > 0 && handled_ == 1) {
          Pause(faults.window_ms, [this] { return ep_.GetFaults().window_ms > 0; });
        }
      }
      if (slow_read_ms > 0) Pause(slow_read_ms);
    }
  }

  // How the connection ended: with a reset, and in the middle of a frame.
  bool EndsWithReset() const { return reset_; }
  bool EndsInAFrame() const { return gatherer_.HoldsPart(); }

 private:
  // False when the connection is to be dropped. number: the frame's number
  // in the endpoint's life.
  bool Handle(const Frame& f, uint64_t number, const Faults& faults) {
    if (faults.silent) return true;
    // A late scale takes its time over each frame and stores it only then;
    // a frame it has not got to when the connection drops is lost with it.
    if (faults.late_ms > 0) {
      Pause(faults.late_ms);
      if (!TakeInWhatArrived()) return false;
    }
    // A lost answer: the frame is taken in as any other, only its answer
    // never goes out.
    lose_ = (faults.lose > 0 && number == uint64_t(faults.lose)) ||
            (faults.lose_every > 0 && number % uint64_t(faults.lose_every) == 0);
    if (ep_.IsRelay() && f.command == kLoginCommand) return Login(f, faults);
    // A relay serves tables only to a logged-in scale; anything else before
    // the login goes unanswered.
    if (!tables_) return true;

    const uint16_t op = f.OpCode();
    const uint64_t change = IsChange(op) ? ep_.NoteChange() : 0;
    TableAnswer answer;
    if (faults.reject && IsChange(op))
      answer.status = uint8_t(faults.reject);
    else if (faults.reject_frame > 0 && change == uint64_t(faults.reject_frame))
      answer.status = StatusEnd;
    else if (faults.repeat && IsRead(op))
      answer = tables_->First(f.command);
    else
      answer = tables_->Apply(f);

    const bool found = IsRead(op) && answer.status == StatusOk && !answer.record.empty();
    const bool numbered_read =
        found && f.command != kKeyedTable && f.command != kNamedTable && f.PayloadSize() >= 4;
    const uint32_t asked = numbered_read ? Get32(f.Payload()) : 0;
    answer = ShapeAnswer(f, std::move(answer), faults, *tables_);
    if (faults.stale_ever && numbered_read && asked > 0) {
      Put32(answer.record.data(), asked - 1);
    } else if (numbered_read && asked > 0 && faults.stale_once > 0 &&
               number == uint64_t(faults.stale_once)) {
      // That one request is answered with the record before it alone;
      // asked again, the scale answers right.
      Bytes old = answer.record;
      Put32(old.data(), asked - 1);
      return Send({DataReply(f, answer.status, old)}, f, false, faults);
    } else if (numbered_read && asked > 0 && faults.stale &&
               !(stale_command_ == f.command && stale_number_ == asked)) {
      // Once per request: the reader resends the same request after a stale
      // answer, and then gets the right one only.
      stale_command_ = f.command;
      stale_number_ = asked;
      Bytes old = answer.record;
      Put32(old.data(), asked - 1);
      if (!Send({DataReply(f, answer.status, old)}, f, false, faults)) return false;
      Pause(kStalePauseMs);
    }
    std::vector<Bytes> replies{DataReply(f, answer.status, answer.record)};
    // A bare end of table behind the record, as if the scale had answered
    // a request that was never made.
    if (faults.stray_status && found) replies.push_back(DataReply(f, StatusEnd, {}));
    if (!Send(replies, f, false, faults)) return false;
    if (faults.stream && IsRead(op) && !lose_) {
      // The same answer without a pause until the peer goes away.
      while (!ep_.Stopping() && Send(replies, f, false, faults)) {
      }
      return false;
    }
    return true;
  }

  // Reads what the peer sent meanwhile into the gatherer; false when it has
  // closed the connection (or it failed).
  bool TakeInWhatArrived() {
    uint8_t buffer[4096];
    while (net::WaitReadable(socket_, 0) == net::Wait::Ready) {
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
    const uint64_t login = ep_.NoteLogin(result == kLoginAccepted);
    if (result == kLoginAccepted) tables_ = account ? account->tables.get() : nullptr;
    Put32(&record[kLoginResult], result);
    record.resize(record.size() + size_t(faults.login_extra), 0);
    const bool cut = faults.login_short > 0 && login <= uint64_t(faults.login_short);
    // The login answer is a plain frame, without the reply mark.
    return Send(
        {BuildFrame(kLoginCommand, kOperationBase, 1, uint16_t(record.size()), record.data())}, f,
        true, faults, cut);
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

  // Sends the replies to request in one segment, each shaped as the faults
  // say; cut: each only its first 14 bytes.
  bool Send(const std::vector<Bytes>& replies, const Frame& request, bool plain,
            const Faults& faults, bool cut = false) {
    if (lose_) return true;
    Bytes segment;
    for (const Bytes& reply : replies) {
      Bytes shaped = shaper_.Shape(reply, request, plain, faults);
      if (cut && shaped.size() > kShortReply) shaped.resize(kShortReply);
      segment.insert(segment.end(), shaped.begin(), shaped.end());
      ep_.NoteReply();
    }
    if (faults.twice) {
      const size_t once = segment.size();
      segment.resize(2 * once);
      std::copy_n(segment.begin(), once, segment.begin() + long(once));
      for (size_t i = 0; i < replies.size(); ++i) ep_.NoteReply();
    }
    if (!replied_ && faults.first_late_ms > 0) {
      Pause(faults.first_late_ms);
      if (ep_.Stopping()) return false;
    }
    replied_ = true;
    if (!faults.split) return net::SendAll(socket_, segment.data(), segment.size());
    const size_t piece = (segment.size() + kSplitPieces - 1) / kSplitPieces;
    for (size_t at = 0; at < segment.size(); at += piece) {
      if (at > 0) Pause(kSplitPauseMs);
      if (!net::SendAll(socket_, segment.data() + at, std::min(piece, segment.size() - at)))
        return false;
    }
    return true;
  }

  // Waits on the stop, so that Stop() is not held up by a long "late" fault;
  // with still_on, ends early once it says the fault was switched off. The
  // accept thread may drain the wake a switch raises before this wait sees
  // it, so that is asked again every kSwitchLookMs.
  void Pause(int ms, const std::function<bool()>& still_on = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ep_.Stopping() && (!still_on || still_on())) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      const int wait_ms = int(left.count()) + 1;
      if (net::WaitReadableOrWoken(net::kNoSocket, ep_.StopWaker(),
                                   still_on ? std::min(wait_ms, kSwitchLookMs) : wait_ms) ==
          net::Wait::Woken)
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
  bool lose_ = false;     // the answers to the frame at hand never go out
  bool replied_ = false;  // a reply went out on this connection
  uint16_t stale_command_ = 0;
  uint32_t stale_number_ = 0;
  ReplyShaper shaper_{kFirstSessionSeed + hostile_sessions.fetch_add(1)};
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
