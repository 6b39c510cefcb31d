// The system's profile-style INI reader and writer, used for ScaleAddress.ini,
// ScaleAddress_new.ini and config.ini's ThirdSoftSellByDateMode key.
//
// Conventions of the Windows profile API, kept on POSIX by our own code:
// the file is 8-bit text in the system code page or UTF-16LE with a byte-order
// mark; section and key names match without regard to letter case; blanks
// around names and values are dropped and one pair of matching quotes around
// a value is removed; the first section of a name and its first key of a name
// count. A missing file reads as empty and is created by the first write.
// POSIX rewrites keep every other byte of the file (sections, keys, comments,
// blank lines, order, encoding and line ends) and go through a temporary file
// and a rename.
#pragma once

#include <string>

namespace veltrax::platform {

class ProfileIni {
 public:
  explicit ProfileIni(std::u16string path) : path_(std::move(path)) {}

  const std::u16string& Path() const { return path_; }

  // The value of key in section, or fallback when the key is absent. Values
  // are cut to 2047 UTF-16 units, as the system's 2048-unit buffer does.
  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& fallback) const;

  // Writes key=value into section, creating the file, section or key as
  // needed. False when the file could not be written (it is then unchanged).
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) const;

 private:
  std::u16string path_;
};

}  // namespace veltrax::platform
