// A ScaleNoList text and an address text as a host or a hand-edited INI file
// gives them.
//
// Checked: the list names only scales 1..255, at most one job's rows of
// them, each from a token of the text; a normalized address is four parts
// below 255 printed plainly, and normalizing it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controller/normalize_ip.h"
#include "controller/scale_list_tokens.h"
#include "fuzz_support.h"
#include "handoff/worker_job.h"

namespace {

using namespace veltrax;

size_t CountTokens(std::string_view text) {
  size_t tokens = 1;
  for (char c : text) tokens += c == ',' ? 1 : 0;
  return tokens;
}

// Four decimal parts 0..254 without leading zeros, joined by dots.
bool IsPlainAddress(const std::string& text) {
  int parts = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('.', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    if (std::stoi(part) >= 255) return false;
    ++parts;
    at = end + 1;
  }
  return parts == 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<int> scales = ParseScaleNoList(text);
  FUZZ_CHECK(scales.size() <= static_cast<size_t>(kMaxScaleRows));
  FUZZ_CHECK(scales.size() <= CountTokens(text));
  for (int n : scales) FUZZ_CHECK(n >= 1 && n <= 255);

  const std::string address = NormalizeIp(text);
  if (!address.empty()) {
    FUZZ_CHECK(IsPlainAddress(address));
    FUZZ_CHECK(NormalizeIp(address) == address);
  }
  return 0;
}
