// The view of a new dialog: the one a host or test chose, else the platform's
// own (the native dialog on Windows, the headless view elsewhere).
#include <mutex>
#include <utility>

#include "platform/default_view.h"
#include "platform/view.h"

namespace veltrax::platform {
namespace {

std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

ViewFactory& Factory() {
  static ViewFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<View> CreateView() {
  ViewFactory factory;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    factory = Factory();
  }
  if (factory) {
    if (std::shared_ptr<View> view = factory()) return view;
  }
  return CreateDefaultView();
}

void SetViewFactory(ViewFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  Factory() = std::move(factory);
}

}  // namespace veltrax::platform
