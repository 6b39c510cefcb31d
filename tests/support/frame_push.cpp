/*
 * Sends numbered frames over one socket until an exchange fails, then checks the bytes a peer
 * collected by building the same frames again. This needs a number to give the same bytes each
 * time. The count of whole frames from the push is what the check takes.
 */
#include "support/frame_push.h"

#include <algorithm>
#include <chrono>

#include "protocol/transfer_frame.h"
#include "transport/tcp_client.h"

namespace veltrax::testing {
namespace {

// A loopback connection's buffers hold a few megabytes; this is ten times
// that.
constexpr uint32_t kMostFrames = 40000;
constexpr uint16_t kRecordSize = 1004;

}  // namespace

std::vector<uint8_t> NumberedFrame(uint32_t number) {
  std::vector<uint8_t> frame(kFrameBlockSize, 0);
  BuildFrameHeader(frame.data(), 1209, kRecordSize, OpWrite, 1);
  PutU32Le(frame.data() + frame_layout::kPayload, number);
  SealFrame(frame.data());
  // The wire size is read from the frame's own header, so this cut has to follow the header's
  // building.
  frame.resize(FrameWireSize(frame.data()));
  return frame;
}

PushOutcome PushUntilASendFails(TcpClient& socket, uint32_t timeout_ms) {
  PushOutcome outcome;
  while (outcome.whole < kMostFrames) {
    const std::vector<uint8_t> frame = NumberedFrame(outcome.whole);
    const auto start = std::chrono::steady_clock::now();
    outcome.result =
        socket.SendAndReceive(frame.data(), static_cast<int>(frame.size()), nullptr, 0, timeout_ms);
    outcome.last_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // Leaves before the count moves: if frames 0 to 6 went out and 7 fails, whole is 7.
    if (outcome.result != 0) break;
    ++outcome.whole;
  }
  return outcome;
}

bool HoldsWholeFramesThenAtMostACut(const std::vector<uint8_t>& stream, uint32_t whole,
                                    bool cut_allowed) {
  size_t at = 0;
  for (uint32_t n = 0; n < whole; ++n) {
    const std::vector<uint8_t> frame = NumberedFrame(n);
    if (at + frame.size() > stream.size()) return false;
    if (!std::equal(frame.begin(), frame.end(), stream.begin() + at)) return false;
    at += frame.size();
  }
  const size_t tail = stream.size() - at;
  if (tail == 0) return true;
  const std::vector<uint8_t> cut = NumberedFrame(whole);
  // With whole 2 and 2500 bytes, 2042 are matched above and the last 458 must equal the start of
  // frame 2.
  return cut_allowed && tail < cut.size() &&
         std::equal(stream.begin() + at, stream.end(), cut.begin());
}

}  // namespace veltrax::testing
