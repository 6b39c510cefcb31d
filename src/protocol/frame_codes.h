// The numbers a frame carries in its Command and Operation fields, and the
// sizes every frame user shares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrax {

// One frame always fits one block of the frame file and one receive buffer.
inline constexpr size_t kFrameBlockSize = 1500;

// The byte that opens a frame, and the byte a scale puts ahead of the frame
// in every answer except the relay's login answer.
inline constexpr uint8_t kStartMark = 2;
inline constexpr uint8_t kReplyMark = 102;

// Operation field of a frame we build = kOperationBase + one of these.
inline constexpr uint16_t kOperationBase = 3552;  // 0x0DE0

enum OperationCode : uint16_t {
  OpWrite = 0,
  OpDelete = 1,
  OpReadBlock = 2,
  OpReadRecord = 3,
  OpReadNamed = 5,
  OpClear = 7,
  OpDeleteAll = 8,
};

// Command of the relay login request and its answer; every other command is a
// table code (DataType).
inline constexpr uint16_t kLoginCommand = 3331;

}  // namespace veltrax
