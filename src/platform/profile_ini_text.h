// The profile-style INI conventions on a file's bytes: lookups and rewrites
// that keep every byte they do not change. No I/O; ProfileIni reads and
// writes the file around these.
#pragma once

#include <string>

namespace veltrax::platform::profile_text {

// The value of key in the first section named section, with blanks around
// it and one pair of matching quotes removed, cut to 2047 units. False when
// the section or key is absent.
bool FindValue(const std::string& file, const std::u16string& section, const std::u16string& key,
               std::u16string& value);

// The file's bytes with key=value set in section: an existing key's line is
// rewritten, a new key goes after the section's last non-blank line, a new
// section at the end. The file's encoding and first line end are kept.
std::string WithValue(const std::string& file, const std::u16string& section,
                      const std::u16string& key, const std::u16string& value);

}  // namespace veltrax::platform::profile_text
