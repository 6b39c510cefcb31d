// Simulated scales on 127.0.0.1 for the tests that run whole jobs: started
// on ports the system chooses, with their addresses in the application
// folder's ScaleAddress.ini.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

// Starts a relay with these accounts on port 56666 of address, the port
// every WAN job goes to. Tests running at the same time may hold that port
// on the same address for a while, so the start waits up to 90 s for it; one
// that never succeeds fails the calling test and leaves *relay empty.
inline void StartWanRelay(std::unique_ptr<sim::ScaleSim>* relay, std::vector<sim::Account> accounts,
                          const std::string& address = "127.0.0.1") {
  sim::SimConfig config;
  config.bind_address = address;
  config.relay = true;
  config.relay_port = 56666;
  config.accounts = std::move(accounts);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (;;) {
    *relay = std::make_unique<sim::ScaleSim>();
    if ((*relay)->Start(config) == 0) return;
    const std::string why = (*relay)->StartError();
    relay->reset();
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "port 56666 stays taken: " << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace veltrax::testing
