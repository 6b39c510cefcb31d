// Reading a host data file: the mode from its first two bytes, lines up to a
// line feed of any length, and the comma split shared by both modes.
#include "records/host_data_file.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "records/code_page_text.h"

namespace veltrax::records {
namespace {

constexpr unsigned char kBomFirst = 0xFF;
constexpr unsigned char kBomSecond = 0xFE;
constexpr char16_t kLineFeedUnit = u'\n';
constexpr int kLineFeedByte = '\n';
constexpr char16_t kCommaUnit = u',';
// Big enough that a host file is read in a few dozen calls per megabyte.
constexpr size_t kReadBlockSize = 64 * 1024;

// Characters every system code page maps to the same code as ASCII does.
// The backslash and the tilde are left out (a Japanese code page maps them
// to the yen sign and the overline), and so are the control codes.
bool IsPlainAscii(uint32_t c) { return c >= 0x20 && c < 0x7F && c != 0x5C && c != 0x7E; }

template <typename Char>
bool AllPlainAscii(std::basic_string_view<Char> text) {
  for (Char c : text) {
    if (!IsPlainAscii(static_cast<std::make_unsigned_t<Char>>(c))) return false;
  }
  return true;
}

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
  f.bytes = Trim(bytes);
  f.units = Trim(units);
  return f;
}

// Plain ASCII text converts the same in every code page, so it skips the
// code page converter, which dominates a conversion of ASCII lines.
std::string HostField::ToAnsi() const {
  if (mode == TextMode::Ansi) return std::string(bytes);
  if (AllPlainAscii(units)) return std::string(units.begin(), units.end());
  return Utf16ToAnsiWith(code_page, units);
}

std::u16string HostField::ToUtf16() const {
  if (mode == TextMode::Utf16) return std::u16string(units);
  if (AllPlainAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
  return AnsiToUtf16With(code_page, bytes);
}

HostLine HostLine::FromAnsi(std::string bytes, platform::Env* code_page) {
  HostLine line;
  line.mode = TextMode::Ansi;
  line.bytes = std::move(bytes);
  line.code_page = code_page;
  return line;
}

HostLine HostLine::FromUtf16(std::u16string units, platform::Env* code_page) {
  HostLine line;
  line.mode = TextMode::Utf16;
  line.units = std::move(units);
  line.code_page = code_page;
  return line;
}

int HostLine::FieldCount() const {
  size_t commas = 0;
  if (mode == TextMode::Ansi) {
    for (char c : bytes) commas += c == ',';
  } else {
    for (char16_t c : units) commas += c == kCommaUnit;
  }
  return static_cast<int>(commas) + 1;
}

HostField HostLine::Field(int n) const {
  HostField f;
  f.mode = mode;
  f.number = n;
  f.code_page = code_page;
  f.notes = notes;
  if (mode == TextMode::Ansi) {
    f.present = FindField<char>(bytes, n, false, f.bytes);
  } else {
    f.present = FindField<char16_t>(units, n, false, f.units);
  }
  return f;
}

HostField HostLine::RestAfterComma(int n) const {
  HostField f;
  f.mode = mode;
  f.number = n + 1;
  f.code_page = code_page;
  f.notes = notes;
  if (n < 1) return f;
  if (mode == TextMode::Ansi) {
    f.present = FindField<char>(bytes, n, true, f.bytes);
  } else {
    f.present = FindField<char16_t>(units, n, true, f.units);
  }
  return f;
}

HostFields::HostFields(const HostLine& line) : line_(line) {
  commas_.reserve(64);
  if (line.mode == TextMode::Ansi) {
    // Fields are short: a plain loop beats a library search per comma.
    const std::string& bytes = line.bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == ',') commas_.push_back(static_cast<uint32_t>(i));
    }
  } else {
    const std::u16string& units = line.units;
    for (size_t i = 0; i < units.size(); ++i) {
      if (units[i] == kCommaUnit) commas_.push_back(static_cast<uint32_t>(i));
    }
  }
}

