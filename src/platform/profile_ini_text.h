// The profile-style INI conventions on a file's bytes: lookups and rewrites
// that keep every byte they do not change. No I/O; ProfileIni reads and
// writes the file around these. 8-bit files are text in the code page of
// the Env handed in, which outlives what is built on it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/env.h"
#include "platform/profile_ini.h"

namespace veltrax::platform::profile_text {

struct Line;

// A file's bytes split into lines once, with its sections indexed by name,
// so each lookup costs the length of its section, not of the file.
class Document {
 public:
  Document(Env& code_page, std::string file);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // As FindValue below.
  bool Find(const std::u16string& section, const std::u16string& key, std::u16string& value) const;

 private:
  Env& code_page_;
  std::string file_;
  std::vector<Line> lines_;
  // Upper-cased section name -> its first header line and the line that
  // ends the section.
  std::unordered_map<std::u16string, std::pair<size_t, size_t>> sections_;
};

// The value of key in the first section named section, with blanks around
// it and one pair of matching quotes removed, cut to 2047 units. False when
// the section or key is absent.
bool FindValue(Env& code_page, const std::string& file, const std::u16string& section,
               const std::u16string& key, std::u16string& value);

// The file's bytes with key=value set in section: an existing key's line is
// rewritten, a new key goes after the section's last non-blank line, a new
// section at the end. The file's encoding and first line end are kept.
std::string WithValue(Env& code_page, const std::string& file, const std::u16string& section,
                      const std::u16string& key, const std::u16string& value);

// The file's bytes with every edit applied in order, the same bytes as
// WithValue applied edit by edit, in one pass over the file.
std::string WithValues(Env& code_page, const std::string& file,
                       const std::vector<ProfileEdit>& edits);

}  // namespace veltrax::platform::profile_text
