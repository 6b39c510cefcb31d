#include "exports/test_messages.h"

#include "platform/codepage.h"

namespace veltrax {

namespace {

std::u16string Decimal(int32_t value) {
  // Widened first so the lowest value prints without overflow.
  int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

std::u16string Text(const char* text) { return text ? platform::AnsiToUtf16(text) : u""; }

std::u16string CutToBuffer(std::u16string text, size_t limit) {
  size_t keep = limit - 1;
  if (text.size() <= keep) return text;
  // Do not leave half of a surrogate pair behind.
  if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
  text.resize(keep);
  return text;
}

}  // namespace

std::u16string TestCallFunText(int32_t a, int32_t b, const char* text) {
  // The sum wraps in 32 bits, as the host's own int arithmetic would.
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  return CutToBuffer(u"a=" + Decimal(a) + u",b=" + Decimal(b) + u",a+b=" + Decimal(sum) + u"," +
                         Text(text),
                     kMessageLimit);
}

std::u16string SendTestText(const char* list, int32_t data_type, const char* file,
                            int32_t data_format) {
  return CutToBuffer(u"ScaleNoList=" + Text(list) + u"\r\nDataType=" + Decimal(data_type) +
                         u"\r\nDataFileName=" + Text(file) + u"\r\nDataFormat=" +
                         Decimal(data_format),
                     kSendMessageLimit);
}

std::u16string RecvTestText(int32_t scale_no, int32_t data_type, int32_t from_no, int32_t to_no,
                            const char* file) {
  // The lone CR after the DataType line is the host-visible text as it always was.
  return CutToBuffer(u"ScaleNo=" + Decimal(scale_no) + u"\r\nDataType=" + Decimal(data_type) +
                         u"\rFromNo=" + Decimal(from_no) + u"\r\nToNo=" + Decimal(to_no) +
                         u"\r\nDestFileName=" + Text(file),
                     kMessageLimit);
}

std::u16string DeleteTestText(const char* list, int32_t data_type, int32_t from_no,
                              int32_t to_no) {
  return CutToBuffer(u"ScaleNoList=" + Text(list) + u"\r\nDataType=" + Decimal(data_type) +
                         u"\rFromNo=" + Decimal(from_no) + u"\r\nToNo=" + Decimal(to_no),
                     kMessageLimit);
}

std::u16string CurrentPathText(const std::u16string& application_path, size_t limit) {
  return CutToBuffer(u"Current Path is:\r\n" + application_path, limit);
}

}  // namespace veltrax
