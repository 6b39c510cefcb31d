// The simulated network between the library's sockets and simulated scales:
// loopback TCP connections whose bytes arrive in order after seeded delays,
// connect tries that a server accepts, refuses or leaves hanging, closes
// and resets from either end. The client side backs the platform's socket
// calls; the server side is driven by events on the scheduler.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_scheduler.h"
#include "platform/socket.h"

namespace veltrax::platform::sim {

using Bytes = std::vector<uint8_t>;
using ConnId = uint32_t;

// The far end of connections on one port: a simulated scale or relay.
class Server {
 public:
  enum class Connect { Accept, Refuse, Stall };
  struct ConnectAnswer {
    Connect kind = Connect::Accept;
    uint64_t delay_ms = 0;  // until the client learns the outcome
  };
  virtual ConnectAnswer OnConnect(ConnId connection) = 0;
  virtual void OnAccepted(ConnId connection) = 0;
  virtual void OnData(ConnId connection, const uint8_t* bytes, size_t count) = 0;
  // The client closed the connection (or reset it).
  virtual void OnClosed(ConnId connection) = 0;
  // The bytes a connection's receive buffer holds before the client's sends
  // stop moving (0: no limit). They fill only while the server does not
  // read (HoldReading) or while bytes are on their way.
  virtual uint32_t ReceiveWindow() const { return 0; }

 protected:
  ~Server() = default;
};

class Network {
 public:
  explicit Network(Scheduler& scheduler) : scheduler_(scheduler) {}

  void Listen(uint16_t port, Server* server) { servers_[port] = server; }
  // One-way delay of each segment, drawn from lo..hi ms.
  void SetLatency(uint32_t lo, uint32_t hi) {
    latency_lo_ = lo;
    latency_hi_ = hi;
  }
  // How often (per mille) one send call of the library moves only part of
  // its bytes.
  void SetPartialSendRate(uint32_t per_mille) { partial_send_ = per_mille; }

  // Server side.
  void SendToClient(ConnId connection, Bytes bytes, uint64_t delay_ms);
  void CloseFromServer(ConnId connection, bool reset, uint64_t delay_ms);
  bool ServerSideOpen(ConnId connection) const;
  // The server reads nothing of the connection for ms: bytes that arrive
  // meanwhile wait in its receive buffer, and once the buffer holds its
  // window the client's sends move nothing.
  void HoldReading(ConnId connection, uint64_t ms);
  // The bytes the client has read of what the server sent on a connection,
  // also after the connection is gone.
  uint64_t ReadByClient(ConnId connection) const;

  // The longest the library went on sending or receiving on a socket after
  // a call had told it that the peer reset or closed the connection, in ms,
  // and what it was doing then.
  uint64_t LongestUseAfterGone() const { return longest_use_after_gone_; }
  const std::string& UseAfterGoneNote() const { return use_after_gone_note_; }

  // Client side: the platform's socket calls.
  SocketHandle Create();
  void Close(SocketHandle socket);
  bool Exists(SocketHandle socket) const { return sockets_.count(socket) != 0; }
  void SetNonBlocking(SocketHandle socket, bool on);
  void SetReceiveTimeout(SocketHandle socket, uint32_t ms);
  ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port);
  int WaitWritable(SocketHandle socket, uint32_t ms);
  int WaitReadable(SocketHandle socket, uint32_t ms);
  bool HasPendingError(SocketHandle socket) const;
  // As the system's calls: bytes moved, 0 for a closed peer, -1 with *error.
  int Send(SocketHandle socket, const uint8_t* bytes, int count, int* error);
  int Receive(SocketHandle socket, uint8_t* buffer, int capacity, int* error);

  size_t OpenSockets() const { return sockets_.size(); }

 private:
  enum class State { Fresh, Connecting, Connected, Refused, Broken };
  struct Connection {
    Server* server = nullptr;
    SocketHandle client = kNoSocket;
    bool server_open = false;  // accepted and not closed by either end
    uint64_t last_to_server = 0;
    uint64_t last_to_client = 0;
    uint32_t window = 0;        // the server's receive buffer; 0: no limit
    uint64_t buffered = 0;      // sent by the client and not yet read by the server
    uint64_t reading_from = 0;  // the server reads again from this time on
    std::deque<Bytes> unread;   // arrived while the server did not read
    // The connection's draws, by its port and its place among that port's
    // connects, so that no other connection's traffic moves them.
    Random* to_server_delays = nullptr;
    Random* to_client_delays = nullptr;
    Random* partial_sends = nullptr;
  };
  struct Client {
    State state = State::Fresh;
    bool non_blocking = false;
    uint32_t receive_timeout = 0;
    ConnId connection = 0;
    std::deque<uint8_t> inbox;
    bool peer_closed = false;  // the server's close arrived (after its bytes)
    bool reset = false;        // a reset arrived
    int sends_after_close = 0;
    uint64_t gone_seen_at = kNever;  // when a call first told of the reset or close
  };

  uint64_t Latency(Random& stream);
  Client* Find(SocketHandle socket);
  const Client* Find(SocketHandle socket) const;
  bool Readable(SocketHandle socket) const;
  bool RoomToSend(SocketHandle socket) const;
  void Deliver(ConnId id, Bytes data);
  // A send or receive on the socket: once the peer is known gone, how long
  // after it the library still calls.
  void NoteUse(Client& client, const char* what);
  void NoteGone(Client& client);
  void Trace(const std::string& line) { scheduler_.Trace(line); }

  Scheduler& scheduler_;
  std::map<uint16_t, Server*> servers_;
  std::map<SocketHandle, Client> sockets_;
  std::map<ConnId, Connection> connections_;
  std::map<ConnId, uint64_t> read_by_client_;  // kept when a connection goes
  std::map<uint16_t, uint32_t> connects_to_port_;
  SocketHandle next_socket_ = 100;
  ConnId next_connection_ = 1;
  uint32_t latency_lo_ = 0;
  uint32_t latency_hi_ = 2;
  uint32_t partial_send_ = 0;
  uint64_t longest_use_after_gone_ = 0;
  std::string use_after_gone_note_;
};

// How the error numbers of Network::Send and Receive sort: nothing can move
// now, or the connection is gone (reset, broken pipe, not connected).
bool IsWouldBlock(int error);
bool IsConnectionGone(int error);

}  // namespace veltrax::platform::sim
