// Table 1209: the line parser, the line writer and the converter.
#include "records/table_1209.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "records/host_form.h"
#include "records/line_notes.h"
#include "records/receive_writers.h"
#include "records/send_codecs.h"
#include "records/table_fields.h"

namespace veltrax::records {
namespace {

using namespace table1209;

}  // namespace

bool ParseTable1209Line(const HostLine& line, uint8_t* record, EscapeReplaceMode mode) {
  const HostField text = line.RestAfterComma(1);
  if (!text.present) {
    NoteRefused(line, "no comma: the line has a number and no text");
    return false;
  }
  const HostField number = line.Field(1);
  const size_t length = number.mode == TextMode::Ansi ? number.bytes.size() : number.units.size();
  const size_t limit = number.mode == TextMode::Ansi ? kMaxNumberBytes : kMaxNumberUnits;
  if (length > limit) {
    NoteRefused(line, "field 1 has " + std::to_string(length) +
                          " characters, more than a number's " + std::to_string(limit));
    return false;
  }
  StoreInteger(record, kRecordNo, number);

  // Marks are decoded after trimming, so a final "[<br>]" is kept as a
  // final line break.
  std::u16string units = text.Trimmed().ToUtf16();
  ApplyRules(units, {{kLineFeedMark, kLineFeed}, {kSubstituteMark, kSubstitute}}, mode);
  StorePreparedUtf16(record, kLongText, kLongTextSize, text, units);
  return true;
}

std::u16string WriteTable1209Line(const uint8_t* record, size_t size) {
  // Copied into a full zero record, so that a reply shorter than the number
  // or the text cannot make us read past it.
  std::array<uint8_t, kRecordSize> full{};
  if (size > 0) std::memcpy(full.data(), record, std::min<size_t>(size, kRecordSize));
  const size_t text_bytes = size > kLongText ? std::min(size - kLongText, kLongTextSize) : 0;

  std::u16string text;
  text.reserve(text_bytes / 2);
  for (size_t i = 0; i + 1 < text_bytes; i += 2) {
    text += static_cast<char16_t>(full[kLongText + i] | (full[kLongText + i + 1] << 8));
  }
  // U+001A is a control code that trimming would drop at either end; its
  // mark goes in first so that it survives.
  ApplyRules(text, {{kSubstitute, kSubstituteMark}});
  std::u16string line = WriteInteger(full.data() + kRecordNo, 4);
  line += u',';
  std::u16string trimmed(TrimField(std::u16string_view(text)));
  ApplyRules(trimmed, {{kComma, kCommaMark}, {kLineFeed, kLineFeedMark}});
  line += trimmed;
  return line;
}

FrameFileResult ConvertTable1209(platform::Env& env, const ConverterInput& input) {
  const EscapeReplaceMode mode = input.escape_replace;
  return ConvertTableRecords(env, input, kRecordSize, 1,
                             [mode](const HostLine& line, uint8_t* record) {
                               return ParseTable1209Line(line, record, mode);
                             });
}

std::u16string HostFormOfTable1209Line(const std::u16string& received, bool) {
  const size_t comma = received.find(u',');
  if (comma == std::u16string::npos) return received;
  return received.substr(0, comma + 1) + WithCommas(received.substr(comma + 1));
}

}  // namespace veltrax::records
