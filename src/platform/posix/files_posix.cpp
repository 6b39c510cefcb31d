// Files by UTF-16 path on POSIX: the path is turned back into the bytes of the
// system code page, the form the host named it in.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/posix/codepage_posix.h"

namespace veltrax::platform {
namespace {

std::string Native(const std::u16string& path) { return Utf16ToAnsi(path); }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A name beside the target that no other writer in this or another process
// picks at the same moment.
std::string TempNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".~" + std::to_string(static_cast<long>(getpid())) + "-" +
         std::to_string(counter++);
}

// What a call that ends here came to: errno still holds why the step that
// failed did, since the clean-up after it (a close, an unlink) succeeds.
FileResult Came(bool ok) { return ok ? FileResult::Done() : FileResult::Failed(errno); }

}  // namespace

bool FileExists(const std::u16string& path) {
  struct stat info {};
  return stat(Native(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::u16string& path) {
  struct stat info {};
  return stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::u16string& path) {
  const std::string native = Native(path);
  if (mkdir(native.c_str(), 0777) == 0) return true;
  struct stat info {};
  return errno == EEXIST && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFileAt(const std::u16string& path) { return unlink(Native(path).c_str()) == 0; }

FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) {
  const int in = open(Native(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Came(false);
  const int out = open(Native(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buffer, static_cast<size_t>(n));
  }
  close(in);
  if (out >= 0 && close(out) != 0) ok = false;
  return Came(ok);
}

int64_t FileSizeOf(const std::u16string& path) {
  struct stat info {};
  if (stat(Native(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

std::vector<std::u16string> FileNamesIn(const std::u16string& folder) {
  std::vector<std::u16string> names;
  const std::string native = Native(folder);
  DIR* dir = opendir(native.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (stat((native + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      names.push_back(AnsiToUtf16(name));
    }
  }
  closedir(dir);
  return names;
}

std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  return std::fopen(Native(path).c_str(), mode);
}

FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) {
  const std::string target = Native(path);
  // A read-only file stays as it is, as on Windows; the rename alone would
  // replace it since only the folder's permissions govern a rename.
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  if (existed && access(target.c_str(), W_OK) != 0) return Came(false);

  const std::string temp = TempNameFor(target);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Came(false);
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (ok && existed) ok = fchmod(fd, old.st_mode & 07777) == 0;
  // Flushed before the rename, so a crash leaves the old file or the new one.
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return Came(ok);
}

}  // namespace veltrax::platform
