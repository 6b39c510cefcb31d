#include "controller/normalize_ip.h"

#include <array>

namespace veltrax {
namespace {

// A part may carry blanks and control bytes around its digits (hosts pad
// their address books freely); they go before the part is read.
bool IsPadding(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 32 || byte == 127;
}

std::string_view Trim(std::string_view part) {
  size_t begin = 0;
  size_t end = part.size();
  while (begin < end && IsPadding(part[begin])) ++begin;
  while (end > begin && IsPadding(part[end - 1])) --end;
  return part.substr(begin, end - begin);
}

// 255 is refused in every position: a broadcast address (or a 255 mask byte)
// is never a scale. Digits only, so a sign never passes as part of an address.
constexpr int kPartLimit = 255;

int ReadPart(std::string_view part) {
  part = Trim(part);
  if (part.empty()) return -1;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value >= kPartLimit) return -1;
  }
  return value;
}

// The first three dots split the text; everything after the third is the
// fourth part, so a fifth part makes the fourth unreadable. False with
// fewer than three dots.
bool SplitParts(std::string_view text, std::array<std::string_view, 4>& parts) {
  size_t start = 0;
  for (size_t i = 0; i < 3; ++i) {
    const size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) return false;
    parts[i] = text.substr(start, dot - start);
    start = dot + 1;
  }
  parts[3] = text.substr(start);
  return true;
}

bool HasLetter(std::string_view text) {
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

}  // namespace

std::string NormalizeIp(std::string_view text) {
  std::array<std::string_view, 4> parts;
  if (!SplitParts(text, parts)) return {};

  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    const int value = ReadPart(parts[i]);
    if (value < 0) return {};
    if (i > 0) result += '.';
    result += std::to_string(value);
  }
  return result;
}

std::string WhyNotIpv4(std::string_view text) {
  constexpr const char* kNoNames =
      "host names are not taken, only an IPv4 address (four numbers 0 to 254 joined by dots)";
  std::array<std::string_view, 4> parts;
  if (!SplitParts(text, parts)) {
    return HasLetter(text) ? kNoNames : "it is not four numbers joined by dots";
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = Trim(parts[i]);
    if (ReadPart(part) >= 0) continue;
    const std::string place = "its part " + std::to_string(i + 1);
    if (part.empty()) return place + " is empty";
    for (char c : part) {
      if (c < '0' || c > '9') {
        if (HasLetter(text)) return kNoNames;
        return place + " (" + std::string(part) + ") is not a decimal number";
      }
    }
    return place + " (" + std::string(part) + ") is above 254";
  }
  return {};
}

}  // namespace veltrax
