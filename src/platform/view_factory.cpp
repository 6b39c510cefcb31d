// The view of a new dialog: the one a host or test chose, else the headless view
// (the default on every platform until a native dialog exists).
#include <mutex>
#include <utility>

#include "platform/headless_view.h"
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
  return std::make_shared<HeadlessView>();
}

void SetViewFactory(ViewFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  Factory() = std::move(factory);
}

}  // namespace veltrax::platform
