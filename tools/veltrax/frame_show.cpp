/*
 * Decodes a frame file from memory, one kFrameBlockSize step at a time. ReadBlock copies a block
 * into a zero-filled buffer, reads its header and has Problem judge it; only a block without a
 * problem gets its records split into fields. ShowFrameFile renders the blocks as text or JSON,
 * while RecordsOfFrameFile keeps just the records, joined across blocks. Both rely on the same
 * reading, so a block reported as invalid never contributes records.
 */
#include "veltrax/frame_show.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/system_env.h"
#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "protocol/wire_trace_format.h"
#include "records/table_catalog.h"
#include "veltrax/json_text.h"

namespace veltrax::tool {
namespace {

namespace fl = frame_layout;

// Records of a table with no line writer are shown as this many bytes in hex.
constexpr size_t kHexShown = 32;

// One step of the file as decoded. The header fields are filled even for a bad block, so a report
// can show them, but records then stays empty.
struct Block {
  size_t offset = 0;
  size_t size = 0;  // bytes of the block present in the file
  int start_mark = 0;
  uint16_t length = 0, record_count = 0, record_size = 0, command = 0, operation = 0;
  std::string problem;                            // empty: a sound frame
  std::vector<std::vector<std::string>> records;  // fields per record
};

// The veltrax:: qualifier is needed: without it this wrapper would call itself.
std::string OperationName(uint16_t operation) { return veltrax::OperationName(operation); }

// Bytes come out as two digits each with a blank between, so 0A FF gives "0a ff"; a count of 0
// gives an empty string.
std::string Hex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string Hex16(unsigned value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "0x";
  // Four digits are written whatever the value, so 163 gives 0x00a3 and two checksums line up for
  // comparison.
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 15];
  return out;
}

// Keeps empty fields: "a,,b" gives three, a comma at the end adds an empty last one, and an empty
// line gives a single empty field.
std::vector<std::string> SplitFields(const std::u16string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(u',', start);
    // On the last field comma is npos; the count is then far too large, and substr cuts it at the
    // end of the line.
    fields.push_back(platform::Utf16ToUtf8(line.substr(start, comma - start)));
    if (comma == std::u16string::npos) return fields;
    start = comma + 1;
  }
}

// What is wrong with the frame at the start of the block; empty when nothing.
// frame holds the whole block, zero-filled behind the bytes of the file.
std::string Problem(const Block& b, const uint8_t* frame) {
  // The tests run from coarse to fine, and the later ones lean on the earlier: the payload must
  // agree with Length and the frame must fit the block before Length is used to find the CRC.
  if (b.size < kFrameBlockSize) {
    // The send reads whole blocks; a short last one fails the scale's
    // transfer, whatever it holds.
    return "the file ends " + std::to_string(b.size) + " bytes into the block, which a send " +
           "never sends: it fails the transfer there";
  }
  if (b.start_mark != 2) return "StartMark is " + std::to_string(b.start_mark) + ", not 2";
  // Widened to 32 bits so that a large count times a large size cannot wrap to a Length that seems
  // to match. For 3 records of 200 bytes the payload is 600, and Length has to be 600 plus
  // kLengthBias.
  const uint32_t payload = uint32_t(b.record_count) * b.record_size;
  if (payload + fl::kLengthBias != b.length) {
    return "Length " + std::to_string(b.length) + " does not agree with " +
           std::to_string(b.record_count) + " records of " + std::to_string(b.record_size) +
           " bytes (" + std::to_string(payload + fl::kLengthBias) + ")";
  }
  const size_t frame_size = size_t(b.length) + fl::kFrameOverhead;
  if (frame_size > kFrameBlockSize) {
    return "the frame needs " + std::to_string(frame_size) + " bytes, more than a block's " +
           std::to_string(kFrameBlockSize);
  }
  // The send's own test, should it ever refuse what the lines above let by.
  if (!IsValidFrame(frame, kFrameBlockSize)) return "not a frame a send sends";
  const size_t crc_at = fl::kCounted + b.length;
  // The CRC is stored high byte first, unlike the header's numbers, which ReadBlock takes low byte
  // first.
  const uint16_t stored = uint16_t((frame[crc_at] << 8) | frame[crc_at + 1]);
  const uint16_t computed = FrameCrc16(frame + fl::kCrcFrom, uint16_t(crc_at - fl::kCrcFrom));
  if (stored != computed) {
    return "CRC " + Hex16(stored) + " stored, " + Hex16(computed) + " computed";
  }
  return {};
}

