// Received lines of every table, from the record layouts of the host files.
#include "received_lines.h"

#include <algorithm>
#include <iterator>

namespace veltrax::sim {
namespace {

enum class Kind : uint8_t {
  Signed,
  Unsigned,
  Hundredths,
  DateTime,
  Flag,
  Text16,          // UTF-16 text as it stands
  Marked16,        // UTF-16 text, commas marked
  MarkedBreaks16,  // UTF-16 text, commas and line feeds marked
  Text8,           // 8-bit text as it stands
  Marked8,
  MarkedBreaks8,
};

struct Column {
  Kind kind;
  uint16_t offset;
  uint16_t width;
};

// A table whose line is its columns in order, separated by commas, or
// with a comma behind each (the last too).
struct ColumnLine {
  uint16_t table;
  uint16_t record_size;
  const Column* columns;
  size_t count;
  bool comma_after_each;
};

constexpr Column S(uint16_t offset, uint16_t width = 4) { return {Kind::Signed, offset, width}; }
constexpr Column U(uint16_t offset, uint16_t width = 4) { return {Kind::Unsigned, offset, width}; }

// Table 1204: 52 bytes.
constexpr Column k1204[] = {U(0), {Kind::Marked8, 4, 6}, {Kind::Marked16, 10, 40}};
// Table 1214: 1012 bytes.
constexpr Column k1214[] = {S(0),    U(4, 1), S(5, 1), S(6, 1),
                            S(7, 1), S(8, 1), S(9, 1), {Kind::Text16, 10, 1000}};
// Table 1216: 112 bytes.
constexpr Column k1216[] = {
    S(0), S(4), S(8), S(12), {Kind::MarkedBreaks8, 16, 40}, {Kind::MarkedBreaks16, 56, 56}};
// Table 1217: 32 bytes.
constexpr Column k1217[] = {S(0), S(4), {Kind::Marked16, 8, 24}};
// Table 1218: 72 bytes.
constexpr Column k1218[] = {S(0), S(4), S(8), S(12), U(16, 1), S(20), {Kind::Marked16, 24, 48}};
// Table 1230: 88 bytes.
constexpr Column k1230[] = {S(0), {Kind::Marked16, 4, 56}, S(60), S(64), {Kind::Text8, 68, 20}};
// Table 1992: 140 bytes; the key text comes first in the record, third in
// the line.
constexpr Column k1992[] = {S(68),
                            {Kind::Marked16, 72, 56},
                            {Kind::Text8, 0, 30},
                            {Kind::DateTime, 60, 6},
                            {Kind::Hundredths, 128, 4},
                            {Kind::Hundredths, 132, 4},
                            S(136, 1)};

// Table 1208: 868 bytes; its two short texts come ahead of its ten entries
// of 76 bytes from offset 68, and every column has a comma behind it.
constexpr uint16_t kEntries1208 = 68, kEntry1208 = 76, kEntryCount1208 = 10;
struct Columns1208 {
  Column columns[6 + 4 * kEntryCount1208];
};
constexpr Columns1208 Make1208() {
  Columns1208 c{};
  c.columns[0] = S(0);
  c.columns[1] = {Kind::Marked16, 4, 56};
  c.columns[2] = {Kind::Hundredths, 60, 4};
  c.columns[3] = U(64, 1);
  c.columns[4] = {Kind::Marked16, 828, 20};
  c.columns[5] = {Kind::Marked16, 848, 20};
  for (uint16_t k = 0; k < kEntryCount1208; ++k) {
    const uint16_t entry = static_cast<uint16_t>(kEntries1208 + k * kEntry1208);
    c.columns[6 + 4 * k] = S(entry);
    c.columns[7 + 4 * k] = S(static_cast<uint16_t>(entry + 4));
    c.columns[8 + 4 * k] = {Kind::Marked16, static_cast<uint16_t>(entry + 8), 64};
    c.columns[9 + 4 * k] = S(static_cast<uint16_t>(entry + 72));
  }
  return c;
}
constexpr Columns1208 k1208 = Make1208();
static_assert(kEntries1208 + kEntryCount1208 * kEntry1208 == 828, "the short texts follow");

constexpr ColumnLine kColumnLines[] = {
    {1204, 52, k1204, std::size(k1204), false},
    {1208, 868, k1208.columns, std::size(k1208.columns), true},
    {1214, 1012, k1214, std::size(k1214), false},
    {1216, 112, k1216, std::size(k1216), false},
    {1217, 32, k1217, std::size(k1217), false},
    {1218, 72, k1218, std::size(k1218), false},
    {1230, 88, k1230, std::size(k1230), false},
    {1992, 140, k1992, std::size(k1992), false},
};

constexpr bool ColumnsInside() {
  for (const ColumnLine& line : kColumnLines) {
    for (size_t i = 0; i < line.count; ++i) {
      if (line.columns[i].offset + line.columns[i].width > line.record_size) return false;
    }
  }
  return true;
}
static_assert(ColumnsInside(), "every column lies inside its record");

std::u16string ColumnText(const Column& c, const uint8_t* record, const LineSettings& s) {
  const uint8_t* field = record + c.offset;
  switch (c.kind) {
    case Kind::Signed:
      return NumberText(field, c.width, true);
    case Kind::Unsigned:
      return NumberText(field, c.width, false);
    case Kind::Hundredths:
      return HundredthsText(field);
    case Kind::DateTime:
      return DateTimeText(field, s.today);
    case Kind::Flag:
      return FlagText(field);
    case Kind::Text16:
      return Utf16FieldText(field, c.width);
    case Kind::Marked16:
      return WithMarks(Utf16FieldText(field, c.width), false);
    case Kind::MarkedBreaks16:
      return WithMarks(Utf16FieldText(field, c.width), true);
    case Kind::Text8:
      return EightBitFieldText(field, c.width, s.decode);
    case Kind::Marked8:
      return WithMarks(EightBitFieldText(field, c.width, s.decode), false);
    case Kind::MarkedBreaks8:
      return WithMarks(EightBitFieldText(field, c.width, s.decode), true);
  }
  return {};
}

std::u16string LineOfColumns(const ColumnLine& line, const uint8_t* record, const LineSettings& s) {
  std::u16string out;
  for (size_t i = 0; i < line.count; ++i) {
    if (i > 0 && !line.comma_after_each) out += u',';
    out += ColumnText(line.columns[i], record, s);
    if (line.comma_after_each) out += u',';
  }
  return out;
}

// The record zero-filled to its table's size.
Bytes Whole(const Bytes& record, size_t size) {
  Bytes out(std::max(size, record.size()), 0);
  std::copy(record.begin(), record.end(), out.begin());
  return out;
}

// Table 1207: the item record as the scale keeps it, 480 bytes.
namespace item {
constexpr size_t kSize = 480;
constexpr size_t kNumber = 0, kText2 = 4, kText2Size = 16, kInt3 = 20, kInt4 = 24;
constexpr size_t kName = 28, kNameSize = 56, kDecimal6 = 84, kDecimal7 = 88;
constexpr size_t kBytes = 92, kByteCount = 7, kInts = 100, kIntCount = 3;
constexpr size_t kText23 = 112, kText23Size = 8;
// Three groups of flag, flag, int16 and date-time.
constexpr size_t kGroups = 120, kGroupSize = 10, kGroupCount = 3, kGroupShort = 2, kGroupDate = 4;
constexpr size_t kInt36 = 152, kInt37 = 156, kDate38 = 160, kDate39 = 166, kDecimal40 = 172;
constexpr size_t kBits = 176;  // flags 41 to 44 in bits 0 to 3, choice 45 in 4 to 6, 46 in 7 to 11
// The extended layout's decimals 8 to 12 stand where the standard layout's
// second name starts.
constexpr size_t kExtraDecimals = 180, kExtraDecimalCount = 5;
constexpr size_t kStandardName2 = 180, kExtendedName2 = 200;
static_assert(kText2 + kText2Size == kInt3 && kName + kNameSize == kDecimal6);
static_assert(kBytes + kByteCount + 1 == kInts && kInts + 4 * kIntCount == kText23);
static_assert(kText23 + kText23Size == kGroups && kGroups + kGroupCount * kGroupSize + 2 == kInt36);
static_assert(kDate38 + 6 == kDate39 && kDate39 + 6 == kDecimal40 && kDecimal40 + 4 == kBits);
static_assert(kExtraDecimals + 4 * kExtraDecimalCount == kExtendedName2);
}  // namespace item

// A choice beyond its range is written as 0.
std::u16string ChoiceText(unsigned value, unsigned highest) {
  const uint8_t byte = static_cast<uint8_t>(value <= highest ? value : 0);
  return NumberText(&byte, 1, false);
}

// 47 columns, a comma behind each but the last.
std::u16string ItemLine(const Bytes& got, const LineSettings& s) {
  using namespace item;
  const Bytes whole = Whole(got, kSize);
  const uint8_t* r = whole.data();
  const auto marked = [r](size_t at, size_t width) {
    return WithMarks(Utf16FieldText(r + at, width), false);
  };
  std::vector<std::u16string> c;
  c.push_back(NumberText(r + kNumber, 4, true));
  c.push_back(EightBitFieldText(r + kText2, kText2Size, s.decode));
  c.push_back(NumberText(r + kInt3, 4, true));
  c.push_back(NumberText(r + kInt4, 4, true));
  c.push_back(marked(kName, kNameSize));
  c.push_back(HundredthsText(r + kDecimal6));
  c.push_back(HundredthsText(r + kDecimal7));
  for (size_t i = 0; i < kExtraDecimalCount; ++i)
    c.push_back(s.extended_items ? HundredthsText(r + kExtraDecimals + 4 * i) : u"0");
  for (size_t i = 0; i < kByteCount; ++i) c.push_back(NumberText(r + kBytes + i, 1, false));
  for (size_t i = 0; i < kIntCount; ++i) c.push_back(NumberText(r + kInts + 4 * i, 4, true));
  c.push_back(marked(kText23, kText23Size));
  for (size_t g = 0; g < kGroupCount; ++g) {
    const uint8_t* group = r + kGroups + kGroupSize * g;
    c.push_back(FlagText(group));
    c.push_back(FlagText(group + 1));
    c.push_back(NumberText(group + kGroupShort, 2, true));
    c.push_back(DateTimeText(group + kGroupDate, s.today));
  }
  c.push_back(NumberText(r + kInt36, 4, true));
  c.push_back(NumberText(r + kInt37, 4, true));
  c.push_back(DateTimeText(r + kDate38, s.today));
  c.push_back(DateTimeText(r + kDate39, s.today));
  c.push_back(HundredthsText(r + kDecimal40));
  const unsigned bits = unsigned(r[kBits]) | (unsigned(r[kBits + 1]) << 8);
  for (unsigned i = 0; i < 4; ++i) c.push_back((bits >> i) & 1 ? u"1" : u"0");
  c.push_back(ChoiceText((bits >> 4) & 0x7, 3));
  c.push_back(ChoiceText((bits >> 7) & 0x1F, 11));
  c.push_back(s.extended_items ? marked(kExtendedName2, kSize - kExtendedName2)
                               : marked(kStandardName2, kSize - kStandardName2));
  std::u16string line;
  for (size_t i = 0; i < c.size(); ++i) line += (i > 0 ? u"," : u"") + c[i];
  return line;
}

// Table 1209, 1004 bytes: the number and a text of 500 units.
constexpr size_t kLongTextSize = 1004, kLongText = 4, kLongTextBytes = 1000;
static_assert(kLongText + kLongTextBytes == kLongTextSize);

// The number and the text behind it in whatever size it came. U+001A is
// marked before the text is trimmed, which would drop it at either end.
std::u16string LongTextLine(const Bytes& got) {
  const Bytes whole = Whole(got, kLongTextSize);
  const size_t text_bytes =
      got.size() > kLongText ? std::min(got.size() - kLongText, kLongTextBytes) : 0;
  std::u16string text;
  for (size_t i = 0; i + 1 < text_bytes; i += 2) {
    const uint8_t* unit = whole.data() + kLongText + i;
    const char16_t c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
    if (c == u'\x1a') {
      text += u"[<pr>]";
    } else {
      text.push_back(c);
    }
  }
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= 32) ++begin;
  while (end > begin && text[end - 1] <= 32) --end;
  return NumberText(whole.data(), 4, true) + u"," +
         WithMarks(text.substr(begin, end - begin), true);
}

// Table 1215, 8 bytes: the number and a value in ten-thousandths.
constexpr size_t kScaledSize = 8, kScaledValue = 4;
static_assert(kScaledValue + 4 == kScaledSize);

std::u16string ScaledValueLine(const Bytes& got) {
  const Bytes whole = Whole(got, kScaledSize);
  const uint8_t* v = whole.data() + kScaledValue;
  const int32_t value = static_cast<int32_t>(uint32_t(v[0]) | (uint32_t(v[1]) << 8) |
                                             (uint32_t(v[2]) << 16) | (uint32_t(v[3]) << 24));
  return NumberText(whole.data(), 4, true) + u"," + TenThousandthsText(value);
}

bool SameLetters(const std::u16string& text, size_t at, std::u16string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t a = text[at + i], b = word[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// Table 1231, 260 bytes: the number, a text of 28 units and the path of a
// picture on the scale, 100 units.
constexpr size_t kPictureSize = 260, kPictureText = 4, kPictureTextBytes = 56;
constexpr size_t kPicturePath = 60, kPicturePathBytes = 200;
static_assert(kPictureText + kPictureTextBytes == kPicturePath);
static_assert(kPicturePath + kPicturePathBytes == kPictureSize);
constexpr std::u16string_view kItemPictures = u"/storage/emulated/0/ElectronicScale/PLUPics/";
constexpr std::u16string_view kSystemPictures = u"/storage/emulated/0/ElectronicScale/SysPLUPics/";
constexpr char16_t kOtherPicture = u'0', kSystemPicture = u'1', kItemPicture = u'2';

// The picture's folder becomes its kind, and leaves the path (wherever it
// stands, in any letter case).
std::u16string PictureLine(const Bytes& got) {
  const Bytes whole = Whole(got, kPictureSize);
  const std::u16string path = Utf16FieldText(whole.data() + kPicturePath, kPicturePathBytes);
  char16_t kind = kOtherPicture;
  std::u16string_view folder;
  if (path.find(kItemPictures) != std::u16string::npos) {
    kind = kItemPicture, folder = kItemPictures;
  } else if (path.find(kSystemPictures) != std::u16string::npos) {
    kind = kSystemPicture, folder = kSystemPictures;
  }
  std::u16string rest;
  for (size_t i = 0; i < path.size();) {
    if (!folder.empty() && SameLetters(path, i, folder)) {
      i += folder.size();
    } else {
      rest.push_back(path[i++]);
    }
  }
  return NumberText(whole.data(), 4, true) + u"," +
         WithMarks(Utf16FieldText(whole.data() + kPictureText, kPictureTextBytes), false) + u"," +
         kind + u"," + rest;
}

const ColumnLine* ColumnLineOf(uint16_t table) {
  for (const ColumnLine& line : kColumnLines) {
    if (line.table == table) return &line;
  }
  return nullptr;
}

}  // namespace

bool HasReceivedLine(uint16_t table) {
  return table == 1207 || table == 1209 || table == 1215 || table == 1231 ||
         ColumnLineOf(table) != nullptr;
}

std::u16string ReceivedLineOf(uint16_t table, const Bytes& record, const LineSettings& settings) {
  switch (table) {
    case 1207:
      return OneLine(ItemLine(record, settings));
    case 1209:
      return OneLine(LongTextLine(record));
    case 1215:
      return OneLine(ScaledValueLine(record));
    case 1231:
      return OneLine(PictureLine(record));
    default:
      break;
  }
  const ColumnLine* line = ColumnLineOf(table);
  if (line == nullptr) return {};
  return OneLine(LineOfColumns(*line, Whole(record, line->record_size).data(), settings));
}

std::string ReceivedFileOf(const std::vector<std::u16string>& lines) {
  std::string out = "\xFF\xFE";
  for (const std::u16string& line : lines) {
    for (char16_t c : line + u"\r\n") {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
  }
  return out;
}

}  // namespace veltrax::sim
