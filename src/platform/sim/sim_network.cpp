#include "platform/sim/sim_network.h"

#include <algorithm>

namespace veltrax::platform::sim {
namespace {

// The error numbers the library may keep as its exchange error; only their
// being non-zero matters to it.
constexpr int kErrorWouldBlock = 11;
constexpr int kErrorBrokenPipe = 32;
constexpr int kErrorReset = 104;
constexpr int kErrorNotConnected = 107;

// Exactly one loopback address counts; a connect to any other address, even in the same range,
// goes the way of a port where nobody listens.
bool IsLoopback(const Ipv4Address& a) {
  return a.octets[0] == 127 && a.octets[1] == 0 && a.octets[2] == 0 && a.octets[3] == 1;
}

}  // namespace

uint64_t Network::Latency(Random& stream) { return stream.Between(latency_lo_, latency_hi_); }

// Null for an unknown or closed handle. The pointer is good only until the socket is erased, so
// code that has let other tasks run must look it up again.
Network::Client* Network::Find(SocketHandle socket) {
  auto it = sockets_.find(socket);
  return it == sockets_.end() ? nullptr : &it->second;
}

const Network::Client* Network::Find(SocketHandle socket) const {
  auto it = sockets_.find(socket);
  return it == sockets_.end() ? nullptr : &it->second;
}

SocketHandle Network::Create() {
  // Handles only count up and are not given out again, so a late event for a closed socket cannot
  // hit a newer one.
  const SocketHandle socket = next_socket_++;
  sockets_[socket] = Client{};
  return socket;
}

// Frees the handle at once, but the server hears of the close only after a delay. A socket that
// never reached a listening port has no connection entry, and closing it ends there.
void Network::Close(SocketHandle socket) {
  Client* client = Find(socket);
  if (client == nullptr) return;
  const ConnId id = client->connection;
  sockets_.erase(socket);
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  // Whatever the server sends from here on is addressed to no socket and is dropped on arrival.
  c.client = kNoSocket;
  // Never earlier than the last segment under way, so the close cannot overtake sent bytes: at 100
  // with a delay of 0 and the last arrival due at 102, it arrives at 102.
  const uint64_t arrival =
      std::max(scheduler_.Now() + Latency(*c.to_server_delays), c.last_to_server);
  c.last_to_server = arrival;
  scheduler_.At(arrival, [this, id] {
    auto found = connections_.find(id);
    if (found == connections_.end()) return;
    Connection& conn = found->second;
    // A server that closed first, or whose accept never took effect, gets no OnClosed.
    const bool tell = conn.server_open;
    conn.server_open = false;
    // Taken out before the erase, which destroys the entry; OnClosed then already finds the
    // connection gone.
    Server* server = conn.server;
    connections_.erase(found);
    if (tell) server->OnClosed(id);
  });
}

void Network::SetNonBlocking(SocketHandle socket, bool on) {
  if (Client* client = Find(socket)) client->non_blocking = on;
}

void Network::SetReceiveTimeout(SocketHandle socket, uint32_t ms) {
  if (Client* client = Find(socket)) client->receive_timeout = ms;
}

ConnectStart Network::StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  Client* client = Find(socket);
  if (client == nullptr || client->state != State::Fresh) return ConnectStart::Failed;
  auto server = servers_.find(port);
  const ConnId id = next_connection_++;
  client->connection = id;
  if (!IsLoopback(address) || server == servers_.end()) {
    Trace("connect " + std::to_string(port) + ": nobody listens");
    Random& tries = scheduler_.Stream(StreamKey(StreamOwner::ConnectTries, port));
    if (tries.Chance(500)) {
      client->state = State::Refused;
      return ConnectStart::Failed;
    }
    client->state = State::Connecting;
    scheduler_.At(scheduler_.Now() + 2 * Latency(tries), [this, socket, id] {
      Client* c = Find(socket);
      if (c != nullptr && c->connection == id && c->state == State::Connecting)
        c->state = State::Refused;
    });
    return ConnectStart::Pending;
  }
  const uint32_t ordinal = connects_to_port_[port]++;
  Connection& c = connections_[id];
  c.to_server_delays = &scheduler_.Stream(StreamKey(StreamOwner::ToServer, port, ordinal));
  c.to_client_delays = &scheduler_.Stream(StreamKey(StreamOwner::ToClient, port, ordinal));
  c.partial_sends = &scheduler_.Stream(StreamKey(StreamOwner::PartialSends, port, ordinal));
  c.server = server->second;
  c.client = socket;
  c.window = c.server->ReceiveWindow();
  client->state = State::Connecting;
  const Server::ConnectAnswer answer = c.server->OnConnect(id);
  Random& answer_delay = scheduler_.Stream(StreamKey(StreamOwner::ConnectAnswer, port, ordinal));
  const uint64_t at = scheduler_.Now() + answer.delay_ms + 2 * Latency(answer_delay);
  switch (answer.kind) {
    case Server::Connect::Accept:
      Trace("connect " + std::to_string(port) + " #" + std::to_string(id) + ": accepted in " +
            std::to_string(at - scheduler_.Now()) + " ms");
      scheduler_.At(at, [this, socket, id] {
        Client* cl = Find(socket);
        auto conn = connections_.find(id);
        if (cl == nullptr || cl->connection != id || cl->state != State::Connecting ||
            conn == connections_.end()) {
          return;
        }
        cl->state = State::Connected;
        conn->second.server_open = true;
        conn->second.last_to_client = scheduler_.Now();
        conn->second.last_to_server = scheduler_.Now();
        conn->second.server->OnAccepted(id);
      });
      break;
    case Server::Connect::Refuse:
      Trace("connect " + std::to_string(port) + " #" + std::to_string(id) + ": refused");
      scheduler_.At(at, [this, socket, id] {
        Client* cl = Find(socket);
        if (cl != nullptr && cl->connection == id && cl->state == State::Connecting)
          cl->state = State::Refused;
        connections_.erase(id);
      });
      break;
    case Server::Connect::Stall:
      Trace("connect " + std::to_string(port) + " #" + std::to_string(id) + ": stalls");
      break;
  }
  return ConnectStart::Pending;
}