// The offset must lie inside bytes, as both callers' loops ensure; beyond the end the unsigned
// subtraction would wrap. With 1500-byte blocks, a file of 3200 bytes is read at 0, 1500 and 3000,
// and the last block has a size of 200.
Block ReadBlock(const std::string& bytes, size_t offset) {
  Block b;
  b.offset = offset;
  b.size = std::min(kFrameBlockSize, bytes.size() - offset);
  // The buffer is a full block even for a short tail, so the header can be read at its fixed
  // offsets; what the file lacks reads as 0.
  std::vector<uint8_t> frame(kFrameBlockSize, 0);
  std::copy(bytes.begin() + long(offset), bytes.begin() + long(offset + b.size), frame.begin());
  const uint8_t* f = frame.data();
  b.start_mark = f[fl::kStartMark];
  b.length = GetU16Le(f + fl::kLength);
  b.record_count = GetU16Le(f + fl::kRecordCount);
  b.record_size = GetU16Le(f + fl::kRecordSize);
  b.command = GetU16Le(f + fl::kCommand);
  b.operation = GetU16Le(f + fl::kOperation);
  b.problem = Problem(b, f);
  // Going on would trust a count and size that may point past the buffer. From here on the records
  // are known to fit the block.
  if (!b.problem.empty()) return b;

  // The frame's Command is the table number. An unknown table leaves both pointers null, and its
  // records are shown as bytes.
  const records::TableInfo* table = records::FindTable(b.command);
  const records::LineWriter write = table != nullptr ? table->write_line : nullptr;
  // Line writers read fixed offsets of a whole record; a sent record may be
  // shorter (an item goes as 180 or 200 of its 480 bytes), so each record is
  // handed over inside a zero-filled buffer of at least the table's record.
  const size_t whole_record = table != nullptr ? table->record_size : 0;
  std::vector<uint8_t> padded(std::max<size_t>(whole_record, b.record_size), 0);
  for (size_t r = 0; r < b.record_count; ++r) {
    const uint8_t* record = f + fl::kPayload + r * b.record_size;
    // Only written records have the layout a line writer expects; for other operations the bytes
    // are shown even when the table has a writer.
    if (write != nullptr && b.operation == kOperationBase + OpWrite) {
      std::fill(padded.begin(), padded.end(), 0);
      std::copy(record, record + b.record_size, padded.begin());
      b.records.push_back(SplitFields(write(
          padded.data(), b.record_size,
          records::LineContext{false, platform::SystemEnv().LocalNow(), &platform::SystemEnv()})));
    } else if (b.record_size >= 4) {
      // Delete orders and tables without a writer: the record number, then bytes.
      b.records.push_back({std::to_string(GetU32Le(record)),
                           Hex(record, std::min<size_t>(b.record_size, kHexShown))});
    } else {
      // Too short to hold a 32-bit record number, so the few bytes are shown alone.
      b.records.push_back({Hex(record, b.record_size)});
    }
  }
  return b;
}

