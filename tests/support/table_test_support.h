// What the table module tests share: lines in both modes, host lines from
// fields, frame files split into blocks, and a converter run in a fresh
// folder with the code page fixed to GBK.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/system_env.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/converter.h"
#include "records/host_data_file.h"
#include "support/code_page_guard.h"
#include "support/temp_dir.h"

namespace veltrax::testing {

inline std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Fields joined by commas into one host line.
inline std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

// The line in both modes: as UTF-16 and as 8-bit text in the code page.
inline std::vector<records::HostLine> BothModes(const std::u16string& line) {
  return {records::HostLine::FromUtf16(line),
          records::HostLine::FromAnsi(platform::Utf16ToAnsi(line))};
}

inline const char* ModeName(const records::HostLine& line) {
  return line.Mode == records::TextMode::Ansi ? "8-bit" : "UTF-16";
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

// Runs a table's converter on a host file of the test's folder; the frame
// file is "frames.tmp" there.
class ConverterFixture : public ::testing::Test {
 protected:
  int32_t ConvertWith(records::Converter convert, int32_t data_type, const std::string& host_name,
                      records::ConverterInput input = {}) {
    input.HostDataPath = dir_.Path16() + Widen(host_name);
    input.FramePath = dir_.Path16() + u"frames.tmp";
    input.DataType = data_type;
    return convert(platform::SystemEnv(), input);
  }
  std::string Frames() const { return dir_.Read("frames.tmp"); }

  CodePageGuard gbk_{"GBK"};
  TempDir dir_;
};

}  // namespace veltrax::testing
