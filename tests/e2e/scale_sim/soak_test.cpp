// Many jobs in one process through the exported functions: sends, receives,
// deletes and clock sets, to good scales, to a scale that rejects every
// write, and jobs stopped while they run. Every result is right, and the
// open descriptors, threads, memory and the tmp/ folder end where they
// started. VELTRAX_SOAK_JOBS sets the count (100 by default; scripts/soak.sh
// runs 1,000); the figures are printed at the start and the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "e2e/scale_sim/table_jobs.h"
#include "platform/view.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kPrebuiltTable = 1210;

// The dialog ends as soon as every row is final, as the command-line host's
// does, so a job takes the time of its transfer and no more.
class NoEndWaitView : public RecorderView {
 public:
  bool KeepsEndWait() const override { return false; }
};

struct Figures {
  size_t descriptors = 0;
  size_t threads = 0;
  size_t resident_kb = 0;
  size_t tmp_files = 0;
};

size_t StatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  size_t value = 0;
  while (status >> key) {
    if (key == name + ":" && status >> value) return value;
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

size_t CountEntries(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return 0;
  size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    ++n;
  }
  return n;
}

Figures Measure(const std::string& app_dir) {
  Figures f;
  f.descriptors = CountEntries("/proc/self/fd");
  f.threads = StatusField("Threads");
  f.resident_kb = StatusField("VmRSS");
  f.tmp_files = CountEntries(fs::path(app_dir) / "tmp");
  return f;
}

void Print(const char* when, const Figures& f) {
  std::cout << "soak " << when << ": " << f.descriptors << " descriptors, " << f.threads
            << " threads, " << f.resident_kb << " kB resident, " << f.tmp_files << " files in tmp/"
            << std::endl;
}

int SoakJobs() {
  const char* text = std::getenv("VELTRAX_SOAK_JOBS");
  const int jobs = text == nullptr ? 0 : std::atoi(text);
  return jobs > 0 ? jobs : 100;
}

bool BuiltWithSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

class Soak : public TableJobs {
 protected:
  void SetUp() override {
    sim::Faults rejecting;
    rejecting.reject = 1;
    sim::Faults slow;
    slow.late_ms = 200;
    // 1 and 3 take everything, 2 rejects every write, 4 answers slowly.
    StartScales(4, {sim::Faults{}, rejecting, sim::Faults{}, slow});
    dir_.Write("frames.dat", PrebuiltFrames(kPrebuiltTable, 1, 20, 1));
    // Each job's view is made before the job starts, on this thread, so
    // the thread that presses Stop only ever reads it.
    platform::SetViewFactory([this] { return view_; });
    DoNotShowTransferDialog();
  }
  void TearDown() override {
    platform::SetViewFactory(nullptr);
    ShowTransferDialog();
    TableJobs::TearDown();
  }

  // One job of the mix; false with a message when its result was wrong.
  ::testing::AssertionResult RunJob(int k) {
    const std::string items = ExampleFile("table_1207.gbk.txt");
    const std::string out = dir_.File("received.txt");
    view_ = std::make_shared<NoEndWaitView>();
    switch (k % 6) {
      case 0: {
        const int result = SendDataToScale("1,3", 1207, items.c_str(), 0);
        if (result != 0) return ::testing::AssertionFailure() << "send gave " << result;
        break;
      }
      case 1: {
        const int result = RecvDataFromScale(1, 1207, 0, 0, out.c_str());
        if (result != 0) return ::testing::AssertionFailure() << "receive gave " << result;
        const std::string text = dir_.Read("received.txt");
        size_t lines = 0;
        for (size_t i = 2; i + 3 < text.size(); i += 2)
          lines += text.compare(i, 4, "\r\0\n\0", 4) == 0;
        if (lines != 3) return ::testing::AssertionFailure() << "received " << lines << " lines";
        break;
      }
      case 2: {
        const int result = SendDataToScale("1,3", 1238, "", 0);
        if (result != 0) return ::testing::AssertionFailure() << "clock set gave " << result;
        break;
      }
      case 3: {
        // Scale 2 rejects the write: the job fails, scale 3 still takes it.
        const int result = SendDataToScale("2,3", 1207, items.c_str(), 0);
        if (result != -1) return ::testing::AssertionFailure() << "failing send gave " << result;
        if (Result(2) == "0" || Result(3) != "0")
          return ::testing::AssertionFailure() << "results " << Result(2) << ", " << Result(3);
        break;
      }
      case 4: {
        const int result = DeleteDataFromScale("3", 1207, 0, 0);
        if (result != 0) return ::testing::AssertionFailure() << "delete gave " << result;
        if (sim_.ScaleTables(3).Count(1207) != 0)
          return ::testing::AssertionFailure() << "scale 3 kept its items";
        break;
      }
      case 5: {
        // Stop while the slow scale takes its frames.
        std::thread presser([this] {
          if (WaitUntil([this] { return view_->InModalRun(); })) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            view_->PressButton();
          }
        });
        const int result = SendDataToScale("4", kPrebuiltTable, dir_.File("frames.dat").c_str(), 1);
        presser.join();
        if (result != 99) return ::testing::AssertionFailure() << "stopped send gave " << result;
        break;
      }
    }
    view_.reset();
    return ::testing::AssertionSuccess();
  }

  std::shared_ptr<NoEndWaitView> view_;
};

TEST_F(Soak, JobsLeaveNothingBehind) {
  const int jobs = SoakJobs();
  // A first round of every kind loads what stays loaded (code page
  // converters, the catalog, the sanitizers' own tables).
  // The stopped job goes first, so its worker has ended before the start
  // is measured.
  for (int k : {5, 0, 1, 2, 3, 4}) ASSERT_TRUE(RunJob(k)) << "warm-up job " << k;
  const Figures start = Measure(dir_.Path());
  Print("start", start);
  for (int k = 0; k < jobs; ++k) {
    ASSERT_TRUE(RunJob(k)) << "job " << k;
  }
  // Workers of a stopped job end on their own a little later.
  Figures end;
  WaitUntil(
      [&] {
        end = Measure(dir_.Path());
        return end.threads <= start.threads && end.descriptors <= start.descriptors;
      },
      std::chrono::seconds(30));
  Print("end", end);
  EXPECT_LE(end.descriptors, start.descriptors);
  EXPECT_LE(end.threads, start.threads);
  EXPECT_EQ(end.tmp_files, start.tmp_files);
  // Memory is flat when it does not grow with the jobs: 16 MB over the
  // run allows for the allocator's own caches, not for a leak per job. The
  // sanitizers keep freed memory in quarantine, so only plain builds hold
  // to it.
  if (!BuiltWithSanitizer()) {
    EXPECT_LE(end.resident_kb, start.resident_kb + 16 * 1024);
  }
}

}  // namespace
}  // namespace veltrax::testing
