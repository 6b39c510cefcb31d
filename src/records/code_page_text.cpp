/*
 * Leaves the conversion to the Env when there is one, and otherwise maps unit by unit, so the
 * fallback keeps the length of the text.
 */
#include "records/code_page_text.h"

namespace veltrax::records {

std::u16string AnsiToUtf16With(platform::Env* code_page, std::string_view bytes) {
  if (code_page != nullptr) return code_page->AnsiToUtf16(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, byte 0xE9 is negative and would pass as ASCII without the unsigned
    // cast.
    out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\xFFFD');
  }
  return out;
}

std::string Utf16ToAnsiWith(platform::Env* code_page, std::u16string_view units) {
  if (code_page != nullptr) return code_page->Utf16ToAnsi(units);
  std::string out;
  out.reserve(units.size());
  for (char16_t c : units) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace veltrax::records
