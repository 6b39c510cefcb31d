#include "controller/scale_list_tokens.h"

#include "handoff/worker_job.h"
#include "settings/scale_limits.h"

namespace veltrax {
namespace {

// Each token is taken into an 8-byte field, 7 characters and a terminator;
// a scale number needs 3 digits, so the first 7 characters are enough.
constexpr size_t kTokenChars = 7;

// The number a token starts with: blanks skipped, an optional sign, then the
// digits up to the first other character; nothing when no digit follows.
// At most 7 characters are read, so the value cannot overflow.
bool LeadingInteger(std::string_view token, int& value) {
  size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  const size_t digits_begin = i;
  int magnitude = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
    magnitude = magnitude * 10 + (token[i] - '0');
    ++i;
  }
  if (i == digits_begin) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

std::vector<int> ParseScaleNoList(std::string_view list) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= list.size() && numbers.size() < static_cast<size_t>(kMaxScaleRows)) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view token = list.substr(start, comma - start).substr(0, kTokenChars);
    int value = 0;
    if (LeadingInteger(token, value) && settings::IsScaleNumber(value)) {
      numbers.push_back(value);
    }
    start = comma + 1;
  }
  return numbers;
}

}  // namespace veltrax
