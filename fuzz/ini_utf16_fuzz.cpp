// config.ini's Language key and Language.ini, both read as UTF-16LE in
// memory: the language index, the translation of interface texts, and the
// learning and saving of the Chinese setting.
//
// Checked: the language index is 0..2; a translation is empty only where
// the file holds its key without a value (never in Chinese); what
// is saved reloads to the same values; a learned text is found again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controller/interface_texts.h"
#include "controller/language.h"
#include "fuzz_support.h"
#include "platform/mem_ini_utf16.h"
#include "settings/config_ini.h"

namespace {

using namespace veltrax;

const char16_t* const kSources[] = {texts::kTitle, texts::kStop, texts::kFinished,
                                    texts::kHeadStatus, texts::kRowWaiting};
const char16_t* const kSections[] = {u"CN", u"EN", u"RUS", u"System"};

void CheckRoundTrip(const std::string& bytes) {
  platform::MemIniUtf16 ini;
  ini.LoadFromBytes(bytes);
  platform::MemIniUtf16 again;
  again.LoadFromBytes(ini.SaveToBytes());
  for (const char16_t* section : kSections) {
    for (const char16_t* key : kSources) {
      FUZZ_CHECK(ini.ReadString(section, key, u"-") == again.ReadString(section, key, u"-"));
    }
    FUZZ_CHECK(ini.ReadString(section, u"Language", u"-") ==
               again.ReadString(section, u"Language", u"-"));
  }
}

// The section each language index reads its translations from.
const char16_t* const kLanguageSections[] = {u"CN", u"EN", u"RUS"};

void CheckLanguage(const std::string& bytes) {
  platform::MemIniUtf16 file;
  file.LoadFromBytes(bytes);
  const std::u16string folder = fuzz::ScratchPath16("");
  const int32_t index = settings::ReadLanguageIndex(fuzz::FuzzEnv(), folder);
  FUZZ_CHECK(index >= 0 && index <= 2);
  Language language;
  language.Load(fuzz::FuzzEnv(), folder);
  FUZZ_CHECK(language.Index() == index);
  for (const char16_t* source : kSources) {
    const std::u16string shown = language.Translate(source);
    // Chinese learns what it lacks; English and Russian show a value as the
    // file has it, so only a key the file holds without a value (source=,
    // or the source alone on its line) shows as nothing.
    FUZZ_CHECK(!shown.empty() ||
               (index != 0 && file.ReadString(kLanguageSections[index], source, u"-").empty()));
    // Learned or not, the same text comes back, also after a reload.
    FUZZ_CHECK(language.Translate(source) == shown);
  }
  Language reloaded;
  reloaded.Load(fuzz::FuzzEnv(), folder);
  for (const char16_t* source : kSources) {
    FUZZ_CHECK(reloaded.Translate(source) == language.Translate(source));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile("config.ini", data, size);
  fuzz::WriteScratchFile("Language.ini", data, size);
  CheckRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
  CheckLanguage(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
