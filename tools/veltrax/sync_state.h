// What a sync last knew one scale to hold of one table: each record's key
// with the digest of the bytes it was sent (or "unknown" where a call that
// failed may have changed it), tied to the scale's address and port. Kept
// in the application folder's sync-state/ as one text file per scale and
// table, replaced whole through a temporary file and a rename.
#pragma once

#include <map>
#include <string>

#include "platform/env.h"

namespace veltrax::tool {

// The digest of a record the scale may hold with contents nobody knows.
inline constexpr char kUnknownDigest[] = "?";

struct ScaleState {
  bool known = false;
  std::string why_unknown;  // when !known: the reason, for the output
  int scale = 0;
  int table = 0;
  std::string address;
  int port = 0;
  std::map<std::string, std::string> records;  // key -> digest (or kUnknownDigest)
  // Rebuilt from a receive of the scale's table in this run (--verify), not
  // read from sync-state/; never written to the file.
  bool received = false;
};

// sync-state/ in the application folder (with its separator).
std::string StateFolder(const std::string& app_dir);
std::string StatePath(const std::string& app_dir, int scale, int table);

// The state of scale and table for the scale's current address and port;
// not known (with the reason) when there is none, it is damaged, or it was
// made for another address or port.
ScaleState LoadScaleState(platform::Env& env, const std::string& app_dir, int scale, int table,
                          const std::string& address, int port);

// The file's text, and its reading; ParseScaleState leaves known false with
// a reason for any text that is not a whole state file.
std::string StateText(const ScaleState& state);
ScaleState ParseScaleState(const std::string& text);

// Replaces the scale's file whole (a state that is not known removes it).
// False when it could not be written.
bool SaveScaleState(platform::Env& env, const std::string& app_dir, const ScaleState& state);

}  // namespace veltrax::tool
