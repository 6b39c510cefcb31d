// TcpClient: the TCP client every transfer worker creates for itself to
// talk to one scale or to the relay server. It moves bytes and reports
// results as integer codes; it knows nothing of logins.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/env.h"
#include "platform/socket_types.h"
#include "platform/stop_signal.h"
#include "transport/message_framing.h"

namespace veltrax {

class TcpClient {
 public:
  // Connect results; callers only tell 0 from the rest.
  static constexpr int kConnected = 0;
  static constexpr int kNoSocket = -1;  // not created, or its send time-out not set
  static constexpr int kReceiveTimeoutFailed = -2;
  static constexpr int kNotDottedAddress = -3;  // no name resolution happens here
  static constexpr int kNoConnection = -4;      // no try got through
  static constexpr int kBlockingModeFailed = -5;
  static constexpr int kNonBlockingModeFailed = -6;

  // Time-out options set on every socket, tries and pauses of a connect.
  static constexpr uint32_t kSendTimeoutMs = 1000;
  static constexpr uint32_t kReceiveTimeoutMs = 1500;
  static constexpr int kConnectTries = 3;
  static constexpr uint32_t kConnectRetryPauseMs = 300;
  static constexpr uint32_t kReplyPollPauseMs = 5;
  // Without a stop signal the system can wait on, waits are cut into slices
  // of at most this length so that the abort check is asked ten times a
  // second: a tenth of a second is nothing beside a reply's time-out. With
  // one, a wait ends only when its socket is ready, its deadline passes or
  // Stop is raised.
  static constexpr uint32_t kAbortPollMs = 100;

  // SendAndReceive results besides a reply's size (and 0).
  static constexpr int kTimedOut = -1;
  // The scale closed or reset the connection, a send or receive failed, or a
  // message went out only in part: the socket is closed, and every later
  // exchange fails at once until the next Connect.
  static constexpr int kConnectionLost = -2;

  // DrainUntilQuiet results besides the peer's close (0).
  static constexpr int kDrainQuiet = -1;
  static constexpr int kDrainFailed = -2;      // a receive error
  static constexpr int kDrainNeverQuiet = -3;  // the overall limit passed first

  // A reply whose announced bytes have not all come waits this long for
  // more (each arrival starts it again), within its time-out. A reply cut
  // into segments comes together within microseconds on a network; one
  // whose rest is still missing after this long is judged as it stands
  // (a short one then answers nothing), since some scales announce bytes
  // they never send.
  static constexpr uint32_t kRestWaitMs = 200;
  // The most bytes one receive reads: more than any reply.
  static constexpr int kIntakeSize = 2048;

  // Asked during every wait; once it returns true the wait ends as a
  // time-out (Connect: as no connection). Lets a worker see Stop while it
  // waits for a scale. Called on the socket's own thread only.
  using AbortCheck = std::function<bool()>;

  // Starts the socket library where the platform needs it; opens nothing.
  // Every wait, pause and socket call goes to env; framing tells where a
  // received message ends. Both outlive the client.
  TcpClient(platform::Env& env, const MessageFraming& framing);
  // Does not close the socket: callers Close first.
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Connects to a dotted IPv4 address within three tries of timeout_ms each,
  // 300 ms apart. Returns kConnected with the socket in blocking mode, or one
  // of the negative results above with no socket open. A new connection
  // owes nothing and holds no bytes.
  int Connect(const char* host, int port, uint32_t timeout_ms);

  // Closes the socket if one is open; safe to repeat. What the connection
  // still owed or held goes with it.
  void Close();

  bool IsOpen() const { return socket_ != platform::kNoSocket; }

  // The Env the client runs on, for the steps that talk over it.
  platform::Env& Env() const { return env_; }

  void SetAbortCheck(AbortCheck check) { abort_ = std::move(check); }

  // Shown every whole reply that passes without being handed on (an
  // earlier answer read off, a copy behind a reply), so that what can be
  // learnt from its bytes is not lost with them. Called on the socket's
  // own thread.
  using ReplySeen = std::function<void(const uint8_t* bytes, size_t size)>;
  void SetReplySeen(ReplySeen seen) { seen_ = std::move(seen); }