// True also for a socket that is not connected, was reset or was closed by its peer: a send there
// has no buffer space to wait for.
bool Network::RoomToSend(SocketHandle socket) const {
  const Client* c = Find(socket);
  if (c == nullptr || c->state != State::Connected || c->reset || c->peer_closed) return true;
  auto it = connections_.find(c->connection);
  return it == connections_.end() || it->second.window == 0 ||
         it->second.buffered < it->second.window;
}

// Returns -1 for an unknown socket, 1 when writable and 0 when the time runs out. A refused
// connect also counts as writable, so the caller needs HasPendingError to tell it from success.
int Network::WaitWritable(SocketHandle socket, uint32_t ms) {
  Client* client = Find(socket);
  if (client == nullptr) return -1;
  if (client->state != State::Connecting && RoomToSend(socket)) return 1;
  // Writable once the connect settles, or once the scale's receive buffer
  // has room again.
  const std::function<bool()> settled = [this, socket] {
    const Client* c = Find(socket);
    return c == nullptr || (c->state != State::Connecting && RoomToSend(socket));
  };
  return scheduler_.Block(scheduler_.Now() + ms, settled) ? 1 : 0;
}

// True whenever a receive would return without waiting, with bytes, an end or an error. An unknown
// socket counts too, so a wait ends if another task closes the socket.
bool Network::Readable(SocketHandle socket) const {
  const Client* c = Find(socket);
  if (c == nullptr) return true;
  return !c->inbox.empty() || c->peer_closed || c->reset || c->state == State::Refused ||
         c->state == State::Fresh || c->state == State::Broken;
}

int Network::WaitReadable(SocketHandle socket, uint32_t ms) {
  if (Find(socket) == nullptr) return -1;
  if (Readable(socket)) return 1;
  const std::function<bool()> ready = [this, socket] { return Readable(socket); };
  return scheduler_.Block(scheduler_.Now() + ms, ready) ? 1 : 0;
}

bool Network::HasPendingError(SocketHandle socket) const {
  const Client* c = Find(socket);
  return c == nullptr || c->state == State::Refused || c->state == State::Broken;
}

void Network::NoteGone(Client& client) {
  // Only the first report sets the time; later ones must not restart the count.
  if (client.gone_seen_at == kNever) client.gone_seen_at = scheduler_.Now();
}

// Runs before the call reports anything, so the call that first tells of the loss is not counted.
// If that was at 500 and sends follow at 520 and 560, the longest use becomes 20, then 60 ms, and
// the note describes the last.
void Network::NoteUse(Client& client, const char* what) {
  if (client.gone_seen_at == kNever) return;
  const uint64_t after = scheduler_.Now() - client.gone_seen_at;
  if (after <= longest_use_after_gone_) return;
  longest_use_after_gone_ = after;
  use_after_gone_note_ = std::string(what) + " on #" + std::to_string(client.connection) + " " +
                         std::to_string(after) + " ms after the scale " +
                         (client.reset ? "reset" : "closed") + " it";
}

