// Simulated scales on 127.0.0.1 for the tests that run whole jobs: started
// on ports the system chooses, with their addresses in the application
// folder's ScaleAddress.ini.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scale-sim/scale_sim.h"
#include "support/temp_dir.h"

namespace veltrax::testing {

// Starts `scales` scales in sim (faults[k-1] are scale k's starting faults)
// and writes a fresh ScaleAddress.ini into dir: a section [k] with IP and
// PORT for each, then `extra` (more INI sections). A failed start fails the
// calling test.
inline void StartScalesWithAddresses(sim::ScaleSim& sim, const TempDir& dir, int scales,
                                     std::vector<sim::Faults> faults = {},
                                     const std::string& extra = "") {
  sim::SimConfig config;
  config.scale_ports.assign(static_cast<size_t>(scales), 0);
  config.scale_faults = std::move(faults);
  ASSERT_EQ(sim.Start(config), 0);
  std::string ini;
  for (int k = 1; k <= scales; ++k) {
    ini += "[" + std::to_string(k) +
           "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(sim.ScalePort(k)) + "\r\n";
  }
  dir.Write("ScaleAddress.ini", ini + extra);
}

}  // namespace veltrax::testing
