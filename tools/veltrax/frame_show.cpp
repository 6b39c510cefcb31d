#include "veltrax/frame_show.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/utf.h"
#include "records/frame_records.h"
#include "veltrax/json_text.h"

namespace veltrax::tool {
namespace {

using records::FrameBlock;
using records::FrameFault;
using records::kFrameFileBlockSize;

// Records of a table with no line writer are shown as this many bytes in hex.
constexpr size_t kHexShown = 32;

// A block as shown: the library's reading of it, and its records' fields.
struct Block {
  FrameBlock frame;
  std::string problem;                            // empty: a sound frame
  std::vector<std::vector<std::string>> records;  // fields per record
};

std::string Hex(const std::string& bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (i > 0) out += ' ';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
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

// What is wrong with the block, in words; empty when nothing.
std::string Problem(const FrameBlock& b) {
  switch (b.fault) {
    case FrameFault::None:
      return {};
    case FrameFault::ShortBlock:
      return "the file ends " + std::to_string(b.size) + " bytes into the block, which a send " +
             "never sends: it fails the transfer there";
    case FrameFault::StartMark:
      return "StartMark is " + std::to_string(b.start_mark) + ", not 2";
    case FrameFault::LengthDisagrees:
      return "Length " + std::to_string(b.length) + " does not agree with " +
             std::to_string(b.record_count) + " records of " + std::to_string(b.record_size) +
             " bytes (" + std::to_string(b.expected_length) + ")";
    case FrameFault::LongerThanBlock:
      return "the frame needs " + std::to_string(b.frame_size) + " bytes, more than a block's " +
             std::to_string(kFrameFileBlockSize);
    case FrameFault::NotAFrame:
      return "not a frame a send sends";
    case FrameFault::CrcDiffers:
      return "CRC " + Hex16(b.stored_crc) + " stored, " + Hex16(b.computed_crc) + " computed";
  }
  return "not a frame a send sends";
}

// A written record as the fields of its received line; delete orders and
// tables without a writer as the record number, then bytes.
std::vector<std::string> FieldsOf(const FrameBlock& b, const std::string& record,
                                  const records::LineContext& context) {
  const std::optional<std::u16string> line =
      b.writes ? records::LineOfSentRecord(b.command, record, context) : std::nullopt;
  if (line.has_value()) return SplitFields(*line);
  if (record.size() >= 4) {
    return {std::to_string(records::RecordNumberOf(record)),
            Hex(record, std::min(record.size(), kHexShown))};
  }
  return {Hex(record, record.size())};
}

std::vector<Block> ReadBlocks(platform::Env& env, const std::string& bytes) {
  const records::LineContext context{false, env.LocalNow(), &env};
  std::vector<Block> blocks;
  for (FrameBlock& frame : records::ReadFrameBlocks(bytes)) {
    Block block;
    block.problem = Problem(frame);
    // Only a sound block's records are shown: a frame whose CRC does not
    // match holds bytes nobody can vouch for.
    if (frame.fault == FrameFault::None) {
      for (const std::string& record : frame.records) {
        block.records.push_back(FieldsOf(frame, record, context));
      }
    }
    block.frame = std::move(frame);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void WriteText(const std::vector<Block>& blocks, const std::string& name, std::string* out) {
  int invalid = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    const FrameBlock& b = block.frame;
    std::string& o = *out;
    o += "block " + std::to_string(i + 1) + " at byte " + std::to_string(b.offset) + ": " +
         (block.problem.empty() ? "valid" : "INVALID: " + block.problem) + "\n";
    if (block.problem.empty() || b.header_complete) {
      o += "  StartMark " + std::to_string(b.start_mark) + "  Length " + std::to_string(b.length) +
           "  RecordCount " + std::to_string(b.record_count) + "  RecordSize " +
           std::to_string(b.record_size) + "  Command " + std::to_string(b.command) +
           "  Operation " + std::to_string(b.operation) + " (" + b.operation_name + ")\n";
    }
    if (!block.problem.empty()) ++invalid;
    for (size_t r = 0; r < block.records.size(); ++r) {
      o += "  record " + std::to_string(r + 1) + ":\n";
      for (size_t f = 0; f < block.records[r].size(); ++f) {
        o += "    " + std::to_string(f + 1) + ": " + block.records[r][f] + "\n";
      }
    }
  }
  *out += name + ": " + std::to_string(blocks.size()) + " blocks, " +
          (invalid == 0 ? std::string("all valid") : std::to_string(invalid) + " invalid") + "\n";
}

void WriteJsonBlock(const Block& block, JsonWriter& w) {
  const FrameBlock& b = block.frame;
  w.BeginObject().Key("offset").Number(static_cast<long long>(b.offset));
  w.Key("valid").Bool(block.problem.empty()).Key("problem").String(block.problem);
  w.Key("start_mark").Number(b.start_mark).Key("length").Number(b.length);
  w.Key("record_count").Number(b.record_count).Key("record_size").Number(b.record_size);
  w.Key("command").Number(b.command).Key("operation").Number(b.operation);
  w.Key("operation_name").String(b.operation_name).Key("records").BeginArray();
  for (const auto& record : block.records) {
    w.BeginArray();
    for (const std::string& field : record) w.String(field);
    w.EndArray();
  }
  w.EndArray().EndObject();
}

void WriteJson(const std::vector<Block>& blocks, const std::string& name, bool all_valid,
               std::string* out) {
  JsonWriter w;
  w.BeginObject().Key("file").String(name).Key("valid").Bool(all_valid).Key("blocks").BeginArray();
  for (const Block& block : blocks) WriteJsonBlock(block, w);
  w.EndArray().EndObject();
  *out = w.Text();
}

}  // namespace

std::vector<std::vector<std::string>> FieldsOfFrameFile(platform::Env& env,
                                                        const std::string& bytes) {
  std::vector<std::vector<std::string>> fields;
  for (Block& block : ReadBlocks(env, bytes)) {
    for (auto& record : block.records) fields.push_back(std::move(record));
  }
  return fields;
}

FrameFileView ShowFrameFile(platform::Env& env, const std::string& bytes,
                            const std::string& file_name, bool json) {
  const std::vector<Block> blocks = ReadBlocks(env, bytes);
  FrameFileView view;
  view.blocks = int(blocks.size());
  for (const Block& b : blocks) view.all_valid = view.all_valid && b.problem.empty();
  view.no_whole_block = bytes.size() < kFrameFileBlockSize;
  if (view.no_whole_block) view.all_valid = false;
  if (json) {
    WriteJson(blocks, file_name, view.all_valid, &view.text);
  } else {
    WriteText(blocks, file_name, &view.text);
    if (view.no_whole_block) {
      view.text += file_name + ": " + std::to_string(bytes.size()) + " bytes hold no whole " +
                   std::to_string(kFrameFileBlockSize) +
                   "-byte block; a send of the file ends with -5 (no frame) before any scale\n";
    }
  }
  return view;
}

}  // namespace veltrax::tool