int Network::Send(SocketHandle socket, const uint8_t* bytes, int count, int* error) {
  Client* client = Find(socket);
  if (client == nullptr || client->state != State::Connected) {
    *error = kErrorNotConnected;
    return -1;
  }
  NoteUse(*client, "a send");
  if (client->reset) {
    NoteGone(*client);
    *error = kErrorReset;
    return -1;
  }
  // As with TCP, the first send after the peer's close still seems to work; from the second on it
  // is a broken pipe.
  if (client->peer_closed && client->sends_after_close++ > 0) {
    NoteGone(*client);
    *error = kErrorBrokenPipe;
    return -1;
  }
  if (count <= 0) return 0;
  int moved = count;
  auto it = connections_.find(client->connection);
  if (it != connections_.end() && it->second.window != 0) {
    // With a window of 1000 and 900 bytes buffered, a send of 300 moves 100. The inner minimum
    // keeps the unsigned difference from wrapping.
    const uint64_t room =
        it->second.window - std::min<uint64_t>(it->second.window, it->second.buffered);
    if (room == 0) {
      Trace("send of " + std::to_string(count) + " bytes: the scale's receive buffer is full");
      *error = kErrorWouldBlock;
      return -1;
    }
    moved = static_cast<int>(std::min<uint64_t>(room, static_cast<uint64_t>(count)));
  }
  if (it == connections_.end()) return moved;
  Connection& c = it->second;
  // A partial send moves at least one byte and leaves at least one, hence no draw for a single
  // byte.
  if (moved > 1 && c.partial_sends->Chance(partial_send_))
    moved = static_cast<int>(c.partial_sends->Between(1, static_cast<uint32_t>(moved - 1)));
  if (moved < count)
    Trace("send moves " + std::to_string(moved) + " of " + std::to_string(count) + " bytes");
  const uint64_t arrival =
      std::max(scheduler_.Now() + Latency(*c.to_server_delays), c.last_to_server);
  c.last_to_server = arrival;
  // Counted from the send, not the arrival, so bytes under way fill the window too.
  c.buffered += static_cast<uint64_t>(moved);
  const ConnId id = client->connection;
  if (scheduler_.Tracing())
    Trace("send " + std::to_string(moved) + " bytes on #" + std::to_string(id));
  // Copied, as the caller may reuse its buffer before the bytes arrive.
  Bytes data(bytes, bytes + moved);
  scheduler_.At(arrival,
                [this, id, data = std::move(data)]() mutable { Deliver(id, std::move(data)); });
  return moved;
}

// Bytes reach the server: read at once, or kept in its buffer until it
// reads again.
void Network::Deliver(ConnId id, Bytes data) {
  auto found = connections_.find(id);
  if (found == connections_.end() || !found->second.server_open) return;
  Connection& c = found->second;
  // Bytes also queue behind unread ones when the hold is just over but its event has not run yet;
  // passing them on directly would break their order.
  if (scheduler_.Now() < c.reading_from || !c.unread.empty()) {
    c.unread.push_back(std::move(data));
    return;
  }
  c.buffered -= std::min<uint64_t>(c.buffered, data.size());
  c.server->OnData(id, data.data(), data.size());
}

void Network::HoldReading(ConnId id, uint64_t ms) {
  auto found = connections_.find(id);
  if (found == connections_.end() || !found->second.server_open) return;
  Connection& c = found->second;
  // Overlapping holds keep the later end: one until 150 and another until 130 leave 150, and the
  // event at 130 then finds it is too early and does nothing.
  c.reading_from = std::max(c.reading_from, scheduler_.Now() + ms);
  Trace("scale stops reading #" + std::to_string(id) + " for " + std::to_string(ms) + " ms");
  scheduler_.At(c.reading_from, [this, id] {
    auto conn = connections_.find(id);
    if (conn == connections_.end() || scheduler_.Now() < conn->second.reading_from) return;
    // Read what waited, in order; the server may close the connection or
    // hold again on the way.
    while (conn != connections_.end() && conn->second.server_open && !conn->second.unread.empty() &&
           scheduler_.Now() >= conn->second.reading_from) {
      Bytes data = std::move(conn->second.unread.front());
      conn->second.unread.pop_front();
      conn->second.buffered -= std::min<uint64_t>(conn->second.buffered, data.size());
      conn->second.server->OnData(id, data.data(), data.size());
      // Looked up afresh, since OnData may have changed the connections.
      conn = connections_.find(id);
    }
  });
}

uint64_t Network::ReadByClient(ConnId connection) const {
  auto found = read_by_client_.find(connection);
  return found == read_by_client_.end() ? 0 : found->second;
}

