// A loadable module built from the library's own code, for the unload test:
// one function that runs a send as a host would and plays the operator who
// presses Stop while the worker waits on its scale, then closes the dialog
// with the button the stop leaves. The library's twelve functions have no
// way to press Stop, so this module stands in for the shared library.
#include <cstdio>
#include <memory>
#include <string>

#include "exports/transfer_call.h"
#include "platform/headless_view.h"
#include "support/fast_ticks.h"
#include "veltrax.h"

namespace {

const std::u16string kSending = u"下发中";
const std::u16string kFinished = u"完成";

// Presses Stop once the worker reports that it is sending (it then waits on
// a scale that never answers), and the close button once the job has ended.
class OperatorView : public veltrax::platform::HeadlessView {
 public:
  void PostCell(int column, int row, std::u16string text) override {
    const bool sending = text.compare(0, kSending.size(), kSending) == 0;
    HeadlessView::PostCell(column, row, std::move(text));
    if (sending && !stop_pressed_) {
      stop_pressed_ = true;
      PressButton();
    }
  }
  void SetButtonCaption(const std::u16string& text) override {
    HeadlessView::SetButtonCaption(text);
    if (text == kFinished) PressButton();
  }

 private:
  void PressButton() {
    PostAction([this] {
      if (Events() != nullptr) Events()->OnButtonClick();
    });
  }
  bool stop_pressed_ = false;  // worker's thread only
};

bool WriteText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

// folder ends with '/'; port: the scale on 127.0.0.1. Returns the call's
// result (99 after the stop), or -100 when the folder cannot be set up.
extern "C" __attribute__((visibility("default"))) int UnloadTestStoppedSend(const char* folder,
                                                                            int port) {
  const std::string ini = "[1]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(port) + "\r\n";
  if (!WriteText(std::string(folder) + "ScaleAddress.ini", ini)) return -100;
  veltrax::platform::SetViewFactory([] { return std::make_shared<OperatorView>(); });
  // Ten times the real pace, so the worker's reply time-outs (and with them
  // the worker, once the scale lets go) end within seconds. Kept for the
  // worker that outlives the call; it goes when the module does, which
  // waits for that worker.
  static veltrax::testing::FastTicksEnv env(10);
  SetApplicationPath(folder);
  // Table 1238 sends the clock: one frame, no data file.
  const int result = veltrax::SendCall(env, "1", 1238, "", 0, 0, false);
  veltrax::platform::SetViewFactory(nullptr);
  return result;
}
