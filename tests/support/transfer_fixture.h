// A host folder for dialog tests (ScaleAddress.ini, config.ini, Language.ini)
// and a job with its dialog built in it the way a transfer call builds them.
#pragma once

#include <memory>
#include <string>

#include "controller/job.h"
#include "controller/transfer_dialog.h"
#include "platform/env.h"
#include "support/temp_dir.h"

namespace veltrax::testing {

// A call's job and the dialog that draws it; the dialog goes first, as at
// the end of a call.
struct CallJob {
  explicit CallJob(platform::Env& env) : job(env) {}

  // The job's LAN rows from the list (list not null) or single number,
  // drawn as the job start draws them.
  int32_t LoadScaleList(const std::string* list, int32_t single) {
    const int32_t rows = job.LoadScaleList(list, single);
    dialog->ShowRows();
    return rows;
  }
  // The job's one WAN row, drawn.
  void SetUpWanRow() {
    job.SetUpWanRow();
    dialog->ShowRows();
  }

  Job job;
  std::unique_ptr<TransferDialog> dialog;
};

class HostFolder {
 public:
  // ScaleAddress.ini as given (8-bit text); no file when empty.
  explicit HostFolder(const std::string& scale_address_ini = "");

  // config.ini [System] Language=index, stored as UTF-16LE.
  void SetLanguage(int index) const;
  // Language.ini with these UTF-16 lines, stored as UTF-16LE with a BOM.
  void WriteLanguageIni(const std::u16string& text) const;

  // A job with its application folder set, the language loaded and the
  // address files open, and its dialog drawing through the view CreateView
  // gives. env: the job's (the system's when not given).
  std::unique_ptr<CallJob> MakeCall() const;
  std::unique_ptr<CallJob> MakeCall(platform::Env& env) const;
  // The same, drawing through view.
  std::unique_ptr<CallJob> MakeCall(platform::Env& env, std::shared_ptr<platform::View> view) const;

  // [section] key of ScaleAddress.ini, "<absent>" when missing.
  std::u16string AddressValue(const std::u16string& section, const std::u16string& key) const;

  const TempDir& Dir() const { return dir_; }
  std::u16string Path16() const { return dir_.Path16(); }

 private:
  TempDir dir_;
};

}  // namespace veltrax::testing
