// The platform's own view for a new dialog, when no host or test chose one.
#pragma once

#include <memory>

#include "platform/view.h"

namespace veltrax::platform {

// Never null. View's thread.
std::shared_ptr<View> CreateDefaultView();

}  // namespace veltrax::platform
