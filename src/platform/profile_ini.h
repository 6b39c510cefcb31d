// The system's profile-style INI reader and writer, used for ScaleAddress.ini,
// ScaleAddress_new.ini and config.ini's ThirdSoftSellByDateMode key.
//
// Conventions of the Windows profile API, kept on POSIX by our own code:
// the file is 8-bit text in the code page (on POSIX the Env's) or UTF-16LE
// with a byte-order mark; section and key names match without regard to letter case; blanks
// around names and values are dropped and one pair of matching quotes around
// a value is removed; the first section of a name and its first key of a name
// count. A missing file reads as empty and is created by the first write.
// POSIX rewrites keep every other byte of the file (sections, keys, comments,
// blank lines, order, encoding and line ends) and go through a temporary file
// and a rename.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"

namespace veltrax::platform {

namespace profile_text {
class Document;
}

// One key to set, for writing many keys at once.
struct ProfileEdit {
  std::u16string section;
  std::u16string key;
  std::u16string value;
};

class ProfileIni {
 public:
  enum class Reading {
    EachCall,  // every read reads the file as it is then
    // POSIX: the first read parses the file and later reads of the object
    // look into that parse, until a write through the object drops it. For
    // a caller that reads many keys at once (a job's rows); one object then
    // serves one thread. Windows reads through the system's API either way.
    Once,
  };

  // POSIX: the file is read and rewritten through env, and its 8-bit text
  // is in env's code page. Windows: the system's profile API reads and
  // writes the file itself, in the system's code page. env outlives the
  // object.
  ProfileIni(Env& env, std::u16string path, Reading reading = Reading::EachCall)
      : env_(env), path_(std::move(path)), reading_(reading) {}

  const std::u16string& Path() const { return path_; }

  // The value of key in section, or fallback when the key is absent. Values
  // are cut to 2047 UTF-16 units, as the system's 2048-unit buffer does.
  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& fallback) const;

  // Writes key=value into section, creating the file, section or key as
  // needed. False when the file could not be written (it is then unchanged).
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) const;

  // Sets every key, in order, as that many WriteString calls would. On
  // POSIX the file is rewritten once, all keys or none; true when it was.
  // On Windows each key goes through the system's API; true when all did.
  bool WriteStrings(const std::vector<ProfileEdit>& edits) const;

  // Why the last write through this object failed, in the system's words
  // ("Permission denied"); empty after a write that went through.
  const std::string& LastWriteError() const { return last_write_error_; }

 private:
  Env& env_;
  std::u16string path_;
  Reading reading_;
  mutable std::shared_ptr<const profile_text::Document> parsed_;  // POSIX, Reading::Once
  mutable std::string last_write_error_;
};

}  // namespace veltrax::platform
