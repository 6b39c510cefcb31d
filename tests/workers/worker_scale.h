// Test fixtures of the worker tests, which run in virtual time: reply and
// frame-file builders, slots, and a recorder of the (state, progress, count)
// reports. The scripted scale they talk to is support/sim_scripted_scale.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/scale_route.h"
#include "protocol/transfer_frame.h"
#include "support/sim_scripted_scale.h"
#include "support/virtual_world.h"

namespace veltrax::testing {

struct Report {
  WorkerState state;
  int32_t progress;
  int32_t count;
  bool operator==(const Report& o) const {
    return std::tie(state, progress, count) == std::tie(o.state, o.progress, o.count);
  }
};

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{" << StateNumber(r.state) << ", " << r.progress << ", " << r.count << "}";
}

// Records every report; answer decides what each returns (1 by default).
class ReportLog {
 public:
  std::function<int(const Report&)> answer = [](const Report&) { return 1; };

  WorkerReporter Reporter() {
    return [this](WorkerState state, int32_t progress, int32_t count) {
      Report r{state, progress, count};
      std::lock_guard<std::mutex> guard(lock_);
      reports_.push_back(r);
      return answer(r);
    };
  }
  std::vector<Report> All() {
    std::lock_guard<std::mutex> guard(lock_);
    return reports_;
  }
  std::vector<WorkerState> States() {
    std::vector<WorkerState> states;
    for (const Report& r : All()) states.push_back(r.state);
    return states;
  }

 private:
  std::mutex lock_;
  std::vector<Report> reports_;
};

// A reply: ReplyMark, then a frame of one record (none when record is empty)
// whose Operation carries status in its top four bits.
inline Bytes Reply(uint16_t command, uint8_t status, const Bytes& record = {}) {
  Bytes frame(kFrameBlockSize + 1, 0);
  uint8_t* f = frame.data() + 1;
  frame[0] = kReplyMark;
  const uint16_t count = record.empty() ? 0 : 1;
  BuildFrameHeader(f, command, static_cast<uint16_t>(record.size()), OpWrite, count);
  PutU16Le(f + frame_layout::kOperation, static_cast<uint16_t>((status << 12) | kOperationBase));
  std::copy(record.begin(), record.end(), f + frame_layout::kPayload);
  SealFrame(f);
  frame.resize(1 + FrameWireSize(f));
  return frame;
}

// A record of size bytes whose first four bytes hold number.
inline Bytes NumberedRecord(uint32_t number, size_t size) {
  Bytes record(size, 0);
  PutU32Le(record.data(), number);
  return record;
}

// One 1500-byte frame-file block: a frame of count records of size bytes.
inline std::string FrameBlock(uint16_t command, uint16_t size, uint16_t count,
                              uint16_t operation = OpWrite) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, command, size, operation, count);
  for (size_t i = 0; i < size_t{size} * count; ++i) f[frame_layout::kPayload + i] = uint8_t(i);
  SealFrame(f);
  return block;
}

// The Env of the tests that run a worker against scale-sim on 127.0.0.1, in
// real time: the process's own side.
inline platform::Env& TestEnv() { return platform::SystemEnv(); }

inline ScaleJobFields LanFields(int port) {
  ScaleJobFields f;
  f.row = 1;
  f.route = std::make_shared<const DirectRoute>("127.0.0.1", port);
  return f;
}

// Through a relay at port of host, logged in as scale_id with password.
inline std::shared_ptr<const ScaleRoute> RelayAt(int port, uint32_t scale_id = 0,
                                                 const std::string& password = "",
                                                 const std::string& host = "127.0.0.1") {
  return std::make_shared<const RelayedRoute>(host, port, scale_id, password);
}

// The relay's plain answer to a login: LoginResult at frame offset 31.
inline Bytes LoginAnswer(int32_t result) {
  Bytes frame(41, 0);
  BuildFrameHeader(frame.data(), kLoginCommand, 24, OpWrite, 1);
  PutI32Le(frame.data() + 31, result);
  SealFrame(frame.data());
  return frame;
}

// Fields of a request frame.
inline uint16_t CommandOf(const Bytes& frame) {
  return GetU16Le(frame.data() + frame_layout::kCommand);
}
inline uint16_t OperationOf(const Bytes& frame) {
  return GetU16Le(frame.data() + frame_layout::kOperation);
}
inline uint32_t RequestNumber(const Bytes& frame, size_t at = 0) {
  return GetU32Le(frame.data() + frame_layout::kPayload + at);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace veltrax::testing