void WriteText(const std::vector<Block>& blocks, const std::string& name, std::string* out) {
  int invalid = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    std::string& o = *out;
    o += "block " + std::to_string(i + 1) + " at byte " + std::to_string(b.offset) + ": " +
         (b.problem.empty() ? "valid" : "INVALID: " + b.problem) + "\n";
    // A tail shorter than the header would print zero fill as if it were header values, so the
    // line is left out for it.
    if (b.problem.empty() || b.size >= fl::kHeaderSize) {
      o += "  StartMark " + std::to_string(b.start_mark) + "  Length " + std::to_string(b.length) +
           "  RecordCount " + std::to_string(b.record_count) + "  RecordSize " +
           std::to_string(b.record_size) + "  Command " + std::to_string(b.command) +
           "  Operation " + std::to_string(b.operation) + " (" + OperationName(b.operation) + ")\n";
    }
    if (!b.problem.empty()) ++invalid;
    // Record numbers start again at 1 in each block, unlike the list from RecordsOfFrameFile,
    // which runs on through the file.
    for (size_t r = 0; r < b.records.size(); ++r) {
      o += "  record " + std::to_string(r + 1) + ":\n";
      for (size_t f = 0; f < b.records[r].size(); ++f) {
        o += "    " + std::to_string(f + 1) + ": " + b.records[r][f] + "\n";
      }
    }
  }
  *out += name + ": " + std::to_string(blocks.size()) + " blocks, " +
          (invalid == 0 ? std::string("all valid") : std::to_string(invalid) + " invalid") + "\n";
}

void WriteJson(const std::vector<Block>& blocks, const std::string& name, bool all_valid,
               std::string* out) {
  JsonWriter w;
  w.BeginObject().Key("file").String(name).Key("valid").Bool(all_valid).Key("blocks").BeginArray();
  // The header keys are written for each block, sound or not, so every entry has the same shape.
  // In a tail cut inside the header the absent bytes count as 0; valid and problem tell such an
  // entry apart.
  for (const Block& b : blocks) {
    w.BeginObject()
        .Key("offset")
        .Number(static_cast<long long>(b.offset))
        .Key("valid")
        .Bool(b.problem.empty())
        .Key("problem")
        .String(b.problem)
        .Key("start_mark")
        .Number(b.start_mark)
        .Key("length")
        .Number(b.length)
        .Key("record_count")
        .Number(b.record_count)
        .Key("record_size")
        .Number(b.record_size)
        .Key("command")
        .Number(b.command)
        .Key("operation")
        .Number(b.operation)
        .Key("operation_name")
        .String(OperationName(b.operation))
        .Key("records")
        .BeginArray();
    for (const auto& record : b.records) {
      w.BeginArray();
      for (const std::string& field : record) w.String(field);
      w.EndArray();
    }
    w.EndArray().EndObject();
  }
  w.EndArray().EndObject();
  *out = w.Text();
}

}  // namespace

std::vector<std::vector<std::string>> RecordsOfFrameFile(const std::string& bytes) {
  std::vector<std::vector<std::string>> records;
  for (size_t offset = 0; offset < bytes.size(); offset += kFrameBlockSize) {
    Block b = ReadBlock(bytes, offset);
    // Bad blocks add nothing and leave no gap, so a position in the result counts records of sound
    // blocks only.
    for (auto& record : b.records) records.push_back(std::move(record));
  }
  return records;
}

FrameFileView ShowFrameFile(const std::string& bytes, const std::string& file_name, bool json) {
  std::vector<Block> blocks;
  for (size_t offset = 0; offset < bytes.size(); offset += kFrameBlockSize) {
    blocks.push_back(ReadBlock(bytes, offset));
  }
  FrameFileView view;
  view.blocks = int(blocks.size());
  for (const Block& b : blocks) view.all_valid = view.all_valid && b.problem.empty();
  view.no_whole_block = bytes.size() < kFrameBlockSize;
  // An empty file has no block that could clear all_valid in the loop above, so it is cleared
  // here. This has to come before WriteJson, which is handed the flag.
  if (view.no_whole_block) view.all_valid = false;
  if (json) {
    WriteJson(blocks, file_name, view.all_valid, &view.text);
  } else {
    WriteText(blocks, file_name, &view.text);
    if (view.no_whole_block) {
      view.text += file_name + ": " + std::to_string(bytes.size()) + " bytes hold no whole " +
                   std::to_string(kFrameBlockSize) +
                   "-byte block; a send of the file ends with -5 (no frame) before any scale\n";
    }
  }
  return view;
}

}  // namespace veltrax::tool
