// The commands that read and write files and run no job: show, check and
// convert. Each prints its result on standard output, or refuses, having
// printed nothing.
#pragma once

#include <string>

#include "platform/env.h"
#include "veltrax/options.h"

namespace veltrax::tool {

struct CommandEnd {
  int exit_code = 0;
  std::string refusal;  // not empty: the message to give ("veltrax: ..."), nothing printed
};

// show FRAMEFILE.
CommandEnd ShowCommand(platform::Env& env, const Command& command);

// check FILE -t T: prepares the application folder (with its tmp/) first.
CommandEnd CheckCommand(platform::Env& env, Command& command);

// convert FILE -t T -o FRAMES: prepares the application folder first; the
// converter writes the frames into tmp/, and FRAMES is replaced by them only
// when there are any, as a send would send them.
CommandEnd ConvertCommand(platform::Env& env, Command& command);

}  // namespace veltrax::tool
