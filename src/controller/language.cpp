/*
 * Translates interface texts through an ini file whose keys are the source texts themselves.
 * ChooseLanguage records a choice shared by the whole process, which Load reads once, so a later
 * choice shows only after another Load. Translate then asks the cache of earlier answers, the ini
 * file and, outside Chinese, the fallback translations. The loaded state is guarded by mutex_.
 */
#include "controller/language.h"

#include <utility>

#include "settings/config_ini.h"

namespace veltrax {
namespace {

const char16_t* SectionOf(int32_t index) {
  switch (index) {
    case kLanguageEnglish:
      return u"EN";
    case kLanguageRussian:
      return u"RUS";
    default:
      return u"CN";
  }
}

// Blanks and control characters, the bytes a hand-edited entry gathers at
// its ends.
bool IsTrimmed(char16_t c) { return c <= u' '; }

std::u16string Trim(const std::u16string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

struct LanguageChoice {
  int32_t index = -1;  // -1: config.ini decides
  std::string translations;
};

LanguageChoice& Choice() {
  static LanguageChoice choice;
  return choice;
}

}  // namespace

void ChooseLanguage(int32_t index, std::string fallback_translations) {
  // The range test relies on Chinese being the lowest index and Russian the highest. Any other
  // index drops the translations too and leaves the decision to config.ini.
  const bool known = index >= kLanguageChinese && index <= kLanguageRussian;
  Choice().index = known ? index : -1;
  Choice().translations = known ? std::move(fallback_translations) : std::string();
}

platform::ViewFont LanguageFont(int32_t index) {
  switch (index) {
    case kLanguageEnglish:
      return {u"Arial", 1};  // DEFAULT_CHARSET
    case kLanguageRussian:
      return {u"Segoe UI", 204};  // RUSSIAN_CHARSET
    default:
      return {u"宋体", 134};  // GB2312_CHARSET
  }
}

void Language::Load(platform::Env& env, const std::u16string& app_path) {
  const LanguageChoice& choice = Choice();
  const int32_t index =
      choice.index >= 0 ? choice.index : settings::ReadLanguageIndex(env, app_path);
  std::lock_guard<std::mutex> lock(mutex_);
  env_ = &env;
  index_ = index;
  path_ = app_path + kLanguageFileName;
  ini_.LoadFromFile(env, path_);
  // Cached answers belong to the language and file loaded before, and so does the old fallback,
  // which is reset even when no new one follows.
  translated_.clear();
  fallback_ = platform::MemIniUtf16();
  if (!choice.translations.empty()) fallback_.LoadFromBytes(choice.translations);
}

// Clearing path_ and env_ keeps a later Translate from saving through a released Env. index_
// stays, so Index and Font still answer.
void Language::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  ini_ = platform::MemIniUtf16();
  fallback_ = platform::MemIniUtf16();
  translated_.clear();
  path_.clear();
  env_ = nullptr;
}

std::u16string Language::Translate(std::u16string_view source_view) {
  if (source_view.empty()) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  const auto known = translated_.find(source_view);
  if (known != translated_.end()) return known->second;
  const std::u16string source(source_view);
  const std::u16string section = SectionOf(index_);
  // The file wins over the fallback, and the source text stands in when neither has the key. That
  // result is cached as well, so a missing text is looked up once per Load.
  if (index_ != kLanguageChinese) {
    std::u16string text =
        ini_.ReadString(section, source, fallback_.ReadString(section, source, source));
    translated_.emplace(source, text);
    return text;
  }

  // An entry of blanks alone trims to empty and is treated as missing.
  std::u16string text = Trim(ini_.ReadString(section, source, u""));
  if (!text.empty()) {
    translated_.emplace(source, text);
    return text;
  }
  // The Chinese setting builds the list of texts to translate by itself
  // (the next call reads what was learnt, and keeps that).
  ini_.WriteString(section, source, source);
  if (!path_.empty() && env_ != nullptr) (void)ini_.SaveToFile(*env_, path_);
  return source;
}

// Takes mutex_, which is not recursive, so code already holding it must read index_ directly.
int32_t Language::Index() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index_;
}

platform::ViewFont Language::Font() const { return LanguageFont(Index()); }

}  // namespace veltrax
