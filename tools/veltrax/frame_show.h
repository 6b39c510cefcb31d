// `veltrax show`: a frame file decoded block by block: each frame's header,
// whether the frame is sound (start mark, length, size, CRC), and its records
// split into the fields of the table's received line where the library has a
// line writer for the table. Works on the file's bytes; the Env gives the
// day and the code page the line writers write in.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace veltrax::tool {

// A block is valid when a send sends it as it stands and a scale can take it:
// a whole 1500-byte block (a send fails on a short last one) whose frame the
// send's own test passes, with a CRC that matches.
struct FrameFileView {
  std::string text;  // the report: plain text, or JSON when asked for
  int blocks = 0;
  bool all_valid = true;
  // Not one whole block: a send of the file ends before any scale with the
  // start code for nothing converted.
  bool no_whole_block = false;
};

FrameFileView ShowFrameFile(platform::Env& env, const std::string& bytes,
                            const std::string& file_name, bool json);

// The fields of every record of the file's sound blocks, in order.
std::vector<std::vector<std::string>> FieldsOfFrameFile(platform::Env& env,
                                                        const std::string& bytes);

}  // namespace veltrax::tool
