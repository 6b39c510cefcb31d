// The 600-byte record the controller fills per row and a worker copies at its
// start. Its layout is fixed; fields are written and read byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrax {

namespace slot_layout {
inline constexpr size_t kRow = 0;
inline constexpr size_t kHost = 4;
inline constexpr size_t kHostSize = 20;
inline constexpr size_t kPort = 24;
inline constexpr size_t kFrameCount = 28;
inline constexpr size_t kLANMode = 32;
inline constexpr size_t kScaleId = 36;
inline constexpr size_t kPassword = 40;
inline constexpr size_t kPasswordSize = 32;
inline constexpr size_t kFilePath = 72;
inline constexpr size_t kFilePathSize = 256;
inline constexpr size_t kDestFileName = 328;
inline constexpr size_t kDestFileNameSize = 256;
inline constexpr size_t kFromNo = 584;
inline constexpr size_t kToNo = 588;
inline constexpr size_t kDataType = 592;
inline constexpr size_t kPluName2Off = 596;
inline constexpr size_t kReserved = 597;
inline constexpr size_t kSize = 600;

// Each field starts where the one before it ends, and the record is the
// 600 bytes the workers expect.
static_assert(kRow == 0);
static_assert(kHost == kRow + 4);
static_assert(kPort == kHost + kHostSize && kPort == 24);
static_assert(kFrameCount == kPort + 4);
static_assert(kLANMode == kFrameCount + 4);
static_assert(kScaleId == kLANMode + 4);
static_assert(kPassword == kScaleId + 4 && kPassword == 40);
static_assert(kFilePath == kPassword + kPasswordSize && kFilePath == 72);
static_assert(kDestFileName == kFilePath + kFilePathSize && kDestFileName == 328);
static_assert(kFromNo == kDestFileName + kDestFileNameSize && kFromNo == 584);
static_assert(kToNo == kFromNo + 4);
static_assert(kDataType == kToNo + 4);
static_assert(kPluName2Off == kDataType + 4 && kPluName2Off == 596);
static_assert(kReserved == kPluName2Off + 1);
static_assert(kReserved + 3 == kSize && kSize == 600);
}  // namespace slot_layout

// The decoded fields of a slot, as the controller fills them and a worker reads them.
struct ScaleJobFields {
  int32_t Row = 0;
  std::string Host;  // at most 20 bytes are stored
  int32_t Port = 0;
  int32_t FrameCount = 0;
  int32_t LANMode = 0;
  uint32_t ScaleId = 0;
  std::string Password;      // at most 32 bytes are stored
  std::string FilePath;      // at most 256 bytes are stored
  std::string DestFileName;  // at most 256 bytes are stored
  int32_t FromNo = 0;
  int32_t ToNo = 0;
  int32_t DataType = 0;
  uint8_t PluName2Off = 0;

  // Every copy wipes its password when it ends, so a worker's copies do not
  // outlive it in freed memory.
  ~ScaleJobFields();
};

// True when FilePath and DestFileName fit their fields whole. A cut path
// names another file, so the job start gives no worker a path that does not
// fit. (Host is checked where it is chosen; Password may be cut, since the
// relay login carries only its first 12 bytes anyway.)
bool PathsFitSlot(const ScaleJobFields& fields);

struct ScaleJobSlot {
  std::array<uint8_t, slot_layout::kSize> Bytes{};

  void Clear() { Bytes.fill(0); }
  // Writes every field, cutting texts to their widths; other bytes become zero.
  void Fill(const ScaleJobFields& fields);
  // Reads the fields as a worker does: Host up to its first NUL; Password,
  // FilePath and DestFileName as the whole field with bytes 0..32 removed at
  // both ends.
  ScaleJobFields Read() const;
  // Zeroes the password field; a worker's own copy of its slot is wiped so
  // when the worker ends.
  void WipePassword();
};

// Rows a job can hold (the job's rows 1..256; entry 0 is unused), each of
// which can get a worker with a slot of its own.
inline constexpr int kMaxScaleRows = 256;

}  // namespace veltrax
