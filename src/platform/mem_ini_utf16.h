// An INI file held in memory and stored as UTF-16LE, used for config.ini's
// Language key and for Language.ini. The same code on every platform.
//
// Loading decodes the file as UTF-16LE whatever it holds (a leading byte-order
// mark is skipped), so an 8-bit file yields no usable keys. Lines break at CR,
// LF or CRLF; blanks around each line, name and value are dropped; lines that
// start with ';' and lines outside any section are ignored. Names match
// without regard to letter case. Saving writes every section as "[name]", its
// keys as "key=value" and a blank line, CRLF line ends, with a byte-order mark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"

namespace veltrax::platform {

class MemIniUtf16 {
 public:
  // Replaces the contents with the file's (read through env); a missing
  // file gives no sections.
  void LoadFromFile(Env& env, const std::u16string& path);
  // Replaces the contents by decoding these bytes.
  void LoadFromBytes(const std::string& bytes);

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& fallback) const;
  void WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value);

  std::string SaveToBytes() const;
  // Replaces the file through env; false when it could not be written.
  bool SaveToFile(Env& env, const std::u16string& path) const;

 private:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> keys;
  };
  std::vector<Section> sections_;
};

}  // namespace veltrax::platform
