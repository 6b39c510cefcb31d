// Reading a host data file: the mode from its first two bytes, lines up to a
// line feed of any length, and the comma split shared by both modes.
#include "records/host_data_file.h"

#include <type_traits>
#include <utility>

#include "platform/codepage.h"
#include "platform/files.h"

namespace veltrax::records {
namespace {

constexpr unsigned char kBomFirst = 0xFF;
constexpr unsigned char kBomSecond = 0xFE;
constexpr char16_t kLineFeedUnit = u'\n';
constexpr int kLineFeedByte = '\n';
constexpr char16_t kCommaUnit = u',';

// Code 32 and below counts as blank, zero and control characters included.
template <typename Char>
bool IsBlank(Char c) {
  return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(c)) <= 32;
}

template <typename Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The span of field n (from 1), or of everything behind the n-th comma when
// rest is set. Returns false when the line has too few commas.
template <typename Char>
bool FindField(std::basic_string_view<Char> line, int n, bool rest,
               std::basic_string_view<Char>& out) {
  const Char comma = static_cast<Char>(kCommaUnit);
  const int commas_before = rest ? n : n - 1;
  if (commas_before < 0) return false;
  size_t begin = 0;
  for (int i = 0; i < commas_before; ++i) {
    size_t at = line.find(comma, begin);
    if (at == std::basic_string_view<Char>::npos) return false;
    begin = at + 1;
  }
  if (rest) {
    out = line.substr(begin);
    return true;
  }
  size_t end = line.find(comma, begin);
  out = line.substr(begin, end == std::basic_string_view<Char>::npos ? end : end - begin);
  return true;
}

}  // namespace

std::string_view TrimField(std::string_view text) { return Trim(text); }
std::u16string_view TrimField(std::u16string_view text) { return Trim(text); }

HostField HostField::Trimmed() const {
  HostField f = *this;
  f.Bytes = Trim(Bytes);
  f.Units = Trim(Units);
  return f;
}

std::string HostField::ToAnsi() const {
  return Mode == TextMode::Ansi ? std::string(Bytes) : platform::Utf16ToAnsi(Units);
}

std::u16string HostField::ToUtf16() const {
  return Mode == TextMode::Utf16 ? std::u16string(Units) : platform::AnsiToUtf16(Bytes);
}

HostLine HostLine::FromAnsi(std::string bytes) {
  HostLine line;
  line.Mode = TextMode::Ansi;
  line.Bytes = std::move(bytes);
  return line;
}

HostLine HostLine::FromUtf16(std::u16string units) {
  HostLine line;
  line.Mode = TextMode::Utf16;
  line.Units = std::move(units);
  return line;
}

int HostLine::FieldCount() const {
  size_t commas = 0;
  if (Mode == TextMode::Ansi) {
    for (char c : Bytes) commas += c == ',';
  } else {
    for (char16_t c : Units) commas += c == kCommaUnit;
  }
  return static_cast<int>(commas) + 1;
}

HostField HostLine::Field(int n) const {
  HostField f;
  f.Mode = Mode;
  if (Mode == TextMode::Ansi) {
    f.Present = FindField<char>(Bytes, n, false, f.Bytes);
  } else {
    f.Present = FindField<char16_t>(Units, n, false, f.Units);
  }
  return f;
}

HostField HostLine::RestAfterComma(int n) const {
  HostField f;
  f.Mode = Mode;
  if (n < 1) return f;
  if (Mode == TextMode::Ansi) {
    f.Present = FindField<char>(Bytes, n, true, f.Bytes);
  } else {
    f.Present = FindField<char16_t>(Units, n, true, f.Units);
  }
  return f;
}

HostDataFile::~HostDataFile() { Close(); }

bool HostDataFile::Open(const std::u16string& path) {
  Close();
  file_ = platform::OpenFile(path, "rb");
  if (file_ == nullptr) return false;
  at_end_ = false;
  int first = std::fgetc(file_);
  int second = first == EOF ? EOF : std::fgetc(file_);
  if (first == kBomFirst && second == kBomSecond) {
    mode_ = TextMode::Utf16;
    return true;
  }
  // Any other start is 8-bit text from the first byte on.
  mode_ = TextMode::Ansi;
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    Close();
    return false;
  }
  return true;
}

void HostDataFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  at_end_ = true;
}

bool HostDataFile::ReadLine(HostLine& line) {
  line.Mode = mode_;
  line.Bytes.clear();
  line.Units.clear();
  if (file_ == nullptr || at_end_) return false;
  if (mode_ == TextMode::Ansi) {
    for (;;) {
      int c = std::fgetc(file_);
      if (c == EOF) {
        at_end_ = true;
        break;
      }
      line.Bytes.push_back(static_cast<char>(c));
      if (c == kLineFeedByte) break;
    }
    return !line.Bytes.empty();
  }
  for (;;) {
    int low = std::fgetc(file_);
    int high = low == EOF ? EOF : std::fgetc(file_);
    // A lone last byte is no unit; the file ends there.
    if (high == EOF) {
      at_end_ = true;
      break;
    }
    char16_t unit = static_cast<char16_t>(low | (high << 8));
    line.Units.push_back(unit);
    if (unit == kLineFeedUnit) break;
  }
  return !line.Units.empty();
}

}  // namespace veltrax::records
