// A host folder for dialog tests (ScaleAddress.ini, config.ini, Language.ini)
// and a dialog built in it the way a transfer call builds one.
#pragma once

#include <memory>
#include <string>

#include "controller/transfer_dialog.h"
#include "support/temp_dir.h"

namespace veltrax::testing {

class HostFolder {
 public:
  // ScaleAddress.ini as given (8-bit text); no file when empty.
  explicit HostFolder(const std::string& scale_address_ini = "");

  // config.ini [System] Language=index, stored as UTF-16LE.
  void SetLanguage(int index) const;
  // Language.ini with these UTF-16 lines, stored as UTF-16LE with a BOM.
  void WriteLanguageIni(const std::u16string& text) const;

  // A dialog with ApplicationPath set, the language loaded and the address
  // files open, drawing through the view CreateView gives, on env (which
  // outlives the dialog).
  std::unique_ptr<TransferDialog> MakeDialog() const;
  std::unique_ptr<TransferDialog> MakeDialog(platform::Env& env) const;

  // [section] key of ScaleAddress.ini, "<absent>" when missing.
  std::u16string AddressValue(const std::u16string& section, const std::u16string& key) const;

  const TempDir& Dir() const { return dir_; }
  std::u16string Path16() const { return dir_.Path16(); }

 private:
  TempDir dir_;
};

}  // namespace veltrax::testing
