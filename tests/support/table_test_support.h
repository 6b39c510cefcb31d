// What the table module tests share: lines in both modes, host lines from
// fields, frame files split into blocks, and a converter run in a fresh
// folder on the Env whose code page is GBK.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/converter.h"
#include "records/host_data_file.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::testing {

inline std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// The UTF-16 text of a record field up to its first zero unit (or the end
// of the field).
inline std::u16string StoredUtf16(const uint8_t* field, size_t width) {
  std::u16string text;
  for (size_t i = 0; i < width; i += 2) {
    const char16_t unit = static_cast<char16_t>(GetU16Le(field + i));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// The text into a record field, cut to the field.
inline void PutUtf16(uint8_t* field, size_t width, const std::u16string& text) {
  for (size_t i = 0; i < text.size() && 2 * i < width; ++i) PutU16Le(field + 2 * i, text[i]);
}

// Fields joined by commas into one host line.
inline std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

// The line in both modes: as UTF-16 and as 8-bit text in GBK, each
// converting in GBK.
inline std::vector<records::HostLine> BothModes(const std::u16string& line) {
  return {records::HostLine::FromUtf16(line, &GbkEnv()),
          records::HostLine::FromAnsi(GbkEnv().Utf16ToAnsi(line), &GbkEnv())};
}

inline const char* ModeName(const records::HostLine& line) {
  return line.mode == records::TextMode::Ansi ? "8-bit" : "UTF-16";
}

// A frame file, block by block.
inline std::vector<std::string> SplitBlocks(const std::string& file) {
  std::vector<std::string> blocks;
  for (size_t at = 0; at < file.size(); at += kFrameBlockSize)
    blocks.push_back(file.substr(at, kFrameBlockSize));
  return blocks;
}

// The first record of block b of a frame file.
template <size_t Size>
std::array<uint8_t, Size> RecordOfBlock(const std::string& frames, size_t b) {
  std::array<uint8_t, Size> record{};
  std::copy_n(reinterpret_cast<const uint8_t*>(frames.data()) + b * kFrameBlockSize +
                  frame_layout::kPayload,
              Size, record.begin());
  return record;
}

// Runs a table's converter on env (the system's unless a test says) on a
// host file of a test's folder, writing the frame file of the given name
// there; what the converter returns.
inline int32_t ConvertInFolder(records::Converter convert, int32_t data_type, const TempDir& dir,
                               const std::string& host_name, const std::string& frame_name,
                               records::ConverterInput input = {},
                               platform::Env& env = platform::SystemEnv()) {
  input.host_data_path = dir.Path16() + Widen(host_name);
  input.frame_path = dir.Path16() + Widen(frame_name);
  input.data_type = data_type;
  return convert(env, input).frames;
}

// Runs a table's converter on a host file of the test's folder, on the Env
// whose code page is GBK; the frame file is "frames.tmp" there.
class ConverterFixture : public ::testing::Test {
 protected:
  int32_t ConvertWith(records::Converter convert, int32_t data_type, const std::string& host_name,
                      records::ConverterInput input = {}) {
    return ConvertInFolder(convert, data_type, dir_, host_name, "frames.tmp", input, GbkEnv());
  }
  std::string Frames() const { return dir_.Read("frames.tmp"); }

  // Converts the lines once as a UTF-16 file and once as their 8-bit twin in
  // GBK; both must give `frames` frames and the same bytes, which
  // land in *wide. Call under ASSERT_NO_FATAL_FAILURE.
  void ConvertTwins(records::Converter convert, int32_t data_type, const std::u16string& lines,
                    int32_t frames, std::string* wide) {
    dir_.Write("wide.txt", Utf16LeBytes(lines, true));
    dir_.Write("ansi.txt", GbkEnv().Utf16ToAnsi(lines));
    ASSERT_EQ(ConvertWith(convert, data_type, "wide.txt"), frames);
    *wide = Frames();
    ASSERT_EQ(ConvertWith(convert, data_type, "ansi.txt"), frames);
    ASSERT_EQ(Frames(), *wide);
  }

  TempDir dir_;
};

}  // namespace veltrax::testing
