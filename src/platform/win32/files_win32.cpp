// Files by UTF-16 path with the system's wide-character calls.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/files.h"

namespace veltrax::platform {
namespace {

LPCWSTR Wide(const std::u16string& path) { return reinterpret_cast<LPCWSTR>(path.c_str()); }

// A path that is missing or can't be queried gives INVALID_FILE_ATTRIBUTES, which both tests below
// have to rule out.
DWORD AttributesOf(const std::u16string& path) { return GetFileAttributesW(Wide(path)); }

// A name beside the target that no other writer in this or another process
// picks at the same moment.
std::u16string TempNameFor(const std::u16string& target) {
  // The process id keeps processes apart and the atomic counter keeps threads of one process
  // apart: the first name process 1234 makes for a.ini is a.ini.~1234-0.
  static std::atomic<unsigned> counter{0};
  const std::string suffix =
      ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  return target + std::u16string(suffix.begin(), suffix.end());
}

// The system's calls here say why they failed in GetLastError, not in the C
// library's codes the file results carry: their failures name no error.
FileResult Came(bool ok) { return ok ? FileResult::Done() : FileResult::Failed(0); }

}  // namespace

bool FileExists(const std::u16string& path) {
  const DWORD attributes = AttributesOf(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so FolderExists would take a
  // missing path for a folder without the first test.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::u16string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolder(const std::u16string& path) {
  // A folder that already exists counts as success. Only the last level is made, so the parent
  // must be there.
  return CreateDirectoryW(Wide(path), nullptr) != 0 || FolderExists(path);
}

bool DeleteFileAt(const std::u16string& path) { return DeleteFileW(Wide(path)) != 0; }

FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) {
  return Came(CopyFileW(Wide(from), Wide(to), FALSE) != 0);
}

// Gives -1 for a folder or a failed query, so 0 means a file that is really empty.
int64_t FileSizeOf(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
  // give 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

std::vector<std::u16string> FileNamesIn(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(folder + u"\\*"), &found);
  // A folder that can't be searched gives the same empty list as one without files.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // This also drops the "." and ".." entries, which are folders.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.emplace_back(reinterpret_cast<const char16_t*>(found.cFileName));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  std::wstring wide_mode;
  // Widening char by char is right only for ASCII modes such as "rb".
  for (const char* p = mode; *p != '\0'; ++p) wide_mode.push_back(static_cast<wchar_t>(*p));
  return _wfopen(Wide(path), wide_mode.c_str());
}

FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) {
  const std::u16string temp = TempNameFor(path);
  HANDLE file = CreateFileW(Wide(temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Came(false);
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk =
        static_cast<DWORD>(bytes.size() - done > 65536 ? 65536 : bytes.size() - done);
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written == chunk;
    done += written;
  }
  // On disk before the move, so a crash leaves the old file or the new one.
  if (ok) ok = FlushFileBuffers(file) != 0;
  if (!CloseHandle(file)) ok = false;
  // A read-only target makes the move fail, and the file stays as it was.
  if (ok)
    ok = MoveFileExW(Wide(temp), Wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         0;
  if (!ok) DeleteFileW(Wide(temp));
  return Came(ok);
}

}  // namespace veltrax::platform
