// What a host that links the library statically (the command-line host) may
// do beyond the twelve exported functions. Each is called between transfer
// calls, from the thread that makes them, unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/env.h"

namespace veltrax::static_host {

// The language of later dialogs (settings::kLanguageChinese and its
// neighbours), leaving config.ini alone, with translations (Language.ini's
// UTF-16LE bytes) for the texts the application folder's Language.ini
// lacks. An index outside 0..2 gives the choice back to config.ini.
void ChooseLanguage(int32_t index, std::string translations);

// Every later job's wire trace goes to writer as well: whole lines ended by
// "\n", one event at a time, from the workers' threads. An empty writer
// ends it.
void TraceWire(std::function<void(const std::string& text)> writer);

// Removes the frame files that this process's jobs wrote in tmp_folder (no
// separator at its end), for a host about to end by a signal, whose job
// never reaches its own end. Returns how many went. Any thread.
int RemoveOwnFrameFiles(platform::Env& env, const std::u16string& tmp_folder);

}  // namespace veltrax::static_host
