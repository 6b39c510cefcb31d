#include "veltrax/output.h"

#include <cstdio>

namespace veltrax::tool {
namespace {

void WriteTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteOut(const std::string& text) { WriteTo(stdout, text); }
void WriteErr(const std::string& text) { WriteTo(stderr, text); }

}  // namespace veltrax::tool
