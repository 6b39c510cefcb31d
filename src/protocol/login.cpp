#include "protocol/login.h"

#include "platform/blank_trim.h"
namespace veltrax {

size_t BuildLoginFrame(uint32_t scale_id, std::string_view password, uint8_t* frame) {
  BuildFrameHeader(frame, kLoginCommand, login_layout::kRecordSize, OpWrite, 1);
  uint8_t* record = frame + frame_layout::kPayload;
  for (size_t i = 0; i < login_layout::kRecordSize; ++i) record[i] = 0;
  PutU32Le(record + login_layout::kScaleId, scale_id);
  // The relay compares passwords without the blanks, control bytes and NUL
  // padding that the address book may leave around them.
  const std::string_view sent =
      platform::TrimBlankBytes(password).substr(0, login_layout::kPasswordSize);
  for (size_t i = 0; i < sent.size(); ++i) {
    record[login_layout::kPassword + i] = static_cast<uint8_t>(sent[i]);
  }
  SealFrame(frame, login_layout::kFrameSize);
  return login_layout::kFrameSize;
}

std::optional<int32_t> LoginResultOf(const uint8_t* reply, size_t received) {
  // An empty answer ends here as nothing, which RelayLogin takes as a reason to try again.
  if (received < frame_layout::kHeaderSize || !IsValidFrame(reply, received)) return std::nullopt;
  // A valid frame may still be too short: the result ends at 31 + 4 = 35 bytes.
  if (received < login_layout::kResultInFrame + 4) return std::nullopt;
  return GetI32Le(reply + login_layout::kResultInFrame);
}

}  // namespace veltrax
