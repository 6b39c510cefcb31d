#include "platform/sim/sim_env.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/system_env.h"
#include "support/temp_dir.h"

namespace veltrax::platform::sim {
namespace {

using veltrax::testing::TempDir;

TEST(SimEnv, TimeIsTheSchedulersAndSleepsCostNoRealTime) {
  Scheduler scheduler(7);
  // The counter starts 256 ms before it wraps, so after the sleep it stands at 3,661,000 - 256 =
  // 3,660,744. Unsigned subtraction still gives the full 3,661,000.
  scheduler.SetTickBase(0xFFFFFF00u);
  SimEnv env(&scheduler, nullptr, SystemEnv());
  uint32_t before = 0, after = 0;
  LocalDateTime later;
  const uint32_t real_start = SystemEnv().TickCount();
  const auto outcome = scheduler.Run(
      [&] {
        before = env.TickCount();
        env.SleepMs(3'600'000 + 61'000);  // an hour and a minute
        after = env.TickCount();
        later = env.LocalNow();
      },
      10'000'000);
  EXPECT_EQ(outcome, Scheduler::Outcome::AllEnded);
  EXPECT_EQ(before, 0xFFFFFF00u);
  EXPECT_EQ(static_cast<uint32_t>(after - before), 3'661'000u);  // across the wrap
  EXPECT_EQ(later.year, SimEnv::kStartYear);
  EXPECT_EQ(later.day, SimEnv::kStartDay);
  // The sleep of 3,661 s is one hour, one minute and one second, counted from a start on the full
  // hour.
  EXPECT_EQ(later.hour, SimEnv::kStartHour + 1);
  EXPECT_EQ(later.minute, 1);
  EXPECT_EQ(later.second, 1);
  EXPECT_LT(static_cast<uint32_t>(SystemEnv().TickCount() - real_start), 60'000u);
}

TEST(SimEnv, ThreadsAreTasksOfTheRun) {
  Scheduler scheduler(1);
  SimEnv env(&scheduler, nullptr, SystemEnv());
  std::vector<int> order;
  scheduler.Run(
      [&] {
        // Simulated time fixes the order: 1 is added before any sleep, 2 after 100 ms and 3 after
        // 200 ms.
        EXPECT_TRUE(env.StartDetachedThread([&] {
          env.SleepMs(100);
          order.push_back(2);
        }));
        order.push_back(1);
        env.SleepMs(200);
        order.push_back(3);
      },
      10'000);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(scheduler.AllTasksEnded());
}

TEST(SimEnv, OutsideARunNothingStartsAndEverySocketCallFails) {
  SimEnv env(nullptr, nullptr, SystemEnv());
  EXPECT_EQ(env.TickCount(), 0u);
  env.SleepMs(1'000'000);  // returns at once
  EXPECT_FALSE(env.StartDetachedThread([] {}));
  EXPECT_EQ(env.CreateTcpSocket(), kNoSocket);
  // Cleared first, so that the error found below can only come from the Send.
  env.ResetExchangeError();
  const uint8_t byte = 0;
  EXPECT_EQ(env.Send(100, &byte, 1).status, IoStatus::Failed);
  EXPECT_NE(env.ExchangeError(), 0);
}

TEST(SimEnv, AConnectToAPortNoScaleListensOnIsRefused) {
  Scheduler scheduler(3);
  Network network(scheduler);
  SimEnv env(&scheduler, &network, SystemEnv());
  bool connected = true;
  scheduler.Run(
      [&] {
        const SocketHandle socket = env.CreateTcpSocket();
        ASSERT_NE(socket, kNoSocket);
        ASSERT_TRUE(env.SetNonBlocking(socket, true));
        Ipv4Address loopback;
        ASSERT_TRUE(ParseDottedIpv4("127.0.0.1", &loopback));
        const ConnectStart start = env.StartConnect(socket, loopback, 4001);
        // A refusal may show at the start, as a wait that runs out, or as an error pending on a
        // writable socket. Only a connect that passes all of these counts.
        connected = start == ConnectStart::Connected ||
                    (start == ConnectStart::Pending && env.WaitWritable(socket, 1000) > 0 &&
                     !env.HasPendingError(socket));
        env.CloseSocket(socket);
      },
      100'000);
  EXPECT_FALSE(connected);
  EXPECT_EQ(network.OpenSockets(), 0u);
}

TEST(SimEnv, AFileWithALimitFillsAtItsByte) {
  TempDir dir;
  SimEnv env(nullptr, nullptr, SystemEnv());
  const std::u16string path = dir.Path16() + u"received.txt";
  env.SetFileByteLimit(path, 5);
  std::unique_ptr<File> file = env.OpenFile(path, FileMode::Write).file;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("abc", 3));
  EXPECT_EQ(file->Write("def", 3).Error(), ENOSPC);  // two of them fit
  EXPECT_EQ(file->Write("g", 1).Error(), ENOSPC);
  file.reset();
  EXPECT_EQ(dir.Read("received.txt"), "abcde");

  env.ClearFileByteLimits();
  file = env.OpenFile(path, FileMode::Append).file;
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("fgh", 3));
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(dir.Read("received.txt"), "abcdefgh");
}

}  // namespace
}  // namespace veltrax::platform::sim
