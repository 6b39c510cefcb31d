/*
 * Packs a row's fields into a fixed 600-byte record and unpacks them again. Fill clears the
 * record, then writes each field at its offset, and Read takes them from the same offsets. Working
 * byte by byte keeps both free of the machine's byte order and alignment. The round trip is not
 * exact for texts: whatever the widths cut off, a host's bytes after a NUL and blanks at the ends
 * of the other texts are lost.
 */
#include "job/scale_job_slot.h"

#include "platform/wipe.h"

namespace veltrax {
namespace {

using SlotBytes = std::array<uint8_t, slot_layout::kSize>;

// Lowest byte first: 600 is 0x258, so it is stored as 58 02 00 00. The index is unchecked, so at
// must leave room for four bytes.
void PutU32(SlotBytes& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The cast works modulo 2^32, so -1 is stored as FF FF FF FF and GetI32 gives -1 back.
void PutI32(SlotBytes& bytes, size_t at, int32_t value) {
  PutU32(bytes, at, static_cast<uint32_t>(value));
}

uint32_t GetU32(const SlotBytes& bytes, size_t at) {
  uint32_t value = 0;
  // Widened before the shift, since a byte of 0x80 or more moved up 24 bits would not fit a signed
  // int.
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

int32_t GetI32(const SlotBytes& bytes, size_t at) {
  return static_cast<int32_t>(GetU32(bytes, at));
}

// Texts go in without their terminator, cut to the field; the rest of the
// field keeps the zeros it was cleared to.
void PutText(SlotBytes& bytes, size_t at, size_t width, std::string_view text) {
  const size_t n = text.size() < width ? text.size() : width;
  for (size_t i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(text[i]);
}

// The host is read as a terminated text, never beyond its field.
std::string GetTerminated(const SlotBytes& bytes, size_t at, size_t width) {
  std::string text;
  for (size_t i = 0; i < width && bytes[at + i] != 0; ++i)
    text.push_back(static_cast<char>(bytes[at + i]));
  return text;
}

// The other texts are read as the whole field without the blanks, control
// bytes and NUL padding at its ends.
std::string GetTrimmed(const SlotBytes& bytes, size_t at, size_t width) {
  size_t begin = at;
  size_t end = at + width;
  while (begin < end && bytes[begin] <= 32) ++begin;
  while (end > begin && bytes[end - 1] <= 32) --end;
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

// A path of exactly 256 bytes still fits, because no terminator is stored.
bool PathsFitSlot(const ScaleJobFields& fields) {
  return fields.FilePath.size() <= slot_layout::kFilePathSize &&
         fields.DestFileName.size() <= slot_layout::kDestFileNameSize;
}

void ScaleJobSlot::Fill(const ScaleJobFields& f) {
  using namespace slot_layout;
  // Has to come first: PutText writes no padding, so a shorter text would keep the tail of the one
  // before it.
  Clear();
  PutI32(Bytes, kRow, f.Row);
  PutText(Bytes, kHost, kHostSize, f.Host);
  PutI32(Bytes, kPort, f.Port);
  PutI32(Bytes, kFrameCount, f.FrameCount);
  PutI32(Bytes, kLANMode, f.LANMode);
  PutU32(Bytes, kScaleId, f.ScaleId);
  PutText(Bytes, kPassword, kPasswordSize, f.Password);
  PutText(Bytes, kFilePath, kFilePathSize, f.FilePath);
  PutText(Bytes, kDestFileName, kDestFileNameSize, f.DestFileName);
  PutI32(Bytes, kFromNo, f.FromNo);
  PutI32(Bytes, kToNo, f.ToNo);
  PutI32(Bytes, kDataType, f.DataType);
  Bytes[kPluName2Off] = f.PluName2Off;
}

ScaleJobFields ScaleJobSlot::Read() const {
  using namespace slot_layout;
  ScaleJobFields f;
  f.Row = GetI32(Bytes, kRow);
  f.Host = GetTerminated(Bytes, kHost, kHostSize);
  f.Port = GetI32(Bytes, kPort);
  f.FrameCount = GetI32(Bytes, kFrameCount);
  f.LANMode = GetI32(Bytes, kLANMode);
  f.ScaleId = GetU32(Bytes, kScaleId);
  f.Password = GetTrimmed(Bytes, kPassword, kPasswordSize);
  f.FilePath = GetTrimmed(Bytes, kFilePath, kFilePathSize);
  f.DestFileName = GetTrimmed(Bytes, kDestFileName, kDestFileNameSize);
  f.FromNo = GetI32(Bytes, kFromNo);
  f.ToNo = GetI32(Bytes, kToNo);
  f.DataType = GetI32(Bytes, kDataType);
  f.PluName2Off = Bytes[kPluName2Off];
  return f;
}

ScaleJobFields::~ScaleJobFields() { platform::WipeText(Password); }

void ScaleJobSlot::WipePassword() {
  platform::WipeBytes(Bytes.data() + slot_layout::kPassword, slot_layout::kPasswordSize);
}

}  // namespace veltrax
