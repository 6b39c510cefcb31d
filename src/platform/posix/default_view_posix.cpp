// Linux hosts get the headless view: the calls behave the same, nothing is drawn.
#include "platform/default_view.h"
#include "platform/headless_view.h"

namespace veltrax::platform {

std::shared_ptr<View> CreateDefaultView() { return std::make_shared<HeadlessView>(); }

}  // namespace veltrax::platform
