// Host files and scratch folders the benchmarks share.
#pragma once

#include <string>

namespace veltrax::bench {

// A fresh folder under the system's temporary folder, removed at exit.
std::string ScratchFolder();

std::u16string Widen(const std::string& ascii);

// `lines` item lines of the standard layout (41 fields, dates in the
// future so the clock does not enter the output); every tenth name holds
// two GBK characters. utf16: UTF-16LE behind FF FE, else GBK bytes.
std::string ItemFile(int lines, bool utf16);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace veltrax::bench
