// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then keeps the input), the system's side with its code page
// fixed to GBK, and one
// scratch folder per process for the targets that go through files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace veltrax::fuzz {

// Prints what failed and aborts, so libFuzzer reports the input as a crash.
[[noreturn]] void Fail(const char* what, const char* file, int line);

// The system's side with the 8-bit code page fixed to GBK, whatever the
// locale: every target runs the library on it.
platform::Env& FuzzEnv();

// A folder of this process, ending with the separator, removed at exit.
const std::string& ScratchFolder();
std::u16string ScratchPath16(const std::string& name);
void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);
std::string ReadScratchFile(const std::string& name);

// True when the units are well-formed UTF-16: every high surrogate is
// followed by a low one and no low surrogate stands alone.
bool IsWellFormedUtf16(const std::u16string& text);

}  // namespace veltrax::fuzz

#define FUZZ_CHECK(condition)                                                \
  do {                                                                       \
    if (!(condition)) ::veltrax::fuzz::Fail(#condition, __FILE__, __LINE__); \
  } while (0)
