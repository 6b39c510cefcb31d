// TMyTcpSocket: the TCP client every transfer worker creates for itself to
// talk to one scale or to the relay server. It moves bytes and reports
// results as integer codes; it knows nothing of logins.
#pragma once

#include <cstdint>

#include "platform/socket.h"

namespace veltrax {

class TMyTcpSocket {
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
  static constexpr uint32_t kPartialSendPauseMs = 20;
  static constexpr uint32_t kReplyPollPauseMs = 5;
  static constexpr uint32_t kDrainPollPauseMs = 1;

  // Starts the socket library where the platform needs it; opens nothing.
  TMyTcpSocket();
  // Does not close the socket: callers Close first.
  ~TMyTcpSocket();
  TMyTcpSocket(const TMyTcpSocket&) = delete;
  TMyTcpSocket& operator=(const TMyTcpSocket&) = delete;

  // Connects to a dotted IPv4 address within three tries of timeoutMs each,
  // 300 ms apart. Returns kConnected with the socket in blocking mode, or one
  // of the negative results above with no socket open.
  int Connect(const char* host, int port, uint32_t timeoutMs);

  // Closes the socket if one is open; safe to repeat.
  void Close();

  bool IsOpen() const { return socket_ != platform::kNoSocket; }

  // Positive when data (or the peer's close) is waiting, 0 after the
  // time-out, negative on an error or without a socket.
  int WaitReadable(uint32_t timeoutMs);
  bool IsReadable(uint32_t timeoutMs) { return WaitReadable(timeoutMs) > 0; }

  // Sends the whole message and waits for one reply. Returns the reply's size,
  // 0 when capacity is 0 or less and the message went out, or -1 when the
  // time-out passed first. A reply that arrives in pieces is gathered until
  // the frame its first bytes announce is whole (or the buffer is full); one
  // still incomplete at the time-out counts as none. A failed or partial send,
  // or a peer that closes, makes it send again from the first byte.
  int SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                     uint32_t timeoutMs);

  // Reads and discards what the peer still sends. Returns -1 once nothing has
  // arrived for timeoutMs, 0 when the peer closed, another negative value on a
  // receive error.
  int DrainUntilQuiet(uint8_t* buffer, int capacity, uint32_t timeoutMs);

 private:
  int OpenConfigured();
  void Drop();
  bool TryConnect(const platform::Ipv4Address& address, uint16_t port, uint32_t timeoutMs);
  int GatherReply(uint8_t* reply, int received, int capacity, uint32_t start, uint32_t timeoutMs);

  platform::SocketHandle socket_ = platform::kNoSocket;
  bool libraryStarted_ = false;
};

}  // namespace veltrax
