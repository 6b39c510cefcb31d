// Host line to item record. The standard layout's line has no fields 8 to
// 12, so its eighth field is field 13; field 45 is either the choice or, when
// nothing follows it, already the second name.
#include <cstring>

#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "records/line_notes.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {
namespace {

using namespace table1207;

// A field is taken into a 1024-byte working buffer with its terminator, so
// it holds at most 1023 bytes, or 511 units in a UTF-16 line; the rest of a
// longer field is cut off before any codec reads it.
constexpr size_t kFieldLimitBytes = 1023;
constexpr size_t kFieldLimitUnits = 511;

enum class Codec { Integer, Short, Byte, Flag, Decimal, DateTime, AnsiText, Utf16Text };

struct FieldRule {
  int number;
  Codec kind;
  size_t offset;
  size_t width;  // text fields only
};

// Every numbered field stored the same way in both layouts (fields 8 to 12,
// the option bits and the second name are handled apart).
constexpr FieldRule kFields[] = {
    {kFieldPluNo, Codec::Integer, kPluNo, 0},
    {kFieldText2, Codec::AnsiText, kText2, kText2Size},
    {kFieldInt3, Codec::Integer, kInt3, 0},
    {kFieldInt4, Codec::Integer, kInt4, 0},
    {kFieldName, Codec::Utf16Text, kName, kNameSize},
    {kFieldDecimal6, Codec::Decimal, kDecimal6, 0},
    {kFieldDecimal7, Codec::Decimal, kDecimal7, 0},
    {kFieldByte13 + 0, Codec::Byte, kByte13 + 0, 0},
    {kFieldByte13 + 1, Codec::Byte, kByte13 + 1, 0},
    {kFieldByte13 + 2, Codec::Byte, kByte13 + 2, 0},
    {kFieldByte13 + 3, Codec::Byte, kByte13 + 3, 0},
    {kFieldByte13 + 4, Codec::Byte, kByte13 + 4, 0},
    {kFieldByte13 + 5, Codec::Byte, kByte13 + 5, 0},
    {kFieldByte13 + 6, Codec::Byte, kByte13 + 6, 0},
    {kFieldInt20, Codec::Integer, kInt20, 0},
    {kFieldInt20 + 1, Codec::Integer, kInt21, 0},
    {kFieldInt20 + 2, Codec::Integer, kInt22, 0},
    {kFieldText23, Codec::Utf16Text, kText23, kText23Size},
    {kFieldGroup + 0, Codec::Flag, kGroup + kGroupFlagOn, 0},
    {kFieldGroup + 1, Codec::Flag, kGroup + kGroupFlagOff, 0},
    {kFieldGroup + 2, Codec::Short, kGroup + kGroupShort, 0},
    {kFieldGroup + 3, Codec::DateTime, kGroup + kGroupDate, 0},
    {kFieldGroup + 4, Codec::Flag, kGroup + kGroupStride + kGroupFlagOn, 0},
    {kFieldGroup + 5, Codec::Flag, kGroup + kGroupStride + kGroupFlagOff, 0},
    {kFieldGroup + 6, Codec::Short, kGroup + kGroupStride + kGroupShort, 0},
    {kFieldGroup + 7, Codec::DateTime, kGroup + kGroupStride + kGroupDate, 0},
    {kFieldGroup + 8, Codec::Flag, kGroup + 2 * kGroupStride + kGroupFlagOn, 0},
    {kFieldGroup + 9, Codec::Flag, kGroup + 2 * kGroupStride + kGroupFlagOff, 0},
    {kFieldGroup + 10, Codec::Short, kGroup + 2 * kGroupStride + kGroupShort, 0},
    {kFieldGroup + 11, Codec::DateTime, kGroup + 2 * kGroupStride + kGroupDate, 0},
    {kFieldInt36, Codec::Integer, kInt36, 0},
    {kFieldInt37, Codec::Integer, kInt37, 0},
    {kFieldDate38, Codec::DateTime, kDate38, 0},
    {kFieldDate39, Codec::DateTime, kDate39, 0},
    {kFieldDecimal40, Codec::Decimal, kDecimal40, 0},
};

// Where field n stands in the line (from 1); 0 for fields 8 to 12 of the
// standard layout, which its line does not have.
int LinePosition(int number, bool extended) {
  if (extended || number < kFieldDecimal8) return number;
  if (number < kFieldByte13) return 0;
  return number - kStandardSkippedFields;
}

class ItemLine {
 public:
  ItemLine(const HostLine& line, bool extended) : fields_(line), extended_(extended) {}

  int Count() const { return fields_.Count(); }

  // Field n, cut to the working limit; not present when the line lacks it.
  HostField Field(int number) const {
    const int at = LinePosition(number, extended_);
    HostField f;
    f.mode = fields_.Mode();
    if (at != 0) f = fields_.Field(at);
    // Notes name the field by the table's numbering, not by its place.
    f.number = number;
    if (f.mode == TextMode::Ansi) {
      f.bytes = f.bytes.substr(0, kFieldLimitBytes);
    } else {
      f.units = f.units.substr(0, kFieldLimitUnits);
    }
    return f;
  }

