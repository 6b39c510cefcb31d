#include "controller/frame_file_name.h"

#include <string_view>

#include "platform/path_separator.h"
#include "platform/utf.h"

namespace veltrax {
namespace {

constexpr std::u16string_view kPrefix = u"frame-";
constexpr std::u16string_view kSuffix = u".dat";
// Enough digits for any 32-bit value.
constexpr size_t kMaxDigits = 10;

// Reads the decimal digits at `at` up to `stop` into value; false unless
// there is at least one digit, nothing else, and the value fits 32 bits.
bool ReadNumber(std::u16string_view text, size_t at, size_t stop, uint32_t& value) {
  if (stop <= at || stop - at > kMaxDigits) return false;
  uint64_t n = 0;
  for (size_t i = at; i < stop; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    n = n * 10 + static_cast<uint64_t>(text[i] - u'0');
  }
  if (n > 0xFFFFFFFFu) return false;
  value = static_cast<uint32_t>(n);
  return true;
}

template <typename Keep>
int RemoveFrameFiles(platform::Env& env, const std::u16string& tmp_folder, Keep keep) {
  int removed = 0;
  for (const std::u16string& name : env.FileNamesIn(tmp_folder)) {
    const std::optional<uint32_t> owner = FrameFileOwner(name);
    if (!owner || keep(*owner)) continue;
    if (env.DeleteFileAt(tmp_folder + platform::kPathSeparator + name)) ++removed;
  }
  return removed;
}

}  // namespace

std::u16string FrameFileName(uint32_t process, uint32_t tick) {
  return std::u16string(kPrefix) + platform::DecimalUtf16(process) + u"-" +
         platform::DecimalUtf16(tick) + std::u16string(kSuffix);
}

std::optional<uint32_t> FrameFileOwner(const std::u16string& name) {
  const std::u16string_view text = name;
  if (text.size() < kPrefix.size() + kSuffix.size() || text.substr(0, kPrefix.size()) != kPrefix ||
      text.substr(text.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  const size_t end = text.size() - kSuffix.size();
  const size_t dash = text.find(u'-', kPrefix.size());
  if (dash == std::u16string_view::npos || dash >= end) return std::nullopt;
  uint32_t process = 0;
  uint32_t tick = 0;
  if (!ReadNumber(text, kPrefix.size(), dash, process) || !ReadNumber(text, dash + 1, end, tick)) {
    return std::nullopt;
  }
  return process;
}

int RemoveOrphanFrameFiles(platform::Env& env, const std::u16string& tmp_folder) {
  const uint32_t self = env.CurrentProcessId();
  // This process's own files are its current job's or, after a stop, may
  // still be read by workers of an earlier one.
  return RemoveFrameFiles(env, tmp_folder, [self, &env](uint32_t owner) {
    return owner == self || env.ProcessIsRunning(owner);
  });
}

int RemoveFrameFilesOf(platform::Env& env, const std::u16string& tmp_folder, uint32_t process) {
  return RemoveFrameFiles(env, tmp_folder, [process](uint32_t owner) { return owner != process; });
}

}  // namespace veltrax
