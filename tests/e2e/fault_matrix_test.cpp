// The fault matrix in virtual time: each case's call runs on SimEnv against
// two simulated scales, the faulty one misbehaving as scale-sim's fault of
// the same name does, so time-outs, pauses and retries cost no real time.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/fault_matrix_cases.h"
#include "platform/profile_ini.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "simulation/sim_scale.h"
#include "simulation/sim_view.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"
#include "veltrax.h"

namespace veltrax::testing {
namespace {

using namespace fault_matrix;
using simulation::FaultProfile;

// The bound on every case, in virtual time.
constexpr uint64_t kCaseBoundMs = 30 * 60 * 1000;
// The dialog's view in virtual time, which also keeps each row's reason.
class MatrixView : public simulation::SimView {
 public:
  using SimView::SimView;
  void SetRowOutcome(int row, const platform::RowOutcome& outcome) override {
    std::lock_guard<std::mutex> guard(lock_);
    reasons_[row] = outcome.reason;
  }
  std::u16string ReasonOf(int row) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = reasons_.find(row);
    return it == reasons_.end() ? std::u16string() : it->second;
  }

 private:
  mutable std::mutex lock_;
  std::map<int, std::u16string> reasons_;
};

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {
 protected:
  // Scale 2 carries the fault; scale 1, seeded alike, gives a receive its
  // reference file.
  void SetUp() override {
    const MatrixCase& c = GetParam();
    FaultProfile faults;
    std::string text = c.fault;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(',', at);
      if (end == std::string::npos) end = text.size();
      ASSERT_TRUE(simulation::AddScaleSimFault(text.substr(at, end - at), &faults)) << text;
      at = end + 1;
    }
    std::string ini;
    for (int number : {kReferenceScale, kFaultyScale}) {
      auto scale =
          std::make_unique<simulation::SimScale>(world_.Scheduler(), world_.Network(), number,
                                                 number == kFaultyScale ? faults : FaultProfile{});
      Seed(scale->Tables(), c);
      const uint16_t port = world_.NewPort();
      world_.Network().Listen(port, scale.get());
      ini += "[" + std::to_string(number) + "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(port) +
             "\r\n";
      scales_[number] = std::move(scale);
    }
    dir_.Write("ScaleAddress.ini", ini);
    SetApplicationPath(dir_.Path().c_str());
    platform::SetViewFactory([this]() -> std::shared_ptr<platform::View> {
      auto view = std::make_shared<MatrixView>(world_.Scheduler(), 0, platform::sim::kNever);
      views_.push_back(view);
      return view;
    });
  }
  void TearDown() override {
    platform::SetViewFactory(nullptr);
    SetApplicationPath("");
  }

  // RESULT of [scale] in ScaleAddress.ini.
  std::string Result(int scale) {
    return platform::Utf16ToUtf8(
        platform::ProfileIni(world_.Env(), dir_.Path16() + u"ScaleAddress.ini")
            .ReadString(platform::Utf8ToUtf16(std::to_string(scale)), u"RESULT", u"<no key>"));
  }

  VirtualWorld world_;
  TempDir dir_;
  std::map<int, std::unique_ptr<simulation::SimScale>> scales_;
  std::vector<std::shared_ptr<MatrixView>> views_;
};

TEST_P(FaultMatrix, EndsTruthfully) {
  const MatrixCase& c = GetParam();
  Seen seen;
  const std::string reference = dir_.File("reference.txt");
  if (c.kind == Kind::Receive) {
    // The same table from the scale without a fault, under the default
    // bounds (for table 1216 what any bounds beyond the last key must give).
    EXPECT_EQ(world_.Run([&] {
      return RecvCall(world_.Env(), kReferenceScale, TableOf(c.ask), 0, 0, reference.c_str());
    }),
              0);
    seen.reference = dir_.Read("reference.txt");
    ASSERT_TRUE(ReferenceIsWhole(c, seen.reference));
  } else {
    dir_.Write("frames.dat", PrebuiltFile(c.kind == Kind::SendOrDelete));
  }
  const std::string dest = c.dest == Dest::DevFull ? "/dev/full" : dir_.File("received.txt");
  const size_t first_view = views_.size();

  StarvedEnv starved(world_.Env());
  platform::Env& env = c.starve_block_store ? static_cast<platform::Env&>(starved) : world_.Env();
  seen.call = world_.Run([&] { return Call(env, c, kFaultyScale, dir_.File("frames.dat"), dest); },
                         kCaseBoundMs);

  ASSERT_EQ(views_.size(), first_view + 1) << "the call shows one dialog";
  seen.result = Result(kFaultyScale);
  seen.text = views_.back()->Cell(3, 1);
  seen.reason = views_.back()->ReasonOf(1);
  seen.received = dir_.Read("received.txt");
  seen.held = scales_[kFaultyScale]->Tables().Records(TableHeld(c));
  CheckEnd(c, seen);
}

INSTANTIATE_TEST_SUITE_P(Virtual, FaultMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrax::testing
