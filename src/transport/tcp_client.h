// TcpClient: the TCP client every transfer worker creates for itself to
// talk to one scale or to the relay server. It moves bytes and reports
// results as integer codes; it knows nothing of logins.
#pragma once

#include <cstdint>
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
  static constexpr uint32_t kDrainPollPauseMs = 1;
  // Without a stop signal the system can wait on, waits are cut into slices
  // of at most this length so that the abort check is asked ten times a
  // second: a tenth of a second is nothing beside a reply's time-out. With
  // one, a wait ends only when its socket is ready, its deadline passes or
  // Stop is raised.
  static constexpr uint32_t kAbortPollMs = 100;

  // SendAndReceive and ReceiveReply results besides a reply's size (and 0).
  static constexpr int kTimedOut = -1;
  // The scale closed or reset the connection, a send or receive failed, or a
  // message went out only in part: the socket is closed, and every later
  // exchange fails at once until the next Connect.
  static constexpr int kConnectionLost = -2;

  // DrainUntilQuiet results besides the peer's close (0).
  static constexpr int kDrainQuiet = -1;
  static constexpr int kDrainFailed = -2;      // a receive error
  static constexpr int kDrainNeverQuiet = -3;  // the overall limit passed first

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
  // of the negative results above with no socket open.
  int Connect(const char* host, int port, uint32_t timeout_ms);

  // Closes the socket if one is open; safe to repeat.
  void Close();

  bool IsOpen() const { return socket_ != platform::kNoSocket; }

  // The Env the client runs on, for the steps that talk over it.
  platform::Env& Env() const { return env_; }

  void SetAbortCheck(AbortCheck check) { abort_ = std::move(check); }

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

  // Sends the whole message and waits for one reply. Returns the reply's size,
  // 0 when capacity is 0 or less and the message went out, kTimedOut when the
  // time-out passed first, or kConnectionLost. A reply that arrives in pieces
  // is gathered until the frame its first bytes announce is whole; one still
  // incomplete at the time-out counts as none, and its bytes are kept as the
  // start of the next reply, so that its tail never passes for one. Bytes
  // that arrived behind a whole reply are kept as the start of the next one.
  // A reply announcing more than capacity can never be whole: it is returned
  // at once as it came, for the caller's checks to refuse.
  //
  // A message goes whole or the connection goes: a send that moved part of it
  // finishes it within the time-out or closes the connection, since a scale
  // reads its stream frame by frame and a frame begun again from its first
  // byte would frame everything after it wrong. A send that moved nothing by
  // the time-out leaves the connection as it was. No wait lasts past the
  // time-out.
  int SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                     uint32_t timeout_ms);

  // Waits for one more reply without sending anything (a scale that was late
  // may still answer an earlier message). Returns its size, kTimedOut when
  // the time-out passed first, or kConnectionLost.
  int ReceiveReply(uint8_t* reply, int capacity, uint32_t timeout_ms);

  // Whether the reply the last SendAndReceive or ReceiveReply returned was
  // completed from kept bytes: the start of a reply (cut short by a wait's
  // time-out, or come behind another) whose rest had to be received. That
  // rest is either its own or the next reply's run on behind it; only the
  // CRC, where the scale fills it, tells which.
  bool LastReplyWasJoined() const { return last_reply_joined_; }

  // Reads and discards what the peer still sends, kept bytes included.
  // Returns kDrainQuiet once nothing has arrived for quiet_ms, 0 when the peer
  // closed or reset the connection, kDrainFailed on another receive error
  // (both close the socket), and kDrainNeverQuiet when the line was still
  // busy limit_ms after the start.
  int DrainUntilQuiet(uint8_t* buffer, int capacity, uint32_t quiet_ms, uint32_t limit_ms);

 private:
  int OpenConfigured();
  void Drop();
  bool TryConnect(const platform::Ipv4Address& address, uint16_t port, uint32_t timeout_ms);
  enum class Sending { Whole, Nothing, Lost };
  Sending SendWhole(const uint8_t* message, int length, uint32_t start, uint32_t timeout_ms);
  int ReceiveSome(uint8_t* buffer, int capacity);
  int AwaitReply(uint8_t* reply, int capacity, uint32_t start, uint32_t timeout_ms);
  int GatherReply(uint8_t* reply, int received, int capacity, uint32_t start, uint32_t timeout_ms);
  int WaitSlice(uint32_t start, uint32_t timeout_ms, bool for_writing = false);
  int AwaitBytes(uint32_t start, uint32_t timeout_ms);
  bool Aborted() const { return (stop_ && stop_->Raised()) || (abort_ && abort_()); }
  // Tick differences are taken as unsigned 32-bit numbers, so a counter that
  // wraps during an exchange does not end it early or late.
  uint32_t Since(uint32_t start) { return static_cast<uint32_t>(env_.TickCount() - start); }

  platform::Env& env_;
  const MessageFraming& framing_;
  platform::SocketHandle socket_ = platform::kNoSocket;
  bool library_started_ = false;
  AbortCheck abort_;
  std::shared_ptr<const platform::StopSignal> stop_;
  // Bytes received behind the last whole reply: the start of the next one.
  std::vector<uint8_t> pending_;
  bool last_reply_joined_ = false;
};

}  // namespace veltrax
