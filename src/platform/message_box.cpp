// Routes message boxes to the test hook when one is set.
#include "platform/message_box.h"

#include <memory>
#include <mutex>

#include "platform/system/message_box_system.h"

namespace veltrax::platform {
namespace {

// Sends each box to the hook when one is set and to the system's box otherwise; this lock guards
// the shared hook pointer.
std::mutex hook_lock;
std::shared_ptr<MessageBoxHook> hook;

}  // namespace

void ShowMessageBox(const std::u16string& caption, const std::u16string& text) {
  std::shared_ptr<MessageBoxHook> current;
  {
    std::lock_guard<std::mutex> hold(hook_lock);
    // The copy keeps the hook alive and lets it run outside the lock, so it may itself show a box
    // or set another hook.
    current = hook;
  }
  if (current) {
    (*current)(caption, text);
  } else {
    ShowSystemMessageBox(caption, text);
  }
}

void SetMessageBoxHookForTests(MessageBoxHook next) {
  auto held = next ? std::make_shared<MessageBoxHook>(std::move(next)) : nullptr;
  std::lock_guard<std::mutex> hold(hook_lock);
  hook = std::move(held);
}

}  // namespace veltrax::platform
