// Files and folders by UTF-16 path. On POSIX a path is turned into bytes in
// the system code page, the form the host handed it to us in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_result.h"
#include "platform/path_separator.h"

namespace veltrax::platform {

bool FileExists(const std::u16string& path);  // a file (not a folder) is there
bool FolderExists(const std::u16string& path);
bool CreateFolder(const std::u16string& path);  // true also when it exists already
bool DeleteFileAt(const std::u16string& path);  // false when nothing was deleted
FileResult CopyFileOver(const std::u16string& from, const std::u16string& to);  // replaces `to`
int64_t FileSizeOf(const std::u16string& path);  // -1 when the file does not open

// The names (not paths) of the plain files directly in folder, in no
// particular order; empty when the folder does not open.
std::vector<std::u16string> FileNamesIn(const std::u16string& folder);

// fopen with a UTF-16 path; mode as for fopen ("rb", "wb", "ab"...). The
// caller owns the stream and closes it with fclose. Null when it did not
// open: why is then in errno, until the next call that fails.
std::FILE* OpenFile(const std::u16string& path, const char* mode);

// The system's text for the error of a file call that failed, e.g. "No such
// file or directory".
std::string FileErrorText(int error);

// The whole file's bytes; false when it does not open or a read fails.
bool ReadWholeFile(const std::u16string& path, std::string& bytes);

// The file begins with the UTF-8 byte-order mark (EF BB BF); false also when
// it does not open.
bool BeginsWithUtf8Mark(const std::u16string& path);

// Replaces the file with these bytes through a temporary file in the same
// folder and a rename, so a crash never leaves it half-written. A failure
// when anything failed; the old file is then untouched.
FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes);

}  // namespace veltrax::platform
