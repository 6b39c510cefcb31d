// ProfileIni on POSIX: the file is read afresh for every call, since the host
// or another process may change it between calls, and rewritten whole
// through a temporary file.
#include <mutex>

#include "platform/files.h"
#include "platform/profile_ini.h"
#include "platform/profile_ini_text.h"

namespace veltrax::platform {
namespace {

// A write reads, edits and replaces the whole file; two threads doing so at
// once would lose one write. The system's profile API serialises its writes
// within a process, and so do we.
std::mutex write_lock;

}  // namespace

std::u16string ProfileIni::ReadString(const std::u16string& section, const std::u16string& key,
                                      const std::u16string& fallback) const {
  std::string bytes;
  if (!ReadWholeFile(path_, bytes)) return fallback;
  std::u16string value;
  return profile_text::FindValue(bytes, section, key, value) ? value : fallback;
}

bool ProfileIni::WriteString(const std::u16string& section, const std::u16string& key,
                             const std::u16string& value) const {
  std::lock_guard<std::mutex> hold(write_lock);
  std::string bytes;
  // A missing file starts empty and so is created as 8-bit text; one that
  // exists but does not read is left alone.
  if (!ReadWholeFile(path_, bytes) && FileExists(path_)) return false;
  return ReplaceFileContents(path_, profile_text::WithValue(bytes, section, key, value));
}

}  // namespace veltrax::platform
