// A scripted scale on the simulated network of a VirtualWorld: it reads
// whole frames (a frame's Length says how many bytes follow its first three)
// and answers each with what its handler returns (nothing: no answer). Every
// frame it got is kept, with the number of the connection it came on
// (from 1, in the order the scale accepted them).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/sim/sim_network.h"
#include "support/virtual_world.h"

namespace veltrax::testing {

using Bytes = std::vector<uint8_t>;

class ScriptedScale {
 public:
  struct Received {
    int connection;
    Bytes frame;
  };
  using Handler = std::function<std::vector<Bytes>(const Bytes& frame, size_t index)>;

  // Listens on a new port of world. Once this object is gone the port's
  // server (which the world keeps, since the network may still call it)
  // reads and answers nothing.
  ScriptedScale(VirtualWorld& world, Handler handler);
  ~ScriptedScale();
  ScriptedScale(const ScriptedScale&) = delete;
  ScriptedScale& operator=(const ScriptedScale&) = delete;

  // The answers to one frame go gap_ms apart, each in a segment of its
  // own (0, the default: all at once, read in one receive).
  void SendApart(uint64_t gap_ms);

  int Port() const;
  int Connections() const;
  std::vector<Received> Frames() const;

 private:
  class Server;
  std::shared_ptr<Server> server_;
};

}  // namespace veltrax::testing
