/*
 * Builds each box text by joining labels, decimal numbers and the caller's 8-bit texts, then cuts
 * the whole to its limit. Because the cut comes last and takes the end, a long early argument can
 * push later fields out of the box.
 */
#include "exports/test_messages.h"

#include "platform/utf.h"

namespace veltrax {

namespace {

// A null argument shows as nothing after its label, just as an empty one does.
std::u16string Text(platform::Env& env, const char* text) {
  return text ? env.AnsiToUtf16(text) : u"";
}

// The limit counts a terminating unit, so 512 keeps at most 511 units. If the last kept unit, at
// index 510, is the first half of a surrogate pair, 510 units remain. The limit must be at least
// 1, since limit - 1 is unsigned and would wrap at 0.
std::u16string CutToBuffer(std::u16string text, size_t limit) {
  size_t keep = limit - 1;
  if (text.size() <= keep) return text;
  // Do not leave half of a surrogate pair behind.
  if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
  text.resize(keep);
  return text;
}

}  // namespace

std::u16string TestCallFunText(platform::Env& env, int32_t a, int32_t b, const char* text) {
  // The sum wraps in 32 bits, as the host's own int arithmetic would.
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  // For a=2147483647 and b=1 the box shows a+b=-2147483648.
  return CutToBuffer(u"a=" + platform::DecimalUtf16(a) + u",b=" + platform::DecimalUtf16(b) +
                         u",a+b=" + platform::DecimalUtf16(sum) + u"," + Text(env, text),
                     kMessageLimit);
}

std::u16string SendTestText(platform::Env& env, const char* list, int32_t data_type,
                            const char* file, int32_t data_format) {
  // Up to 1023 units fit here; a list that fills them leaves no room for the file name and format.
  return CutToBuffer(u"ScaleNoList=" + Text(env, list) + u"\r\nDataType=" +
                         platform::DecimalUtf16(data_type) + u"\r\nDataFileName=" +
                         Text(env, file) + u"\r\nDataFormat=" + platform::DecimalUtf16(data_format),
                     kSendMessageLimit);
}

std::u16string RecvTestText(platform::Env& env, int32_t scale_no, int32_t data_type,
                            int32_t from_no, int32_t to_no, const char* file) {
  // The lone CR after the DataType line is the host-visible text as it always was.
  return CutToBuffer(u"ScaleNo=" + platform::DecimalUtf16(scale_no) + u"\r\nDataType=" +
                         platform::DecimalUtf16(data_type) + u"\rFromNo=" +
                         platform::DecimalUtf16(from_no) + u"\r\nToNo=" +
                         platform::DecimalUtf16(to_no) + u"\r\nDestFileName=" + Text(env, file),
                     kMessageLimit);
}

std::u16string DeleteTestText(platform::Env& env, const char* list, int32_t data_type,
                              int32_t from_no, int32_t to_no) {
  return CutToBuffer(u"ScaleNoList=" + Text(env, list) + u"\r\nDataType=" +
                         platform::DecimalUtf16(data_type) + u"\rFromNo=" +
                         platform::DecimalUtf16(from_no) + u"\r\nToNo=" +
                         platform::DecimalUtf16(to_no),
                     kMessageLimit);
}

std::u16string CurrentPathText(const std::u16string& application_path, size_t limit) {
  return CutToBuffer(u"Current Path is:\r\n" + application_path, limit);
}

}  // namespace veltrax
