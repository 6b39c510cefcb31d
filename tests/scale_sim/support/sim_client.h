// A tiny client for talking to the simulated scale in tests. It builds and
// checks frames with its own code (a bit-by-bit CRC), so a fault in the
// simulator's framing cannot hide behind a shared one; only moving bytes
// goes through the simulator's socket helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scale-sim/net.h"

namespace veltrax::testing {

using Bytes = std::vector<uint8_t>;

uint16_t BitwiseCrc16(const uint8_t* bytes, size_t count);

// A sealed frame; records holds record_count records of record_size bytes.
Bytes MakeFrame(uint16_t command, uint16_t op_code, uint16_t record_size, const Bytes& records);
// A record of size bytes whose first four bytes are number (little-endian),
// the rest filled with fill.
Bytes NumberedRecord(size_t size, uint32_t number, uint8_t fill);
Bytes Le32(uint32_t v);
Bytes Join(const std::vector<Bytes>& parts);

// A reply taken apart. ok: the bytes are a complete reply with mark 102 (or,
// for a plain frame, none), StartMark 2, a matching Length and a good CRC.
struct Reply {
  bool ok = false;
  Bytes raw;
  uint8_t status = 0;
  uint16_t operation = 0;
  uint16_t command = 0;
  uint16_t record_count = 0;
  uint16_t record_size = 0;
  Bytes record;  // the payload
};
Reply ParseReply(const Bytes& raw, bool plain);

class SimClient {
 public:
  SimClient() = default;
  ~SimClient();
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  bool Connect(uint16_t port);
  void Close();
  bool Send(const Bytes& bytes);
  // Gathers bytes until one whole reply (or plain frame) is in, the peer
  // closes, or timeout_ms pass; returns what arrived.
  Bytes ReceiveOne(int timeout_ms = 3000);
  // Everything that arrives within ms.
  Bytes ReceiveFor(int ms);
  // Send a frame, gather one reply, take it apart.
  Reply Exchange(const Bytes& frame, bool plain = false);
  // True once the peer has closed the connection (waits up to timeout_ms).
  bool PeerClosed(int timeout_ms = 3000);
  // True once the peer has reset the connection rather than closed it.
  bool PeerReset(int timeout_ms = 3000);
  // How many separate reads the last ReceiveOne took.
  int LastReads() const { return last_reads_; }

 private:
  sim::net::Socket socket_ = sim::net::kNoSocket;
  Bytes pending_;
  int last_reads_ = 0;
};

// The login frame a worker sends: ScaleId, the password zero-filled to 12.
Bytes LoginFrame(uint32_t scale_id, const std::string& password);
// LoginResult of a login reply, or -1 when the reply is no valid plain frame.
int LoginResultOf(const Reply& reply);

}  // namespace veltrax::testing