  int Position(int number) const { return LinePosition(number, extended_); }

 private:
  HostFields fields_;
  bool extended_;
};

void Store(uint8_t* record, const FieldRule& rule, const HostField& field, int decimals,
           const platform::LocalDateTime& now) {
  switch (rule.kind) {
    case Codec::Integer:
      StoreInteger(record, rule.offset, field);
      break;
    case Codec::Short:
      StoreShort(record, rule.offset, field);
      break;
    case Codec::Byte:
      StoreByte(record, rule.offset, field);
      break;
    case Codec::Flag:
      StoreFlag(record, rule.offset, field);
      break;
    case Codec::Decimal:
      StoreDecimal(record, rule.offset, field, decimals);
      break;
    case Codec::DateTime:
      StoreDateTime(record, rule.offset, field, now);
      break;
    case Codec::AnsiText:
      StoreAnsiText(record, rule.offset, rule.width, field);
      break;
    case Codec::Utf16Text:
      StoreUtf16Text(record, rule.offset, rule.width, field);
      break;
  }
}

// Field 45: the trimmed texts "1", "2" and "3" choose; anything else is 0.
uint16_t ChoiceOf(const HostField& field) {
  HostField t = field.Trimmed();
  char16_t c = 0;
  if (t.mode == TextMode::Ansi && t.bytes.size() == 1) c = static_cast<unsigned char>(t.bytes[0]);
  if (t.mode == TextMode::Utf16 && t.units.size() == 1) c = t.units[0];
  return c >= u'1' && c <= u'3' ? static_cast<uint16_t>(c - u'0') : 0;
}

// ThirdSoftSellByDateMode decides the group's two flags whatever the line
// says; a check hears of each flag whose field said otherwise.
void SetFlagBySetting(uint8_t* record, size_t offset, uint8_t value, const HostField& field) {
  if (record[offset] != value && field.notes != nullptr) {
    NoteField(field, LineNoteKind::SetBySettings,
              "\"" + platform::Utf16ToUtf8(field.Trimmed().ToUtf16()) + "\" is sent as " +
                  std::to_string(value) +
                  ": ThirdSoftSellByDateMode in config.ini (on unless it is 0) sets fields 24, "
                  "28 and 32 to 1 and fields 25, 29 and 33 to 0");
  }
  record[offset] = value;
}

}  // namespace

bool ParseItemLine(const HostLine& line, uint8_t* record, const ItemLineOptions& options) {
  const bool extended = options.plu_name2_off;
  const ItemLine item(line, extended);
  const int choice_at = item.Position(kFieldChoice45);
  const int fields = item.Count();
  if (fields < choice_at) {
    NoteRefused(line, "too few fields: " + std::to_string(fields) +
                          " where the table needs at least " + std::to_string(choice_at));
    return false;
  }

  for (const FieldRule& rule : kFields)
    Store(record, rule, item.Field(rule.number), options.price_decimals, options.now);
  if (extended) {
    record[kExtendedMark] = 1;
    for (size_t i = 0; i < kExtraDecimalCount; ++i) {
      StoreDecimal(record, kDecimal8 + i * kDecimalSize,
                   item.Field(kFieldDecimal8 + static_cast<int>(i)), options.price_decimals);
    }
  }
  if (options.sell_by_date_mode) {
    for (size_t g = 0; g < kGroupCount; ++g) {
      const int first = kFieldGroup + static_cast<int>(g) * kGroupFields;
      SetFlagBySetting(record, kGroup + g * kGroupStride + kGroupFlagOn, 1, item.Field(first));
      SetFlagBySetting(record, kGroup + g * kGroupStride + kGroupFlagOff, 0, item.Field(first + 1));
    }
  }

  uint16_t bits = 0;
  for (unsigned i = 0; i < kOptionFlagCount; ++i) {
    if (FlagCodec(item.Field(kFieldFlag41 + static_cast<int>(i))) == 1)
      bits |= 1u << (kFlag41Bit + i);
  }
  // A line that ends with field 45 carries its second name there.
  const bool choice_given = fields > choice_at;
  if (choice_given) bits |= ChoiceOf(item.Field(kFieldChoice45)) << kChoice45Shift;
  PutU16Le(record + kOptionBits, bits);

  HostField name2 = choice_given ? item.Field(kFieldName2) : item.Field(kFieldChoice45);
  // The second name completes the record but is never sent, so nothing a
  // check could say of it would be true of a send.
  name2.notes = nullptr;
  if (extended) {
    StoreUtf16Text(record, kExtendedName2, kExtendedName2Size, name2);
  } else {
    StoreUtf16Text(record, kStandardName2, kStandardName2Size, name2);
  }
  return true;
}

}  // namespace veltrax::records