int Network::Receive(SocketHandle socket, uint8_t* buffer, int capacity, int* error) {
  // The first round takes what is there or waits; the second looks once more after the wait. The
  // socket is found again each round because it may have been closed meanwhile.
  for (int round = 0; round < 2; ++round) {
    Client* client = Find(socket);
    if (client == nullptr) {
      *error = kErrorNotConnected;
      return -1;
    }
    if (round == 0) NoteUse(*client, "a receive");
    // Checked before the peer's close, so bytes that came ahead of it are still read before the 0
    // that reports the end.
    if (!client->inbox.empty()) {
      const int take = std::min<int>(capacity, static_cast<int>(client->inbox.size()));
      if (take <= 0) return 0;
      std::copy_n(client->inbox.begin(), take, buffer);
      client->inbox.erase(client->inbox.begin(), client->inbox.begin() + take);
      // Counted when the client takes the bytes, not when they arrive.
      read_by_client_[client->connection] += static_cast<uint64_t>(take);
      if (scheduler_.Tracing()) {
        Trace("receive " + std::to_string(take) + " bytes" +
              (take > 0 && buffer[0] == 102 ? " opening a reply" : "") + ", " +
              std::to_string(client->inbox.size()) + " left");
      }
      return take;
    }
    if (client->reset) {
      NoteGone(*client);
      *error = kErrorReset;
      return -1;
    }
    if (client->peer_closed) {
      NoteGone(*client);
      return 0;
    }
    if (client->state != State::Connected) {
      *error = kErrorNotConnected;
      return -1;
    }
    if (client->non_blocking || round > 0) break;
    // A timeout of 0 waits without limit. When a set timeout runs out with nothing to read, the
    // call ends as "would block", the same as on a non-blocking socket.
    const uint64_t deadline =
        client->receive_timeout > 0 ? scheduler_.Now() + client->receive_timeout : kNever;
    const std::function<bool()> ready = [this, socket] { return Readable(socket); };
    scheduler_.Block(deadline, ready);
  }
  *error = kErrorWouldBlock;
  return -1;
}

void Network::SendToClient(ConnId id, Bytes bytes, uint64_t delay_ms) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second.server_open) return;
  Connection& c = it->second;
  // The server's delay and the latency add up, but bytes never pass earlier ones: at 100, with a
  // delay of 20 and a latency of 1, they arrive at 121, or at 130 if the previous ones are due
  // then.
  const uint64_t arrival =
      std::max(scheduler_.Now() + delay_ms + Latency(*c.to_client_delays), c.last_to_client);
  c.last_to_client = arrival;
  const SocketHandle socket = c.client;
  scheduler_.At(arrival, [this, socket, id, bytes = std::move(bytes)] {
    Client* client = Find(socket);
    // Bytes sent before the server closed still arrive, as server_open is not asked here; after a
    // reset they are dropped.
    if (client == nullptr || client->connection != id || client->reset) return;
    client->inbox.insert(client->inbox.end(), bytes.begin(), bytes.end());
  });
}

void Network::CloseFromServer(ConnId id, bool reset, uint64_t delay_ms) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !it->second.server_open) return;
  Connection& c = it->second;
  // Closed for the server at once: its later sends and client bytes still under way are dropped,
  // though the client learns of it only on arrival. The entry stays until the client closes its
  // socket.
  c.server_open = false;
  const uint64_t arrival =
      std::max(scheduler_.Now() + delay_ms + Latency(*c.to_client_delays), c.last_to_client);
  c.last_to_client = arrival;
  const SocketHandle socket = c.client;
  Trace(std::string(reset ? "reset" : "close") + " #" + std::to_string(id) + " by the scale");
  scheduler_.At(arrival, [this, socket, id, reset] {
    Client* client = Find(socket);
    if (client == nullptr || client->connection != id) return;
    if (reset) {
      client->reset = true;
      // A reset discards bytes the client had not read yet; an orderly close leaves them readable.
      client->inbox.clear();
    } else {
      client->peer_closed = true;
    }
  });
}

bool Network::ServerSideOpen(ConnId id) const {
  auto it = connections_.find(id);
  return it != connections_.end() && it->second.server_open;
}

// Covers a full server buffer, a non-blocking receive with nothing to read, and a receive that
// timed out.
bool IsWouldBlock(int error) { return error == kErrorWouldBlock; }
// Not connected counts as gone as well, so using a socket that is unknown or was never connected
// sorts like a lost connection.
bool IsConnectionGone(int error) {
  return error == kErrorReset || error == kErrorBrokenPipe || error == kErrorNotConnected;
}

}  // namespace veltrax::platform::sim
