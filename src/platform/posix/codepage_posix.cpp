// The system code page on POSIX: the code set of the locale the environment
// names, converted with iconv.
#include "platform/posix/codepage_posix.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace veltrax::platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The code set is read through a private locale object: the host owns the
// global locale and other threads may be using it.
std::string SystemCodeSet() {
  std::string name = "UTF-8";
  locale_t env = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (env == static_cast<locale_t>(0)) env = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (env != static_cast<locale_t>(0)) {
    const char* set = nl_langinfo_l(CODESET, env);
    if (set != nullptr && *set != '\0') name = set;
    freelocale(env);
  }
  // Hosts in the C locale still pass UTF-8, and ASCII loses nothing as UTF-8.
  if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") name = "UTF-8";
  return name;
}

struct Converters {
  iconv_t to_utf16 = kNoConverter;
  iconv_t from_utf16 = kNoConverter;
};

// iconv_t keeps shift state and is not safe to share between threads, so
// every conversion runs under this lock (a std::mutex needs no destruction,
// so it still works while the library unloads or the process ends).
std::mutex lock;

// The code page in use and its converters, opened once per code page. They
// are closed when the library is unloaded (or the process ends): a host that
// loads and unloads the library would otherwise leave a set of converters
// behind each time. No worker converts while the library unloads (each keeps
// it loaded until it ends); one still converting while the process ends
// finds the state gone and keeps ASCII only.
class CodePageState {
 public:
  CodePageState() = default;
  CodePageState(const CodePageState&) = delete;
  CodePageState& operator=(const CodePageState&) = delete;
  ~CodePageState();

  const std::string& SystemName() {
    if (!system_read_) system_name_ = SystemCodeSet(), system_read_ = true;
    return system_name_;
  }

  Converters& ConvertersFor(const std::string& name) {
    auto found = converters_.find(name);
    if (found != converters_.end()) return found->second;
    Converters opened;
    opened.to_utf16 = iconv_open("UTF-16LE", name.c_str());
    opened.from_utf16 = iconv_open(name.c_str(), "UTF-16LE");
    return converters_.emplace(name, opened).first->second;
  }

 private:
  std::string system_name_;
  bool system_read_ = false;
  std::map<std::string, Converters> converters_;
};

// Set under the lock once the state has been closed; plain, so it can be
// read after the state's destruction.
bool state_closed = false;

CodePageState::~CodePageState() {
  std::lock_guard<std::mutex> hold(lock);
  for (auto& entry : converters_) {
    if (entry.second.to_utf16 != kNoConverter) iconv_close(entry.second.to_utf16);
    if (entry.second.from_utf16 != kNoConverter) iconv_close(entry.second.from_utf16);
  }
  converters_.clear();
  state_closed = true;
}

// Null once the state is closed. Called under the lock.
CodePageState* StateLocked() {
  if (state_closed) return nullptr;
  static CodePageState state;
  return &state;
}

// The converters of the named code page; an empty name is the system's.
Converters& ConvertersLocked(const std::string& name) {
  static Converters none;
  CodePageState* state = StateLocked();
  if (state == nullptr) return none;
  return state->ConvertersFor(name.empty() ? state->SystemName() : name);
}

void Reset(iconv_t cd) { iconv(cd, nullptr, nullptr, nullptr, nullptr); }

}  // namespace

std::u16string AnsiToUtf16In(const std::string& code_page, std::string_view ansi) {
  std::u16string out;
  if (ansi.empty()) return out;
  std::lock_guard<std::mutex> hold(lock);
  iconv_t cd = ConvertersLocked(code_page).to_utf16;
  if (cd == kNoConverter) {
    // An unknown code set: keep ASCII, mark the rest.
    for (char c : ansi)
      out.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\xFFFD');
    return out;
  }
  Reset(cd);
  char* in = const_cast<char*>(ansi.data());
  size_t in_left = ansi.size();
  char buffer[1024];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof(buffer);
    const size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = r == static_cast<size_t>(-1) ? errno : 0;
    for (char* p = buffer; p + 1 < dst; p += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                          static_cast<unsigned char>(p[1]) << 8));
    }
    if (error == EILSEQ) {
      out.push_back(u'\xFFFD');
      ++in, --in_left;
      Reset(cd);
    } else if (error == EINVAL) {
      out.push_back(u'\xFFFD');  // a sequence cut off by the end of the text
      break;
    } else if (error != 0 && error != E2BIG) {
      break;
    }
  }
  return out;
}

std::string Utf16ToAnsiIn(const std::string& code_page, std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  std::string le;
  le.reserve(text.size() * 2);
  for (char16_t c : text) {
    le.push_back(static_cast<char>(c & 0xFF));
    le.push_back(static_cast<char>(c >> 8));
  }
  std::lock_guard<std::mutex> hold(lock);
  iconv_t cd = ConvertersLocked(code_page).from_utf16;
  if (cd == kNoConverter) {
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  Reset(cd);
  char* in = &le[0];
  size_t in_left = le.size();
  char buffer[1024];
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof(buffer);
    const size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    const int error = r == static_cast<size_t>(-1) ? errno : 0;
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (error == EILSEQ || error == EINVAL) {
      // A character the code page lacks: one '?' per UTF-16 unit, so a
      // surrogate pair the code page lacks gives "??", as WideCharToMultiByte
      // gives on Windows.
      out.push_back('?');
      in += 2, in_left -= 2;
      Reset(cd);
    } else if (error != 0 && error != E2BIG) {
      break;
    }
  }
  // Stateful code pages end in their initial shift state.
  char* dst = buffer;
  size_t dst_left = sizeof(buffer);
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, static_cast<size_t>(dst - buffer));
  return out;
}

bool CodePageOpens(const std::string& code_page) {
  std::lock_guard<std::mutex> hold(lock);
  const Converters& converters = ConvertersLocked(code_page);
  return converters.to_utf16 != kNoConverter && converters.from_utf16 != kNoConverter;
}

std::u16string AnsiToUtf16(std::string_view ansi) { return AnsiToUtf16In(std::string(), ansi); }

std::string Utf16ToAnsi(std::u16string_view text) { return Utf16ToAnsiIn(std::string(), text); }

std::string CodePageName() {
  std::lock_guard<std::mutex> hold(lock);
  CodePageState* state = StateLocked();
  return state != nullptr ? state->SystemName() : std::string("ASCII");
}

}  // namespace veltrax::platform
