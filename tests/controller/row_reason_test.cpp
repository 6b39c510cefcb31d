// The reason a row gives for its final state: every failure state names its
// cause with the facts the controller holds (the address and port, the
// relay and the scale's ID, the file and sections looked in), and never the
// WAN password.
#include <gtest/gtest.h>

#include <string>

#include "controller/job.h"
#include "handoff/worker_state.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::ScopedRecorder;

TEST(RowReason, EveryFailureStateNamesItsCause) {
  HostFolder folder("[1]\nIP=127.0.0.1\nPORT=4001\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  Job& job = call->job;
  const std::string list = "1,9";
  ASSERT_EQ(call->LoadScaleList(&list, 0), 2);
  struct Case {
    WorkerState state;
    std::string reason;
  } cases[] = {
      {WorkerState::Done, ""},
      {WorkerState::Connecting, "Stop was pressed while connecting to 127.0.0.1:4001"},
      {WorkerState::Transferring,
       "Stop was pressed while the scale at 127.0.0.1:4001 was still working"},
      {WorkerState::FileOpenError,
       "a file of the job could not be opened (the frame file in tmp/, or the "
       "receive's destination, or a path too long for the job)"},
      {WorkerState::ConnectError, "no connection could be made to 127.0.0.1:4001"},
      {WorkerState::TransferFailed,
       "the scale at 127.0.0.1:4001 refused or broke off the transfer"},
      {WorkerState::Timeout, "the scale at 127.0.0.1:4001 did not answer in time"},
      {WorkerState::CommError, "the connection to 127.0.0.1:4001 failed while data was exchanged"},
      {WorkerState::UserStopped, "stopped by the operator"},
  };
  for (const Case& c : cases) {
    job.rows[1].row_state.store(StateNumber(c.state));
    EXPECT_EQ(job.RowReason(1), c.reason) << StateNumber(c.state);
  }
  // Scale 9 has no address, whatever its state.
  EXPECT_EQ(job.RowReason(2), "ScaleAddress.ini in " + folder.Dir().Path() +
                                  " has no IP for scale 9 under [9], [09] or [009]");
  EXPECT_EQ(job.RowReason(3), "");
}

// A worker's facts reach its row's reason through the job's reporter, and
// only while the job lasts: a late note of an earlier job changes nothing.
TEST(RowReason, WorkerFactsFollowTheControllersAndOnlyForTheCurrentJob) {
  HostFolder folder("[1]\nIP=127.0.0.1\nPORT=4001\n");
  ScopedRecorder recorder;
  const std::string list = "1";
  auto earlier = folder.MakeCall();
  ASSERT_EQ(earlier->LoadScaleList(&list, 0), 1);
  const std::shared_ptr<RowStateReporter> earlier_reporter = earlier->job.reporter;
  earlier.reset();
  auto call = folder.MakeCall();
  Job& job = call->job;
  ASSERT_EQ(call->LoadScaleList(&list, 0), 1);
  earlier_reporter->Detail(1, "a note of another job");
  job.reporter->Detail(2, "a row the job lacks");
  job.rows[1].row_state.store(StateNumber(WorkerState::TransferFailed));
  EXPECT_EQ(job.RowReason(1), "the scale at 127.0.0.1:4001 refused or broke off the transfer");

  job.reporter->Detail(1, "the scale answered frame 2 of 7 with status 1");
  struct Case {
    WorkerState state;
    std::string reason;
  } cases[] = {
      {WorkerState::TransferFailed,
       "the scale at 127.0.0.1:4001 refused or broke off the transfer: the scale answered frame 2 "
       "of 7 with status 1"},
      // The worker's note names the file itself.
      {WorkerState::FileOpenError, "the scale answered frame 2 of 7 with status 1"},
      {WorkerState::UserStopped, "stopped by the operator"},
      {WorkerState::Done, ""},
  };
  for (const Case& c : cases) {
    job.rows[1].row_state.store(StateNumber(c.state));
    EXPECT_EQ(job.RowReason(1), c.reason) << StateNumber(c.state);
  }
}

TEST(RowReason, WanRowsNameTheRelayAndTheScaleIdButNeverThePassword) {
  HostFolder folder("[Scale]\nLANMode=0\nScaleID=77\nPwd=Zq9secret\nRelayHost=relay.example\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  Job& job = call->job;
  job.LoadScaleSettings();
  ASSERT_FALSE(job.settings.lan_mode);
  ASSERT_EQ(job.settings.relay_host, "relay.example");
  call->SetUpWanRow();
  // The relay is named by its host, which the row's address cell does not hold.
  const std::string relay = "relay.example:56666";
  struct Case {
    WorkerState state;
    std::string reason;
  } cases[] = {
      {WorkerState::HostLookupFailed, "the relay host name relay.example could not be looked up"},
      {WorkerState::NotRegistered, "the relay at " + relay + " does not know scale ID 77"},
      {WorkerState::WrongPassword,
       "the relay at " + relay + " refused the password of scale ID 77"},
      {WorkerState::Timeout, "the relay at " + relay + " did not answer in time"},
      {WorkerState::TransferFailed, "the relay at " + relay + " refused or broke off the transfer"},
      {WorkerState::ConnectError, "no connection could be made to " + relay},
  };
  for (const Case& c : cases) {
    job.rows[1].row_state.store(StateNumber(c.state));
    EXPECT_EQ(job.RowReason(1), c.reason) << StateNumber(c.state);
    EXPECT_EQ(job.RowReason(1).find("Zq9secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace veltrax