  // The job's Stop: every wait ends as soon as it is raised. With a signal
  // the system waits on beside the socket (its WaitHandle), a wait lasts
  // until its socket is ready, its deadline passes or Stop is raised, and
  // the abort check is asked only then; otherwise the wait is cut into
  // kAbortPollMs slices, the signal and the check looked at after each.
  void SetStopSignal(std::shared_ptr<const platform::StopSignal> stop) { stop_ = std::move(stop); }

  // Positive when data (or the peer's close) is waiting, 0 after the
  // time-out, negative on an error or without a socket.
  int WaitReadable(uint32_t timeout_ms);
  bool IsReadable(uint32_t timeout_ms) { return WaitReadable(timeout_ms) > 0; }

  // Sends the whole message and waits for its reply. Returns the reply's
  // size, 0 when capacity is 0 or less and the message went out, kTimedOut
  // when no reply began within the time-out, or kConnectionLost.
  //
  // The connection keeps count of the answers it owes: every message that
  // went out owes one, and every reply that arrives pays the oldest. Bytes
  // that arrived before the message went out never answer it: they are read
  // off first and pay what they can of earlier debts; the rest is dropped.
  // So a second copy of a reply, or a stray reply behind one, never answers
  // the next message. The reply returned is the first to begin after the
  // message went out; bytes behind it wait for the next call, which takes
  // them for earlier answers.
  //
  // A reply that arrives in pieces is gathered until the frame its first
  // bytes announce is whole; while its bytes are missing it waits at most
  // kRestWaitMs after the last of them came (never past the time-out), and
  // is then returned as it stands (LastReplyCutShort). Bytes that open no
  // reply are returned as they came, for the caller's checks to refuse, and
  // pay nothing. A reply announcing more than capacity can never be whole:
  // it is returned at once as it came.
  //
  // A message goes whole or the connection goes: a send that moved part of it
  // finishes it within the time-out (or the socket's send time-out, where
  // that is longer) or closes the connection, since a scale
  // reads its stream frame by frame and a frame begun again from its first
  // byte would frame everything after it wrong. A send that moved nothing by
  // the time-out leaves the connection as it was and owes nothing.
  int SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                     uint32_t timeout_ms);

  // The next SendAndReceive sends a new message, not another attempt at
  // the last one. Until this is called again, what comes in answer to any
  // attempt of a message answers it alike, also a late answer to an earlier
  // attempt that arrived before the next attempt went out. A new
  // connection starts a new message.
  void NewMessage() { same_message_ = false; }

  // Whether the reply the last SendAndReceive returned still missed some of
  // the bytes it announced.
  bool LastReplyCutShort() const { return tail_left_ > 0; }

  // Waits up to timeout_ms for the rest of the reply the last SendAndReceive
  // returned cut short, appending it behind the received bytes in reply.
  // Returns the reply's size then (still short when the rest did not come),
  // or kConnectionLost.
  int CompleteReply(uint8_t* reply, int received, int capacity, uint32_t timeout_ms);

  // The reply the last SendAndReceive returned was no answer to anything it
  // owed after all (its contents say it is a copy of an earlier one, or
  // were changed on the way): the debt it paid is owed again. Counting an
  // answer too many costs a wait; counting one too few would let a late
  // answer reach a later message.
  void Refund();

  // Answers the connection still owes for messages sent on it.
  int Owed() const { return static_cast<int>(owed_.size()); }

  // The longest a reply took on this connection, from its message's send to
  // its first byte, counted only where one answer was owed (where more
  // were, no reply tells which message it answers).
  uint32_t SlowestAnswerMs() const { return slowest_ms_; }

  // Reads the replies still owed, each paying a debt, until none is owed,
  // wait_ms passed, or the connection was lost. Returns the answers still
  // owed (0 after a lost connection: nothing more can come).
  int AwaitOwed(uint32_t wait_ms);

