// One listening port of the simulator: a scale, or the relay server. It owns
// the listening socket, one thread per connection, its faults and counters.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "faults.h"
#include "net.h"
#include "sim_frame.h"
#include "sim_tables.h"

namespace veltrax::sim {

// A scale known to the relay server, with its own tables.
struct RelayAccount {
  std::string password;
  std::unique_ptr<Tables> tables;
};
using AccountMap = std::map<uint32_t, RelayAccount>;

struct Counters {
  uint64_t connections = 0;
  uint64_t frames = 0;      // frames with a good header and CRC
  uint64_t bad_frames = 0;  // bad StartMark, Length or CRC: never answered
  uint64_t cut_frames = 0;  // connections that ended in the middle of a frame
  uint64_t replies = 0;     // replies sent, whatever faults did to them
  uint64_t changes = 0;     // write, delete and clear frames answered from the tables
  uint64_t logins = 0;      // login frames received by the relay
  uint64_t logins_accepted = 0;
  std::vector<Bytes> first_frames;   // the first frame of each connection, as received
  std::vector<Bytes> recent_frames;  // the last good frames, oldest first
};

// Thread-safe. Sessions call the Note* operations from their own threads.
class Endpoint {
 public:
  // tables: the scale's tables (null for the relay); accounts: the relay's
  // accounts (null for a scale). Both outlive the endpoint.
  Endpoint(std::string bind_address, Tables* tables, const AccountMap* accounts, Faults faults);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Binds the port (0: the system chooses); 0 or -1, with the system's
  // reason in OpenError().
  int Open(uint16_t port);
  const std::string& OpenError() const { return open_error_; }
  void Run();   // starts the accept thread
  void Stop();  // closes the port and every connection, joins all threads

  uint16_t Port() const { return port_; }
  bool IsRelay() const { return accounts_ != nullptr; }
  Faults GetFaults() const;
  // Takes effect with the next frame; "refuse" opens or closes the port
  // before returning.
  void SetFaults(const Faults& faults);
  Counters GetCounters() const;

  // For the sessions.
  bool Stopping() const { return stopping_.load(); }
  // Raised when the endpoint stops (and, briefly, when its listener
  // changes): sessions wait on it beside their socket instead of a timer.
  net::Waker StopWaker() const { return waker_; }
  Tables* ScaleTables() const { return tables_; }
  const RelayAccount* FindAccount(uint32_t scale_id) const;
  void NoteConnection();
  // Each returns the number of what it noted in the endpoint's life, from 1
  // (NoteFrame: 0 for a bad frame).
  uint64_t NoteFrame(const Bytes& raw, bool good, bool first_on_connection);
  uint64_t NoteChange();
  uint64_t NoteLogin(bool accepted);
  void NoteReply();
  void NoteCutFrame();

 private:
  using Clock = std::chrono::steady_clock;

  void AcceptLoop();
  void ApplyRefuseLocked(bool refuse);
  // Whether connects are to be refused now ("refuse", or "refuse-for" not
  // yet over), and how long until "refuse-for" is over (-1: not refusing for
  // a while).
  bool Refusing() const;
  int RefusingForMs() const;
  // Waits ms before a connection is taken; false when the endpoint stops.
  bool PauseBeforeAccepting(int ms);

  static constexpr size_t kRecentFrames = 4096;

  // The last kRecentFrames good frames in a ring: a frame replaces the
  // oldest in place, where erasing the front of a list moved every other.
  // GetCounters hands them out oldest first.
  std::vector<Bytes> recent_ring_;
  size_t recent_next_ = 0;  // the slot the next frame takes

  const std::string bind_address_;
  Tables* const tables_;
  const AccountMap* const accounts_;
  uint16_t port_ = 0;
  std::string open_error_;
  std::atomic<bool> stopping_{false};
  net::Waker waker_;

  mutable std::mutex state_mutex_;  // faults and counters
  Faults faults_;
  Counters counters_;
  Clock::time_point refuse_until_{};  // the end of a "refuse-for"

  std::mutex listener_mutex_;  // the listening socket, and the hold of its port
  net::Socket listener_ = net::kNoSocket;
  net::Socket holder_ = net::kNoSocket;

  // A session thread with the flag it sets when it is over, so that a
  // long-running simulator joins finished sessions as it goes.
  struct SessionThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex threads_mutex_;
  std::thread accept_thread_;
  std::vector<SessionThread> sessions_;
};

// Serves one accepted connection until it closes or the endpoint stops;
// closes the socket.
void ServeConnection(Endpoint& endpoint, net::Socket socket);

}  // namespace veltrax::sim
