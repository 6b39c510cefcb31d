// Frames pushed at a peer that has stopped reading, until the socket's
// buffers are full and a send cannot take a whole frame within its time-out:
// the way to a send that moved only part of a frame.
#pragma once

#include <cstdint>
#include <vector>

namespace veltrax {
class TcpClient;
}

namespace veltrax::testing {

// A sealed frame of 1021 bytes, as a send worker sends one, whose record
// starts with number.
std::vector<uint8_t> NumberedFrame(uint32_t number);

struct PushOutcome {
  uint32_t whole = 0;   // frames 0 .. whole-1 went out whole
  int result = 0;       // what the exchange of frame `whole` returned (0: none failed)
  int64_t last_ms = 0;  // how long that exchange took
};

// Sends NumberedFrame(0), (1), ... with no reply expected, timeout_ms each,
// until one exchange fails (or a limit far beyond the system's buffers).
PushOutcome PushUntilASendFails(TcpClient& socket, uint32_t timeout_ms);

// Whether stream holds frames 0 .. whole-1 in order, followed by nothing
// (cut_allowed false) or by at most a proper start of frame `whole`.
bool HoldsWholeFramesThenAtMostACut(const std::vector<uint8_t>& stream, uint32_t whole,
                                    bool cut_allowed);

}  // namespace veltrax::testing
