// The receive worker's destination file: UTF-16LE lines behind a byte-order
// mark, or the raw blocks of table 1999. Every line is flushed at once so the
// lines received before a failure stay in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

namespace veltrax {

class RecvOutput {
 public:
  explicit RecvOutput(platform::Env& env) : env_(env) {}
  RecvOutput(const RecvOutput&) = delete;
  RecvOutput& operator=(const RecvOutput&) = delete;

  // Creates the file (an existing one is replaced), named by 8-bit text in
  // the system code page; with_bom writes the UTF-16LE
  // byte-order mark. A failure when the file could not be created or the
  // mark not written.
  platform::FileResult Create(const std::string& path_ansi, bool with_bom);

  // The line's characters, little-endian, then CR LF; flushed. A failure
  // when the write or the flush failed (a full disk): what was written
  // before stays, and the worker fails its row.
  platform::FileResult WriteLine(const std::u16string& line);
  platform::FileResult WriteBytes(const uint8_t* bytes, size_t count);

 private:
  platform::Env& env_;
  std::unique_ptr<platform::File> file_;
  std::string line_bytes_;  // the line being written, reused
};

}  // namespace veltrax
