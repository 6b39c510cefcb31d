#include "settings/ini_values.h"

#include <limits>

namespace veltrax::settings {
namespace {

// Blanks a profile value may carry around its number.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Digits with an optional sign and blanks at both ends, within [lo, hi].
// Digits are accumulated as a magnitude bounded by the range, so no input
// can overflow, and nothing here depends on the locale.
std::optional<int64_t> ParseBounded(std::u16string_view text, int64_t lo, int64_t hi) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) {
    negative = text[begin] == u'-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  // The magnitude allowed on this side of zero; lo is -(hi + 1) at most, so
  // its magnitude is computed without negating the minimum directly.
  const uint64_t limit =
      negative ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
  uint64_t magnitude = 0;
  for (size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - u'0');
    if (magnitude > limit) return std::nullopt;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  if (magnitude == 0) return 0;
  return -static_cast<int64_t>(magnitude - 1) - 1;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::u16string_view text) {
  const auto value =
      ParseBounded(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

std::optional<int64_t> ParseInt64(std::u16string_view text) {
  return ParseBounded(text, std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max());
}

std::optional<bool> ParseBool(std::u16string_view text) {
  const auto value = ParseInt32(text);
  if (!value) return std::nullopt;
  return *value != 0;
}

uint32_t ParseScaleId(std::u16string_view text) {
  constexpr int64_t kMaxScaleId = 4294967295;
  const auto value = ParseInt64(text);
  if (!value || *value > kMaxScaleId) return 0;
  // Two's complement: the low 32 bits of a negative number.
  return static_cast<uint32_t>(static_cast<uint64_t>(*value) & 0xFFFFFFFFu);
}

}  // namespace veltrax::settings
