// The simulated scales and relay server, started in-process by tests and by
// the scale-sim program. Each scale listens on its own loopback port and
// keeps its tables in memory; the relay checks logins against its accounts
// and then serves the logged-in scale's own tables on the same connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "endpoint.h"
#include "faults.h"
#include "sim_tables.h"

namespace veltrax::sim {

struct Account {
  uint32_t scale_id = 0;
  std::string password;
};

struct SimConfig {
  std::string bind_address = "127.0.0.1";
  // One scale per entry, on that port; 0 lets the system choose.
  std::vector<uint16_t> scale_ports;
  // Faults each scale starts with (missing entries: none).
  std::vector<Faults> scale_faults;
  bool relay = false;
  uint16_t relay_port = 0;
  std::vector<Account> accounts;
  Faults relay_faults;
  // Tables to load before listening, as written by Dump (empty: none).
  std::string load_dir;
};

// Thread-safe. Tables, endpoints and counters stay readable after Stop()
// until the object is destroyed.
class ScaleSim {
 public:
  ScaleSim() = default;
  ~ScaleSim();
  ScaleSim(const ScaleSim&) = delete;
  ScaleSim& operator=(const ScaleSim&) = delete;

  // Opens every port and starts serving. 0, or -1 when a port could not be
  // opened or the dump could not be loaded (then nothing runs). Call once.
  int Start(const SimConfig& config);
  // After a Start that failed: which port or dump, and why.
  const std::string& StartError() const { return start_error_; }
  // Closes every port and connection and joins every thread.
  void Stop();

  int ScaleCount() const { return int(scales_.size()); }
  uint16_t ScalePort(int k) const { return Scale(k).Port(); }  // k from 1
  uint16_t RelayPort() const { return relay_ ? relay_->Port() : 0; }

  Endpoint& Scale(int k) const { return *scales_.at(size_t(k - 1)); }
  Endpoint* Relay() const { return relay_.get(); }
  Tables& ScaleTables(int k) const { return *scale_tables_.at(size_t(k - 1)); }
  Tables* AccountTables(uint32_t scale_id) const;

  // Writes one text file per scale and table into dir (created if needed):
  // scale<K>_<table>.txt and, for relay accounts, account<ID>_<table>.txt.
  // Returns the number of files written, or -1.
  int Dump(const std::string& dir) const;

 private:
  int OpenFailed(const Endpoint& endpoint, const std::string& who, const std::string& address,
                 uint16_t port);
  int LoadFailed(const std::string& dir, const std::string& who);

  std::string start_error_;
  std::vector<std::unique_ptr<Tables>> scale_tables_;
  std::vector<std::unique_ptr<Endpoint>> scales_;
  AccountMap accounts_;
  std::unique_ptr<Endpoint> relay_;
};

}  // namespace veltrax::sim
