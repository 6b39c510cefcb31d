#include <gtest/gtest.h>

#include <chrono>

#include "platform/sim/sim_env.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/system_env.h"
#include "simulation/digest_file.h"
#include "simulation/run_digest.h"
#include "simulation/simulation_run.h"
#include "support/temp_dir.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Scheduler;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(SimulatedPlatform, LongWaitsCostNoRealTimeAndTasksTakeTurnsInVirtualTime) {
  Scheduler scheduler(7);
  platform::sim::SimEnv env(&scheduler, nullptr, platform::SystemEnv());
  scheduler.SetTickBase(UINT32_MAX - 1000);  // the counter wraps on the way
  std::vector<std::string> order;
  uint32_t elapsed = 0;
  const auto start = std::chrono::steady_clock::now();
  const Scheduler::Outcome outcome = scheduler.Run(
      [&] {
        const uint32_t t0 = env.TickCount();
        scheduler.Spawn("short", [&] {
          env.SleepMs(30000);
          order.push_back("short");
        });
        env.SleepMs(90000);
        order.push_back("long");
        elapsed = env.TickCount() - t0;
      },
      1000000);
  EXPECT_EQ(outcome, Scheduler::Outcome::AllEnded);
  EXPECT_EQ(elapsed, 90000u);
  EXPECT_EQ(order, (std::vector<std::string>{"short", "long"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(SimulatedPlatform, TaskWaitingForNothingIsReportedAsDeadlock) {
  Scheduler scheduler(1);
  const Scheduler::Outcome outcome = scheduler.Run(
      [&] {
        const std::function<bool()> never = [] { return false; };
        // Once the scheduler aborts, the wait returns; a real loop would
        // then see its socket calls fail.
        scheduler.Block(platform::sim::kNever, never);
      },
      1000000);
  EXPECT_EQ(outcome, Scheduler::Outcome::Deadlock);
  EXPECT_TRUE(scheduler.AllTasksEnded());
}

// The simulated disk fills at the byte it is given: a write across it keeps
// the bytes before it, and every later write and flush fails as on a full disk.
TEST(SimulatedDisk, FileTakesItsLimitThenEveryWriteFails) {
  struct Case {
    uint64_t limit;
    std::string kept;
  };
  const Case cases[] = {{0, ""}, {3, "abc"}, {5, "abcde"}, {64, "abcdefghij"}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    platform::sim::SimEnv env(nullptr, nullptr, platform::SystemEnv());
    const std::u16string path = env.AnsiToUtf16(dir.File("out.bin"));
    env.SetFileByteLimit(path, c.limit);
    std::unique_ptr<platform::File> file = env.OpenFile(path, platform::FileMode::Write).file;
    ASSERT_NE(file, nullptr);
    const bool first = file->Write("abcde", 5) && file->Flush();
    const bool second = file->Write("fghij", 5) && file->Flush();
    (void)file->Close();
    EXPECT_EQ(first, c.limit >= 5) << c.limit;
    EXPECT_EQ(second, c.limit >= 10) << c.limit;
    EXPECT_EQ(dir.Read("out.bin"), c.kept) << c.limit;
  }
}

TEST(Simulation, OneSeedReplaysTheSameRunEventForEvent) {
  for (uint64_t seed : {3u, 11u, 12345u}) {
    const RunResult a = RunSeed(seed, true);
    const RunResult b = RunSeed(seed, true);
    ASSERT_GT(a.trace.size(), 10u) << seed;
    EXPECT_EQ(Joined(a.trace), Joined(b.trace)) << "seed " << seed;
    EXPECT_EQ(a.states, b.states);
    EXPECT_EQ(a.returned, b.returned);
  }
}

// A run's digest is what the library did to the scales and the files, not
// how often its tasks waited: a task that wakes every 100 ms for nothing,
// and a third of the blocking calls made twice, leave every digest as it
// was (seeds with Stop among them, and sends, receives and deletes).
TEST(Simulation, DigestDoesNotHangOnWaitsThatChangeNothing) {
  RunOptions busier;
  busier.idle_wake_ms = 100;
  busier.spare_turns = 300;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    const RunResult plain = RunSeed(seed, RunOptions{});
    const RunResult waits = RunSeed(seed, busier);
    EXPECT_EQ(plain.digest, waits.digest) << "seed " << seed;
    EXPECT_EQ(Joined(waits.violations), "") << "seed " << seed;
  }
}

// The digest file names the seeds whose runs changed, and a change of any
// seed of a whole block fails the comparison.
TEST(SimulationDigests, FileNamesTheFirstSeedsThatDiffer) {
  testing::TempDir dir;
  auto lines = [](uint64_t changed) {
    std::string out;
    for (uint64_t seed = 1; seed <= 1005; ++seed) {
      const uint64_t digest = platform::sim::Random::Mix(seed == changed ? seed + 7 : seed);
      out += "digest " + std::to_string(seed) + " " + DigestHex(digest) + "\nruns 1\n";
    }
    return out;
  };
  auto run = [&](int (*tool)(std::FILE*, std::FILE*, const char*), const std::string& in) {
    std::FILE* input = std::fopen(dir.File("in.txt").c_str(), "w+");
    std::FILE* output = std::fopen(dir.File("out.txt").c_str(), "w");
    std::fputs(in.c_str(), input);
    std::rewind(input);
    const int status = tool(input, output, dir.File("digests.txt").c_str());
    std::fclose(input);
    std::fclose(output);
    return status;
  };
  const auto write = [](std::FILE* in, std::FILE*, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    const int status = WriteDigestFile(in, out);
    std::fclose(out);
    return status;
  };
  const auto compare = [](std::FILE* in, std::FILE* out, const char* path) {
    return CompareDigests(in, path, out);
  };
  ASSERT_EQ(run(write, lines(0)), 0);
  EXPECT_EQ(run(compare, lines(0)), 0);
  EXPECT_NE(dir.Read("out.txt").find("1005 seeds the same"), std::string::npos)
      << dir.Read("out.txt");
  for (uint64_t changed : {1u, 777u, 1003u}) {
    EXPECT_EQ(run(compare, lines(changed)), 1) << changed;
    EXPECT_NE(dir.Read("out.txt").find("1 of 1005 seeds; the first: " + std::to_string(changed)),
              std::string::npos)
        << dir.Read("out.txt");
  }
}

// Seeds that broke an invariant before the fault they found was fixed, or
// that find a fault planted back into the code. A seed stands for its run
// only with this version of the scenario generator and the draws; a change
// there calls for finding them again. The seeds down to 6143 were found
// with an earlier generator, and all of them before the scales, the
// connections and the scheduler drew from streams of their own: they now
// run other courses and stay as seeds that hold.
struct Regression {
  uint64_t seed;
  const char* found;
};

constexpr Regression kRegressions[] = {
    {333, "a stopped send's worker reported into the next call's dialog"},
    {918, "a stopped send's worker reported into the next call's dialog"},
    {978, "a stopped receive's progress reached the next call's row"},
    {1204, "a stopped send-or-delete's progress reached the next call's row"},
    {1317, "a stopped receive of table 1216 reported into the next call's dialog"},
    {1452, "a stopped send's worker reported into the next call's dialog"},
    {1857, "a stopped send-or-delete's progress reached the next call's row"},
    {205, "a receive into a full disk ended Done"},
    {238, "a receive into a full disk ended Done"},
    {575, "a receive of table 1216 into a full disk ended Done"},
    {509, "late answers taken as acknowledgements: a send ended Done with records missing"},
    {34, "late no-record answers skipped key groups: a 1216 receive ended Done with lines missing"},
    {61, "late answers shifted the key walk: a 1216 receive ended Done with lines missing"},
    {853, "late answers shifted the key walk of a 1216 receive up to 1000000000"},
    {578,
     "the tail of a reply split across its time-out counted as an answer: a send ended Done "
     "with a record missing"},
    {209,
     "split and short replies shifted the count: a 1216 receive ended Done with lines missing"},
    {265, "a reply of the wrong kind counted as an answer: a 1216 receive ended Done short"},
    {1381, "stale replies made the count too small: a 1216 receive ended Done with no lines"},
    {5129, "a late no-record answer skipped a key group: a 1216 receive wrote the wrong line"},
    {4515, "a short reply run together with the next: a receive ended Done with lines missing"},
    {7263, "late and stale answers ended a receive of a range early, reported Done"},
    {18471, "a short reply run together with the next passed for a record: a garbage line written"},
    {10379, "a twice-sent record made the count too small: a receive ended Done short"},
    {17519, "a late end-of-table answer ended a receive early, reported Done"},
    {1002, "a kept short reply completed by the next one passed for a record"},
    {18044, "a twice-sent record let a late no-record answer end a 1216 receive early"},
    {6143, "stale answers paid the next request's debt: a 1216 receive ended Done short"},
    {84, "a scale's receive buffer full: a frame started again inside its own first part"},
    {11, "a scale reset the connection: 15 s of failing sends on it before a reconnection"},
    {25, "a scale closed the connection: sends and receives on it for 2.6 s"},
    // The first seed that finds each fault planted back (docs/RELIABILITY.md).
    {17, "late answers taken as the next frame's (the answers owed on a connection forgotten)"},
    {80, "received-file writes unchecked: a receive into a full disk ended Done"},
    {1032, "the 1216 key walk without an end: its last key asked for again and written twice"},
    {47, "a reply whose CRC fails taken: a garbled 1216 record written as the scale's"},
    {114, "the per-line write result ignored: a receive ended Done on a disk that filled"},
    {73, "the 1992 walk's progress unchecked: a record the scale repeated written twice"},
    {163, "a stale reply restoring the reconnect budget: a stale-for-ever receive never ended"},
    // Found by a million seeds once scales without checksums came in.
    {184828, "a scale garbled a reply though the library could not yet know its checksums"},
    {989525, "a 1216 send of no key: the call refused it, the oracle wanted rows"},
    {32652, "a garbled receive from a scale without checksums held to the scale's length"},
    {85, "a 1999 receive of a table with a gap: its last blocks lost"},
    // The first seeds that find the faults planted back once each draw had
    // a stream of its own (docs/RELIABILITY.md).
    {6, "the CRC stored low byte first: rows of sound scales failed, no frame whole"},
    {134, "a status 2 counted as acknowledged: a send ended Done with refused records missing"},
    {13, "a reply's record read one byte off: a receive ended Done with a file of other lines"},
    {29, "late answers taken as the next frame's: a send of table 1208 ended Done a record short"},
    // The first seeds that find a catalog fact or a line writer planted
    // wrong, once the oracle's lines and the scales' table rules were their
    // own and every table went through the scenarios.
    {21, "a 1218 line without a column: a receive ended Done with the wrong lines"},
    {75, "1215's record size 9: its delete orders were none the scale takes"},
    {52, "1818 cleared by OpDeleteAll: a delete ended Done with the table whole"},
    {487, "1818's range orders carrying the number in place of the byte 1"},
    {27, "1262 cleared by an order without a record"},
    {506, "1209's records taken whole only: a receive from a sound scale failed"},
    {1505, "1204's records taken in any size: a short record written as a line"},
};

class RegressionSeeds : public ::testing::TestWithParam<Regression> {};

TEST_P(RegressionSeeds, HoldEveryInvariant) {
  const RunResult r = RunSeed(GetParam().seed, false);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(Joined(r.violations), "")
      << "seed " << GetParam().seed << " once found: " << GetParam().found << "\n"
      << r.scenario.Describe();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RegressionSeeds, ::testing::ValuesIn(kRegressions),
                         [](const ::testing::TestParamInfo<Regression>& info) {
                           return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace veltrax::simulation