HostField HostFields::Span(size_t begin, size_t end) const {
  HostField f;
  f.mode = line_.mode;
  f.present = true;
  f.code_page = line_.code_page;
  f.notes = line_.notes;
  if (line_.mode == TextMode::Ansi) {
    f.bytes = std::string_view(line_.bytes).substr(begin, end - begin);
  } else {
    f.units = std::u16string_view(line_.units).substr(begin, end - begin);
  }
  return f;
}

HostField HostFields::Field(int n) const {
  if (n < 1 || n > Count()) {
    HostField absent;
    absent.mode = line_.mode;
    absent.code_page = line_.code_page;
    absent.notes = line_.notes;
    return absent;
  }
  const size_t index = static_cast<size_t>(n) - 1;
  const size_t begin = index == 0 ? 0 : commas_[index - 1] + 1;
  const size_t end = index < commas_.size() ? commas_[index] : line_.Size();
  HostField f = Span(begin, end);
  f.number = n;
  return f;
}

HostField HostFields::RestAfterComma(int n) const {
  if (n < 1 || static_cast<size_t>(n) > commas_.size()) {
    HostField absent;
    absent.mode = line_.mode;
    absent.code_page = line_.code_page;
    absent.notes = line_.notes;
    return absent;
  }
  HostField f = Span(commas_[static_cast<size_t>(n) - 1] + 1, line_.Size());
  f.number = n + 1;
  return f;
}

HostDataFile::~HostDataFile() { Close(); }

platform::FileResult HostDataFile::Open(const std::u16string& path) {
  Close();
  platform::OpenedFile opened = env_.OpenFile(path, platform::FileMode::Read);
  file_ = std::move(opened.file);
  if (file_ == nullptr) return platform::FileResult::Failed(opened.error);
  at_end_ = false;
  file_drained_ = false;
  buffer_.resize(kReadBlockSize);
  pos_ = end_ = 0;
  Fill(2);
  if (end_ >= 2 && static_cast<unsigned char>(buffer_[0]) == kBomFirst &&
      static_cast<unsigned char>(buffer_[1]) == kBomSecond) {
    mode_ = TextMode::Utf16;
    pos_ = 2;
    return platform::FileResult::Done();
  }
  // Any other start is 8-bit text from the first byte on.
  mode_ = TextMode::Ansi;
  return platform::FileResult::Done();
}

void HostDataFile::Close() {
  file_.reset();
  at_end_ = true;
  pos_ = end_ = 0;
}

bool HostDataFile::Fill(size_t want) {
  while (end_ - pos_ < want) {
    if (file_drained_) return false;
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    size_t got = 0;
    // A read error ends the file as its end does.
    if (!file_->Read(buffer_.data() + end_, buffer_.size() - end_, got) || got == 0) {
      file_drained_ = true;
    }
    end_ += got;
  }
  return true;
}

bool HostDataFile::ReadLine(HostLine& line) {
  line.mode = mode_;
  line.code_page = &env_;
  line.bytes.clear();
  line.units.clear();
  if (file_ == nullptr || at_end_) return false;
  if (mode_ == TextMode::Ansi) {
    for (;;) {
      if (!Fill(1)) {
        at_end_ = true;
        break;
      }
      const char* begin = buffer_.data() + pos_;
      const size_t available = end_ - pos_;
      const void* feed = std::memchr(begin, kLineFeedByte, available);
      const size_t take = feed == nullptr
                              ? available
                              : static_cast<size_t>(static_cast<const char*>(feed) - begin) + 1;
      line.bytes.append(begin, take);
      pos_ += take;
      if (feed != nullptr) break;
    }
    return !line.bytes.empty();
  }
  for (;;) {
    // A lone last byte is no unit; the file ends there.
    if (!Fill(2)) {
      at_end_ = true;
      break;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
    bool ended = false;
    while (end_ - pos_ >= 2) {
      const char16_t unit = static_cast<char16_t>(bytes[pos_] | (bytes[pos_ + 1] << 8));
      pos_ += 2;
      line.units.push_back(unit);
      if (unit == kLineFeedUnit) {
        ended = true;
        break;
      }
    }
    if (ended) break;
  }
  return !line.units.empty();
}

}  // namespace veltrax::records
