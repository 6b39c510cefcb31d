#include "exports/transfer_call.h"

#include "exports/library_state.h"
#include "platform/files.h"
#include "platform/view.h"

namespace veltrax {

namespace {
constexpr int32_t kJobFailed = -1;
}

std::recursive_mutex& LibraryCallLock() {
  static std::recursive_mutex lock;
  return lock;
}

int32_t RunTransferCall(bool reads_sell_by_date,
                        const std::function<int32_t(TFrmTransfer&)>& start) {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  LibraryState& lib = Library();
  ResolveApplicationPath();
  std::u16string main_path = lib.ApplicationPath + u"ScaleAddress.ini";
  std::u16string new_path = lib.ApplicationPath + u"ScaleAddress_new.ini";
  // The second address book is used only when it exists as the call starts.
  if (!platform::FileExists(new_path)) new_path.clear();

  TFrmTransfer dialog(platform::CreateView());
  dialog.ShowDialog = lib.ShowDialog;
  dialog.ApplicationPath = lib.ApplicationPath;
  dialog.LoadLanguage();
  dialog.OpenAddressFiles(main_path, new_path);
  if (reads_sell_by_date) dialog.ReadSellByDateMode();

  int32_t started = start(dialog);
  if (started < 0) return started;
  platform::ModalResult closed = dialog.ShowModal();
  return closed == platform::ModalResult::Ok ? dialog.FinalResult : kJobFailed;
}

void RunEmptyDialog() {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  TFrmTransfer dialog(platform::CreateView());
  // Always visible, whatever ShowDialog says; an empty folder stays empty, so
  // config.ini and Language.ini are then looked for in the current folder.
  dialog.ApplicationPath = Library().ApplicationPath;
  dialog.LoadLanguage();
  dialog.ShowModal();
}

}  // namespace veltrax
