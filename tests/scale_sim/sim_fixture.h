// A simulator started in-process on a port the system chooses, and a client.
#pragma once

#include <gtest/gtest.h>

#include "scale-sim/scale_sim.h"
#include "scale_sim/support/sim_client.h"

namespace veltrax::testing {

inline constexpr uint16_t OpWrite = 0, OpDelete = 1, OpReadBlock = 2, OpReadRecord = 3,
                          OpReadNamed = 5, OpClear = 7, OpDeleteAll = 8;

class SimTest : public ::testing::Test {
 protected:
  // One scale, and the relay with accounts when given.
  void StartSim(std::vector<sim::Account> accounts = {}) {
    sim::SimConfig config;
    config.scale_ports = {0};
    // Has to be read before the next line moves the accounts away; afterwards the list could be
    // empty and the relay would stay off.
    config.relay = !accounts.empty();
    config.accounts = std::move(accounts);
    ASSERT_EQ(sim_.Start(config), 0);
    ASSERT_NE(sim_.ScalePort(1), 0);
  }
  void ConnectScale() { ASSERT_TRUE(client_.Connect(sim_.ScalePort(1))); }
  sim::Tables& Tables() { return sim_.ScaleTables(1); }
  sim::Endpoint& Scale() { return sim_.Scale(1); }
  // Replaces whatever faults were set before, since each call starts from an empty value. An
  // ASSERT in a helper leaves only the helper, so a test goes on after a text that was refused.
  void SetFault(const std::string& text) {
    sim::Faults f;
    ASSERT_TRUE(sim::ApplyFault(text, &f)) << text;
    Scale().SetFaults(f);
  }

  Reply Read(uint16_t table, uint32_t number) {
    return client_.Exchange(MakeFrame(table, OpReadRecord, 4, Le32(number)));
  }

  sim::ScaleSim sim_;
  SimClient client_;
};

// The number is in the first four bytes, low byte first: 08 00 00 00 is 8. A shorter record gives
// 0xFFFFFFFF, so a missing record does not pass for number 0.
inline uint32_t NumberOf(const Bytes& record) {
  return record.size() < 4 ? 0xFFFFFFFFu
                           : uint32_t(record[0] | (record[1] << 8) | (record[2] << 16) |
                                      (uint32_t(record[3]) << 24));
}

}  // namespace veltrax::testing
