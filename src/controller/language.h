// The interface language: the dialog's font and the translation of every
// Chinese interface text through Language.ini, which in the Chinese setting
// learns each text it meets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/mem_ini_utf16.h"
#include "platform/view.h"
#include "settings/config_ini.h"

namespace veltrax {

inline constexpr char16_t kLanguageFileName[] = u"Language.ini";

using settings::kLanguageChinese;
using settings::kLanguageEnglish;
using settings::kLanguageRussian;

class Language {
 public:
  // Reads config.ini's language from app_path, picks the font, and loads
  // app_path + "Language.ini" (a missing file gives no entries), replacing
  // what was loaded before; the files are read, and learnt texts saved,
  // through env, which outlives the loaded file. Dialog's thread, before
  // any worker runs.
  void Load(platform::Env& env, const std::u16string& app_path);
  // Forgets the loaded file without saving it.
  void Release();

  // The text to show for a Chinese source text. Any thread; every call is
  // serialised with the others, learning and saving included. A save that
  // fails is ignored: the text is still shown.
  std::u16string Translate(std::u16string_view source);

  int32_t Index() const;
  platform::ViewFont Font() const;

 private:
  mutable std::mutex mutex_;
  platform::Env* env_ = nullptr;  // set by Load; null: nothing is saved
  int32_t index_ = kLanguageChinese;
  std::u16string path_;
  platform::MemIniUtf16 ini_;
  platform::MemIniUtf16 fallback_;  // the chosen translations, if any
  // What each source text gave since the last Load: a worker's status is
  // translated at every report, and the files do not change in between.
  std::map<std::u16string, std::u16string, std::less<>> translated_;
};

// The font of a language index (0 Chinese, 1 English, 2 Russian).
platform::ViewFont LanguageFont(int32_t index);

// A host that links the library statically (the command-line host) may pick
// the language of later dialogs itself, leaving config.ini alone, and give
// translations (Language.ini's UTF-16LE bytes) for the texts that the
// application folder's Language.ini lacks. An index outside 0..2 restores
// config.ini's choice and drops the translations. Host's calling thread,
// between calls.
void ChooseLanguage(int32_t index, std::string fallback_translations);

}  // namespace veltrax
