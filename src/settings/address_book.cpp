#include "settings/address_book.h"

#include <string_view>

#include "platform/blank_trim.h"
#include "platform/utf.h"
#include "settings/ini_values.h"

#ifndef VELTRAX_DEFAULT_RELAY_HOST
#define VELTRAX_DEFAULT_RELAY_HOST "relay.invalid"
#endif

namespace veltrax::settings {
namespace {

// A built-in name that does not fit would make every WAN job without
// RelayHost fail before any lookup.
static_assert(sizeof(VELTRAX_DEFAULT_RELAY_HOST) - 1 <= kMaxRelayHostLength,
              "the built-in relay host name (VELTRAX_RELAY_HOST) is longer than 19 characters");
static_assert(sizeof(VELTRAX_DEFAULT_RELAY_HOST) > 1, "the built-in relay host name is empty");

// An IP text longer than this does not fit the row's 16-byte field, so the
// lookup goes on to the next section.
constexpr size_t kMaxIpChars = 15;
constexpr int32_t kFirstPort = 1;
constexpr int32_t kLastPort = 65536;
constexpr int32_t kDefaultPort = 3001;

// The sections of scale n: "7", "07", "007".
std::u16string ScaleSection(int n, int leading_zeros) {
  return std::u16string(static_cast<size_t>(leading_zeros), u'0') + platform::DecimalUtf16(n);
}

constexpr int kScaleSectionForms = 3;

std::string ReadAnsi(platform::Env& env, const platform::ProfileIni& ini,
                     const std::u16string& section, const std::u16string& key) {
  return env.Utf16ToAnsi(ini.ReadString(section, key, u""));
}

// Bytes 0..32 at both ends are dropped before a caller's text goes to the log.
// A line break inside it becomes a blank: written as it is, it would end the
// key's line and let the caller's text add sections and keys to the file.
std::string LogText(std::string_view text) {
  std::string kept(platform::TrimBlankBytes(text));
  for (char& c : kept) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return kept;
}

bool ReadBool(const platform::ProfileIni& ini, const std::u16string& section,
              const std::u16string& key, bool fallback) {
  return ParseBool(ini.ReadString(section, key, u"")).value_or(fallback);
}

std::u16string BoolText(bool value) { return value ? u"1" : u"0"; }

}  // namespace

AddressBook::AddressBook(platform::Env& env, std::u16string main_path, std::u16string new_path)
    : env_(env),
      main_(env, std::move(main_path), platform::ProfileIni::Reading::Once),
      second_(env, new_path, platform::ProfileIni::Reading::Once),
      has_second_(!new_path.empty()) {}

bool AddressBook::ReadPluName2Flag() const {
  return ReadBool(main_, u"System", u"PluName2Flag", true);
}

ScaleSettings AddressBook::LoadScaleSettings() const {
  ScaleSettings s;
  s.lan_mode = ReadBool(main_, u"Scale", u"LANMode", true);
  s.scale_password = ReadAnsi(env_, main_, u"Scale", u"Pwd");
  s.scale_id = ParseScaleId(main_.ReadString(u"Scale", u"ScaleID", u""));
  // The key overrides the built-in name whenever it is there, even empty.
  s.relay_host = env_.Utf16ToAnsi(
      main_.ReadString(u"Scale", u"RelayHost", env_.AnsiToUtf16(VELTRAX_DEFAULT_RELAY_HOST)));
  return s;
}

std::string AddressBook::ReadScaleIp(int n) const {
  std::string ip;
  const auto usable = [&ip] { return !ip.empty() && ip.size() <= kMaxIpChars; };
  for (int z = 0; z < kScaleSectionForms && !usable(); ++z) {
    ip = ReadAnsi(env_, main_, ScaleSection(n, z), u"IP");
  }
  // The second book is asked only when the first has nothing at all; an
  // unusable address there is still the scale's address.
  if (ip.empty() && has_second_) {
    for (int z = 0; z < kScaleSectionForms && !usable(); ++z) {
      ip = ReadAnsi(env_, second_, ScaleSection(n, z), u"IP");
    }
  }
  return ip;
}

std::vector<WrittenIp> AddressBook::WrittenScaleIps(int n) const {
  std::vector<WrittenIp> found;
  for (const bool second : {false, true}) {
    if (second && !has_second_) continue;
    for (int z = 0; z < kScaleSectionForms; ++z) {
      const std::u16string section = ScaleSection(n, z);
      std::string value = ReadAnsi(env_, second ? second_ : main_, section, u"IP");
      if (!value.empty()) {
        found.push_back(WrittenIp{second, env_.Utf16ToAnsi(section), std::move(value)});
      }
    }
  }
  return found;
}

int32_t AddressBook::ReadScalePort(int n) const {
  const platform::ProfileIni* books[] = {&main_, has_second_ ? &second_ : nullptr};
  for (const platform::ProfileIni* book : books) {
    if (book == nullptr) continue;
    for (int z = 0; z < kScaleSectionForms; ++z) {
      const int32_t port =
          ParseInt32(book->ReadString(ScaleSection(n, z), u"PORT", u"")).value_or(0);
      if (port >= kFirstPort && port <= kLastPort) return port;
    }
  }
  return kDefaultPort;
}

std::u16string AddressBook::ReadJobLogFile() const {
  return env_.AnsiToUtf16(ReadAnsi(env_, main_, u"Log", u"File"));
}

bool AddressBook::ReadJobLogTrace() const { return ReadBool(main_, u"Log", u"Trace", false); }

FixScaleList AddressBook::ReadFixScaleList() const {
  FixScaleList list;
  list.force = ReadBool(main_, u"FixScaleList", u"ForceSendToFixScaleList", false);
  list.scale_no_list = ReadAnsi(env_, main_, u"FixScaleList", u"ScaleNoList");
  return list;
}

// Each group of keys goes in one rewrite. A failed write does not stop the
// job; the caller only learns of it.
bool AddressBook::WriteFixScaleList(const FixScaleList& list) const {
  return main_.WriteStrings({
      {u"FixScaleList", u"ForceSendToFixScaleList", BoolText(list.force)},
      {u"FixScaleList", u"ScaleNoList", env_.AnsiToUtf16(list.scale_no_list)},
  });
}

bool AddressBook::WriteTransLog(const TransLogEntry& entry) const {
  const std::u16string section = u"TransLog";
  return main_.WriteStrings({
      {section, u"LANMode", entry.lan_mode ? u"LAN" : u"WAN"},
      {section, u"ScaleNoList", env_.AnsiToUtf16(LogText(entry.scale_no_list))},
      {section, u"DataType", platform::DecimalUtf16(entry.data_type)},
      {section, u"DataFileName", env_.AnsiToUtf16(LogText(entry.data_file_name))},
      {section, u"DataFormat", platform::DecimalUtf16(entry.data_format)},
  });
}

bool AddressBook::WriteResult(int32_t scale_no, int32_t row_state) const {
  return WriteResults({ScaleResult{scale_no, row_state}});
}

bool AddressBook::WriteResults(const std::vector<ScaleResult>& results) const {
  std::vector<platform::ProfileEdit> edits;
  edits.reserve(results.size());
  for (const ScaleResult& r : results) {
    edits.push_back(platform::ProfileEdit{platform::DecimalUtf16(r.scale_no), u"RESULT",
                                          platform::DecimalUtf16(r.row_state)});
  }
  return main_.WriteStrings(edits);
}

}  // namespace veltrax::settings
