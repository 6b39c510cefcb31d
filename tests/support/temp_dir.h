// A fresh folder per test under the system's temporary folder, removed after.
#pragma once

#include <string>

namespace veltrax::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with the path separator, as UTF-8 and as UTF-16.
  const std::string& Path() const { return path_; }
  std::u16string Path16() const;

  // Helpers for files inside the folder (name relative to it).
  std::string File(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // empty when missing
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Little helpers for writing test data.
std::string Utf16LeBytes(const std::u16string& text, bool with_bom);

}  // namespace veltrax::testing
