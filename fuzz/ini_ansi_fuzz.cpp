// ScaleAddress.ini and config.ini as the profile reader sees them (8-bit in
// the code page, or UTF-16LE behind a byte-order mark): every key the
// library reads, and the rewrites it makes.
//
// Checked: ports come out in 1..65536; the scale list names scales 1..255;
// a rewrite of a result, a job log key or the fixed list reads back as
// written and leaves every other key the library reads as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controller/normalize_ip.h"
#include "controller/scale_list_tokens.h"
#include "fuzz_support.h"
#include "platform/profile_ini_text.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"

namespace {

using namespace veltrax;
using Key = std::pair<std::u16string, std::u16string>;

// What the library reads: [System], [Scale], [FixScaleList] and the
// sections of a few scale numbers in their three spellings.
std::vector<Key> ReadKeys() {
  std::vector<Key> keys = {
      {u"System", u"PluName2Flag"},
      {u"System", u"ThirdSoftSellByDateMode"},
      {u"Scale", u"LANMode"},
      {u"Scale", u"ScaleID"},
      {u"Scale", u"Pwd"},
      {u"Scale", u"RelayHost"},
      {u"FixScaleList", u"ForceSendToFixScaleList"},
      {u"FixScaleList", u"ScaleNoList"},
  };
  for (const char16_t* section : {u"1", u"01", u"001", u"7", u"255"}) {
    keys.push_back({section, u"IP"});
    keys.push_back({section, u"PORT"});
    keys.push_back({section, u"RESULT"});
  }
  return keys;
}

// What the library writes, with values of the kinds it writes.
const Key kWrites[] = {
    {u"1", u"RESULT"},
    {u"TransLog", u"ScaleNoList"},
    {u"TransLog", u"DataFileName"},
    {u"FixScaleList", u"ScaleNoList"},
};

std::u16string Lookup(const std::string& file, const Key& key, bool& found) {
  std::u16string value;
  found = platform::profile_text::FindValue(fuzz::FuzzEnv(), file, key.first, key.second, value);
  return value;
}

void CheckRewrites(const std::string& file) {
  const std::vector<Key> keys = ReadKeys();
  for (const Key& write : kWrites) {
    const std::u16string value = u"1,2,3 秤";
    const std::string rewritten =
        platform::profile_text::WithValue(fuzz::FuzzEnv(), file, write.first, write.second, value);
    bool found = false;
    FUZZ_CHECK(Lookup(rewritten, write, found) == value && found);
    for (const Key& key : keys) {
      if (key == write) continue;
      bool before = false;
      bool after = false;
      const std::u16string old_value = Lookup(file, key, before);
      FUZZ_CHECK(Lookup(rewritten, key, after) == old_value && before == after);
    }
  }
}

void CheckAddressBook() {
  const std::u16string folder = fuzz::ScratchPath16("");
  settings::AddressBook book(fuzz::FuzzEnv(), folder + u"ScaleAddress.ini",
                             folder + u"ScaleAddress_new.ini");
  (void)book.ReadPluName2Flag();
  (void)book.LoadScaleSettings();
  for (int n : {1, 7, 255}) {
    const std::string ip = book.ReadScaleIp(n);
    const std::string normal = NormalizeIp(ip);
    FUZZ_CHECK(normal.empty() || NormalizeIp(normal) == normal);
    const int32_t port = book.ReadScalePort(n);
    FUZZ_CHECK(port >= 1 && port <= 65536);
  }
  const settings::FixScaleList fixed = book.ReadFixScaleList();
  for (int scale_no : ParseScaleNoList(fixed.scale_no_list)) {
    FUZZ_CHECK(scale_no >= 1 && scale_no <= 255);
  }
  (void)settings::ReadSellByDateMode(fuzz::FuzzEnv(), folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  // The same bytes serve as the address book, its second file and config.ini.
  fuzz::WriteScratchFile("ScaleAddress.ini", data, size);
  fuzz::WriteScratchFile("ScaleAddress_new.ini", data, size);
  fuzz::WriteScratchFile("config.ini", data, size);
  CheckAddressBook();
  CheckRewrites(file);
  return 0;
}
