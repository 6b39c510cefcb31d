#include "exports/static_host.h"

#include <utility>

#include "controller/frame_file_name.h"
#include "controller/language.h"
#include "handoff/wire_trace.h"

namespace veltrax::static_host {

void ChooseLanguage(int32_t index, std::string translations) {
  veltrax::ChooseLanguage(index, std::move(translations));
}

void TraceWire(std::function<void(const std::string& text)> writer) {
  SetHostWireTrace(std::move(writer));
}

int RemoveOwnFrameFiles(platform::Env& env, const std::u16string& tmp_folder) {
  return RemoveFrameFilesOf(env, tmp_folder, env.CurrentProcessId());
}

}  // namespace veltrax::static_host
