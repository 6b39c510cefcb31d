// Windows hosts get the native dialog; where the system gives no window
// (a service without a desktop) the job still runs, on the headless view.
#include "platform/default_view.h"
#include "platform/headless_view.h"
#include "platform/win32/win32_view.h"

namespace veltrax::platform {

std::shared_ptr<View> CreateDefaultView() {
  if (std::shared_ptr<View> view = Win32View::Create()) return view;
  return std::make_shared<HeadlessView>();
}

}  // namespace veltrax::platform
