// The reference walker: the workers' rules as the protocol writes them,
// walked on a simulated network with nothing of the library's (no frame,
// transport, worker or record code): its own frame building, CRC and reply
// checks, one receive per reply, the same attempts, time-outs, pauses,
// drains and reconnections. The simulation runs it beside the library on a
// fresh copy of each seed's world, and holds the library to what it costs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"

namespace veltrax::simulation {

enum class WalkKind { Send, Receive, Delete };

struct WalkJob {
  WalkKind kind = WalkKind::Send;
  uint16_t port = 0;  // the scale's, on 127.0.0.1
  // Send and delete: the frames of the frame file, each as it goes on the
  // wire (StartMark to CRC).
  std::vector<std::vector<uint8_t>> frames;
  // Receive: the table and the range.
  uint16_t table = 0;
  int32_t from_no = 0, to_no = 0;
  // WAN: the relay login first (the simulated scales are LAN scales).
  bool lan = true;
  uint32_t scale_id = 0;
  std::string password;
  // Whether the bytes at this offset of the current connection's stream
  // were the scale's answer to this message (a test's oracle: the walker
  // itself cannot tell, and does not act on it).
  std::function<bool(uint64_t offset, const std::vector<uint8_t>& message)> answered_by;
};

// How a walk ended, in the workers' final states (0 Done, 4 ConnectError,
// 5 TransferFailed, 7 NotRegistered, 8 WrongPassword, 9 Timeout, 10
// CommError).
struct WalkOutcome {
  int32_t state = -1;
  // Receive: the records returned, in order, as the replies carried them
  // (table 1999: the block with its number in front).
  std::vector<std::vector<uint8_t>> records;
  uint64_t ended_at = 0;   // virtual ms
  bool cut_short = false;  // the scheduler aborted the walk
  // The walk acted on bytes the scale had not sent for the message it
  // waited on: it took a late or repeated answer to another message for
  // this one's, or one that was no reply sent it on to the next attempt
  // early. Its outcome and cost rest on that luck, and are no yardstick.
  bool lucky = false;
};

inline constexpr int32_t kWalkDone = 0;

// Runs one row's walk on the calling task of scheduler (a task of its Run),
// over network, until it ends; the outcome is written to *out.
void WalkRow(platform::sim::Scheduler& scheduler, platform::sim::Network& network,
             const WalkJob& job, WalkOutcome* out);

// The protocol's CRC-16 (polynomial 0x1021, initial 0, no reflection), as
// the walker seals its requests; and a sealed frame of one record.
uint16_t WalkerCrc16(const uint8_t* bytes, size_t count);
std::vector<uint8_t> WalkerFrame(uint16_t command, uint16_t op_code,
                                 const std::vector<uint8_t>& record);

}  // namespace veltrax::simulation
