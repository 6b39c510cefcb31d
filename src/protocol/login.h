// The relay server's login: one 24-byte LoginRecord naming the scale by its
// identifier and password, and the relay's answer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/transfer_frame.h"

namespace veltrax {

// Offsets inside the LoginRecord; the record starts at frame offset 15.
namespace login_layout {
inline constexpr size_t kScaleId = 0;   // 4 bytes
inline constexpr size_t kPassword = 4;  // 12 bytes of 8-bit text, zero-filled
inline constexpr size_t kPasswordSize = 12;
inline constexpr size_t kLoginResult = 16;  // 4 bytes, 0 in the request
inline constexpr size_t kReserved = 20;     // 4 bytes
inline constexpr size_t kRecordSize = 24;
inline constexpr size_t kFrameSize =
    frame_layout::kHeaderSize + kRecordSize + frame_layout::kCrcSize;
// Where the relay's answer carries the result, counted from its first byte.
inline constexpr size_t kResultInFrame = frame_layout::kPayload + kLoginResult;

static_assert(kPassword == kScaleId + 4);
static_assert(kLoginResult == kPassword + kPasswordSize);
static_assert(kReserved == kLoginResult + 4);
static_assert(kRecordSize == kReserved + 4);
static_assert(kFrameSize == 41 && kResultInFrame == 31);
}  // namespace login_layout

// The LoginResult values the relay server answers with.
inline constexpr int32_t kLoginAccepted = 3;
inline constexpr int32_t kLoginNotRegistered = 4;
inline constexpr int32_t kLoginWrongPassword = 5;

// Writes the 41-byte login request into frame (at least 41 bytes) and returns
// its size. Bytes of value 32 or less are trimmed from both ends of the
// password; at most its first 12 bytes are sent, the rest of the field is zero.
size_t BuildLoginFrame(uint32_t scale_id, std::string_view password, uint8_t* frame);

// The LoginResult of the relay's answer (a plain frame, no ReplyMark), or
// nothing when the received bytes are fewer than 15, are no valid frame, or
// end before the result field.
std::optional<int32_t> LoginResultOf(const uint8_t* reply, size_t received);

}  // namespace veltrax