  // An answer still owed can no longer be told from a later message's
  // (where no new connection can be had): the debt is written off.
  void ForgetOwed() { owed_.clear(); }

  // Reads and discards what the peer still sends, each reply paying a debt.
  // Returns kDrainQuiet once nothing has arrived for quiet_ms, 0 when the
  // peer closed or reset the connection, kDrainFailed on another receive
  // error (both close the socket), and kDrainNeverQuiet when the line was
  // still busy limit_ms after the start.
  int DrainUntilQuiet(uint32_t quiet_ms, uint32_t limit_ms);

 private:
  int OpenConfigured();
  void Drop();
  bool TryConnect(const platform::Ipv4Address& address, uint16_t port, uint32_t timeout_ms);
  enum class Sending { Whole, Nothing, Lost };
  Sending SendWhole(const uint8_t* message, int length, uint32_t start, uint32_t timeout_ms);
  int WaitSlice(uint32_t start, uint32_t timeout_ms, bool for_writing = false);
  // Whether bytes come while a message waits for its answer, or before the
  // next message goes out (or while debts are awaited or drained).
  enum class Arrival { Answering, Earlier };
  // Waits one slice of the time-out and receives once: the bytes read, 0
  // when none came in the slice, or kConnectionLost.
  int ReadMore(uint32_t start, uint32_t timeout_ms, Arrival arrival);
  // One receive, the socket known to be readable.
  int ReceiveOnce(Arrival arrival);
  // Sorts what one receive brought into the reply it opens or continues.
  void Take(size_t begin, size_t end, Arrival arrival);
  // Whether intake_[begin, end) opens a reply that stands by itself.
  bool StandsAlone(size_t begin, size_t end) const;
  // Shows the whole replies that lie in intake_[from, held_).
  void ShowWholeBehind(size_t from);
  // Reads what the system already holds, without waiting: bytes that came
  // before the message goes out (an answer, where the message is another
  // attempt at the last one).
  bool ReadWaiting();
  void Pay();
  bool Aborted() const { return (stop_ && stop_->Raised()) || (abort_ && abort_()); }
  // Tick differences are taken as unsigned 32-bit numbers, so a counter that
  // wraps during an exchange does not end it early or late.
  uint32_t Since(uint32_t start) { return static_cast<uint32_t>(env_.TickCount() - start); }

  platform::Env& env_;
  const MessageFraming& framing_;
  platform::SocketHandle socket_ = platform::kNoSocket;
  bool library_started_ = false;
  AbortCheck abort_;
  ReplySeen seen_;
  std::shared_ptr<const platform::StopSignal> stop_;
  // The reply the stream is in the middle of: none, one that began before
  // the message went out (it has paid a debt; the rest of it is read off),
  // the answer being gathered, or bytes that open no reply, handed on as
  // they came. Its bytes so far are intake_[0, held_).
  enum class Current { None, Earlier, Answer, Noise };
  Current current_ = Current::None;
  std::vector<uint8_t> intake_ = std::vector<uint8_t>(kIntakeSize);
  size_t held_ = 0;
  // The send ticks of the messages whose answers have not come, oldest first.
  std::deque<uint32_t> owed_;
  uint32_t slowest_ms_ = 0;
  uint32_t last_paid_ = 0;  // the send tick of the debt the last answer paid
  bool refundable_ = false;
  // Bytes still missing of the last reply handed on cut short.
  int tail_left_ = 0;
  // Once a reply's announced rest never came on this connection, the scale
  // is one that announces bytes it does not send: its replies are judged at
  // once when they stand as a reply, without the wait for their rest.
  bool rests_never_come_ = false;
  // The capacity of the last reply asked for: what a reply may announce.
  int capacity_ = kIntakeSize;
  // Whether the message being sent is another attempt at the last one.
  bool same_message_ = false;
  // Whether the connection was lost by the peer's close (not an error).
  bool peer_closed_ = false;
};

}  // namespace veltrax
