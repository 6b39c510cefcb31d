// ProfileIni on POSIX: the file is read afresh for every call (or, when the
// caller asks, once for many reads), since the host or another process may
// change it between calls, and rewritten whole through a temporary file.
#include <mutex>

#include "platform/profile_ini.h"
#include "platform/profile_ini_text.h"

namespace veltrax::platform {
namespace {

// A write reads, edits and replaces the whole file; two threads doing so at
// once would lose one write. The system's profile API serialises its writes
// within a process, and so do we.
std::mutex write_lock;

// The whole file, or nothing when it is missing; a failure when it exists
// but does not read, which leaves it alone.
FileResult ReadForRewrite(Env& env, const std::u16string& path, std::string& bytes) {
  const FileResult read = env.ReadWholeFile(path, bytes);
  return read || !env.FileExists(path) ? FileResult::Done() : read;
}

}  // namespace

std::u16string ProfileIni::ReadString(const std::u16string& section, const std::u16string& key,
                                      const std::u16string& fallback) const {
  std::u16string value;
  if (reading_ == Reading::EachCall) {
    std::string bytes;
    if (!env_.ReadWholeFile(path_, bytes)) return fallback;
    return profile_text::FindValue(env_, bytes, section, key, value) ? value : fallback;
  }
  if (parsed_ == nullptr) {
    // A file that does not read gives every key's fallback, as an empty one.
    std::string bytes;
    if (!env_.ReadWholeFile(path_, bytes)) bytes.clear();
    parsed_ = std::make_shared<const profile_text::Document>(env_, std::move(bytes));
  }
  return parsed_->Find(section, key, value) ? value : fallback;
}

bool ProfileIni::WriteString(const std::u16string& section, const std::u16string& key,
                             const std::u16string& value) const {
  return WriteStrings({ProfileEdit{section, key, value}});
}

bool ProfileIni::WriteStrings(const std::vector<ProfileEdit>& edits) const {
  // Only a read-once object keeps a parse, and it serves one thread; an
  // each-call object may be shared by many writers and holds nothing to drop.
  if (reading_ == Reading::Once) parsed_.reset();
  last_write_error_.clear();
  if (edits.empty()) return true;
  std::lock_guard<std::mutex> hold(write_lock);
  std::string bytes;
  // A missing file starts empty and so is created as 8-bit text.
  const FileResult read = ReadForRewrite(env_, path_, bytes);
  if (!read) {
    last_write_error_ = env_.FileErrorText(read.Error());
    return false;
  }
  const FileResult replaced =
      env_.ReplaceFileContents(path_, profile_text::WithValues(env_, bytes, edits));
  if (!replaced) {
    last_write_error_ = env_.FileErrorText(replaced.Error());
    return false;
  }
  return true;
}

}  // namespace veltrax::platform
