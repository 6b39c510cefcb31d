#ifndef _WIN32

#include "transport/tcp_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "protocol/reply.h"
#include "protocol/transfer_frame.h"
#include "support/frame_push.h"
#include "support/loopback_peer.h"

namespace veltrax {
namespace {

using testing::Bytes;
using testing::LoopbackPeer;
using testing::PeerLink;
using testing::RefusingPort;

class Stopwatch {
 public:
  int64_t Ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A scale's reply: ReplyMark and a frame of count records of size bytes.
Bytes ScaleReply(uint16_t count, uint16_t size, uint8_t fill) {
  Bytes frame(kFrameBlockSize, fill);
  BuildFrameHeader(frame.data(), 1207, size, OpReadRecord, count);
  SealFrame(frame.data());
  // The frame first, then the mark in front: growing a one-byte vector by a
  // range insert trips a false array-bounds warning of g++ 12 at -O2.
  Bytes reply(frame.begin(), frame.begin() + FrameWireSize(frame.data()));
  reply.insert(reply.begin(), kReplyMark);
  return reply;
}

const Bytes kRequest = {2, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0x04, 0xE3, 0x0D, 0, 0, 0, 0x11, 0x22};

// What the peer received, shared with the test thread.
class Inbox {
 public:
  void Add(const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  Bytes Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  std::mutex mutex_;
  Bytes bytes_;
};

TEST(TcpClient, ConnectTakesDottedAddressesOnly) {
  LoopbackPeer peer([](PeerLink&) {});
  const std::string with_port = "127.0.0.1:" + std::to_string(peer.Port());
  for (const char* host :
       {"localhost", "scale-one", "1.2.3", "256.1.1.1", "127.0.0.1 ", "", with_port.c_str()}) {
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    Stopwatch watch;
    EXPECT_EQ(socket.Connect(host, peer.Port(), 1000), TcpClient::kNotDottedAddress) << host;
    EXPECT_LT(watch.Ms(), 250) << host << ": no tries, no pauses";
    EXPECT_FALSE(socket.IsOpen());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(peer.Accepted(), 0) << "a name is never resolved here";
}

TEST(TcpClient, RefusedPortFailsAfterThreeTries) {
  RefusingPort refusing;
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  Stopwatch watch;
  EXPECT_EQ(socket.Connect("127.0.0.1", refusing.Port(), 1000), TcpClient::kNoConnection);
  EXPECT_GE(watch.Ms(), 880) << "three 300 ms pauses";
  EXPECT_LT(watch.Ms(), 5000);
  EXPECT_FALSE(socket.IsOpen());
}

TEST(TcpClient, ConnectCloseAndConnectAgain) {
  LoopbackPeer peer([](PeerLink& link) { link.Receive(1, 2000); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), TcpClient::kConnected);
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();
  EXPECT_FALSE(socket.IsOpen());
  socket.Close();
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_LT(socket.WaitReadable(10), 0) << "no socket to wait on";

  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), TcpClient::kConnected);
  socket.Close();
  for (int i = 0; i < 100 && peer.Accepted() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(peer.Accepted(), 2);
}

TEST(TcpClient, SilentPeerTimesOutAfterTheMessageWentOut) {
  Inbox inbox;
  LoopbackPeer peer([&](PeerLink& link) { inbox.Add(link.ReceiveUntilQuiet(3000)); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t reply[kFrameBlockSize];
  Stopwatch watch;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 400), -1);
  EXPECT_GE(watch.Ms(), 400);
  EXPECT_LT(watch.Ms(), 2000);
  socket.Close();
  for (int i = 0; i < 200 && inbox.Get().size() < 17; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Bytes got = inbox.Get();
  ASSERT_GE(got.size(), 17u);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 17), kRequest);
}

// The system's side, counting the socket waits a client makes.
class CountingEnv : public platform::EnvWrapper {
 public:
  CountingEnv() : EnvWrapper(platform::SystemEnv()) {}
  int WaitReadable(platform::SocketHandle socket, uint32_t milliseconds) override {
    ++waits;
    return Target().WaitReadable(socket, milliseconds);
  }
  int WaitReadableOrStop(platform::SocketHandle socket, const platform::StopSignal* stop,
                         uint32_t milliseconds) override {
    ++waits;
    return Target().WaitReadableOrStop(socket, stop, milliseconds);
  }
  std::shared_ptr<platform::StopSignal> CreateStopSignal() override {
    return Target().CreateStopSignal();
  }
  std::atomic<int> waits{0};
};

// With the job's Stop to select on, a client waiting for a silent scale
// wakes for its socket, its deadline and Stop, and for nothing else: one
// wait for the whole time-out (and at most one more, of no length, should
// the system end it on the deadline's last millisecond).
TEST(TcpClient, AWaitWithAStopSignalWakesOnlyForItsSocketDeadlineOrStop) {
  LoopbackPeer peer([&](PeerLink& link) { link.ReceiveUntilQuiet(5000); });
  CountingEnv env;
  TcpClient socket(env, ReplyFraming());
  socket.SetStopSignal(env.CreateStopSignal());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t reply[kFrameBlockSize];
  env.waits = 0;
  Stopwatch watch;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 3500),
            TcpClient::kTimedOut);
  EXPECT_GE(watch.Ms(), 3500);
  EXPECT_LE(env.waits.load(), 2) << "one wake-up a second makes 4, one every 100 ms 35";
  socket.Close();
}

TEST(TcpClient, RaisingStopEndsEveryWaitAtOnce) {
  LoopbackPeer peer([&](PeerLink& link) { link.ReceiveUntilQuiet(4000); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  const std::shared_ptr<platform::StopSignal> stop = platform::SystemEnv().CreateStopSignal();
  socket.SetStopSignal(stop);
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t reply[kFrameBlockSize];
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop->Raise();
  });
  Stopwatch watch;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 10000),
            TcpClient::kTimedOut);
  const int64_t took = watch.Ms();
  presser.join();
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 800) << "Stop is seen when it is raised, not at the next look";
  // Once raised, nothing more goes out and nothing is waited for.
  watch = Stopwatch();
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 10000),
            TcpClient::kTimedOut);
  EXPECT_LT(watch.Ms(), 100);
  socket.Close();
}

// A scale that closed or reset the connection answers nothing more on it: the
// exchange fails at once, not at its time-out, and so does every later one
// until the next Connect; sending to it never kills the process.
TEST(TcpClient, ClosedOrResetConnectionFailsAtOnce) {
  const Bytes answer = ScaleReply(0, 0, 0);
  const struct {
    const char* what;
    bool answer_first;  // answer one request, then go
    bool reset;
  } cases[] = {
      {"closed after reading the request", false, false},
      {"reset after reading the request", false, true},
      {"closed after answering", true, false},
      {"reset after answering", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackPeer peer([&](PeerLink& link) {
      link.Receive(17, 3000);
      if (c.answer_first) link.Send(answer);
      if (c.reset) link.Reset();
    });
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
    uint8_t reply[kFrameBlockSize];
    if (c.answer_first) {
      ASSERT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 2000),
                static_cast<int>(answer.size()));
      ASSERT_TRUE(peer.WaitFinished(1));
    }
    Stopwatch watch;
    EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 2000),
              TcpClient::kConnectionLost);
    EXPECT_LT(watch.Ms(), 500) << "well before the 2000 ms time-out";
    EXPECT_FALSE(socket.IsOpen());
    for (int attempt = 0; attempt < 3; ++attempt) {
      EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 2000),
                TcpClient::kConnectionLost);
    }
    EXPECT_EQ(socket.AwaitOwed(2000), 0) << "a lost connection owes nothing";
    EXPECT_LT(watch.Ms(), 500);
    socket.Close();
  }
}

// A scale that stops reading fills the socket's buffers until a send moves
// only part of a frame. The exchange still ends within its time-out, and the
// frame is never begun again on that connection: the scale's stream holds
// whole frames in order, and at most the start of one more at its end, after
// which the connection is closed.
TEST(TcpClient, AFrameGoesWholeOrTheConnectionGoes) {
  std::atomic<bool> read_again{false};
  Inbox inbox;
  LoopbackPeer peer([&](PeerLink& link) {
    while (!read_again) link.Pause(10);
    inbox.Add(link.ReceiveUntilQuiet(1000));
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  constexpr uint32_t kTimeoutMs = 200;
  const testing::PushOutcome pushed = testing::PushUntilASendFails(socket, kTimeoutMs);
  ASSERT_NE(pushed.result, 0) << "the buffers never filled";
  EXPECT_GE(pushed.last_ms, kTimeoutMs - 20) << "it waited for room";
  // A frame begun has as long as a blocking send to go whole.
  EXPECT_LT(pushed.last_ms, std::max(kTimeoutMs, TcpClient::kSendTimeoutMs) + 300)
      << "a blocked send ends within the time-out, or the send time-out for a frame begun";
  // Nearly always the buffers fill in the middle of a frame; a send that
  // moved nothing leaves the connection as it was.
  const bool lost = pushed.result == TcpClient::kConnectionLost;
  RecordProperty("frames_before_the_cut", static_cast<int>(pushed.whole));
  RecordProperty("connection_lost", lost ? 1 : 0);
  if (lost) {
    EXPECT_FALSE(socket.IsOpen());
    const Bytes next = testing::NumberedFrame(pushed.whole + 1);
    EXPECT_EQ(
        socket.SendAndReceive(next.data(), static_cast<int>(next.size()), nullptr, 0, kTimeoutMs),
        TcpClient::kConnectionLost);
  } else {
    EXPECT_EQ(pushed.result, TcpClient::kTimedOut);
  }
  read_again = true;
  socket.Close();  // the peer reads until it sees the close
  ASSERT_TRUE(peer.WaitFinished(1, 20000));
  EXPECT_TRUE(testing::HoldsWholeFramesThenAtMostACut(inbox.Get(), pushed.whole, lost))
      << "the scale's stream holds " << inbox.Get().size() << " bytes after " << pushed.whole
      << " whole frames";
}

struct Piece {
  Bytes bytes;
  int pause_after_ms;
};

struct GatherCase {
  const char* what;
  std::vector<Piece> pieces;
  int capacity;
  int expected;  // result of SendAndReceive
  bool prompt;   // returns well before the time-out
};

Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + from, bytes.begin() + to);
}

// The peer reads the request, then answers with the case's pieces and pauses.
TEST(TcpClient, RepliesAreGatheredUntilTheAnnouncedFrameIsWhole) {
  const Bytes reply = ScaleReply(1, 20, 0x5A);  // 38 bytes
  Bytes login(kFrameBlockSize, 0);
  BuildFrameHeader(login.data(), kLoginCommand, 24, OpWrite, 1);
  SealFrame(login.data());
  login.resize(41);
  const Bytes odd = {0x55, 1, 2, 3, 4};
  Bytes huge = Slice(reply, 0, 20);
  huge[2] = 0xFF;
  huge[3] = 0xFF;
  const uint32_t timeout_ms = 700;

  const GatherCase cases[] = {
      {"whole at once", {{reply, 0}}, 1500, 38, true},
      {"two pieces", {{Slice(reply, 0, 5), 150}, {Slice(reply, 5, 38), 0}}, 1500, 38, true},
      {"three pieces, the first before the Length",
       {{Slice(reply, 0, 1), 100}, {Slice(reply, 1, 4), 100}, {Slice(reply, 4, 38), 0}},
       1500,
       38,
       true},
      {"login answer in two pieces",
       {{Slice(login, 0, 20), 150}, {Slice(login, 20, 41), 0}},
       1500,
       41,
       true},
      {"announced frame never completes: as it stands once its rest stayed away",
       {{Slice(reply, 0, 5), 0}},
       1500,
       5,
       true},
      {"short reply of another kind as it is", {{odd, 0}}, 1500, 5, true},
      {"larger than the buffer: at once, as it came",
       {{Slice(reply, 0, 10), 300}, {Slice(reply, 10, 38), 0}},
       20,
       10,
       true},
      {"Length 65535 can never fit: at once, as it came", {{huge, 0}}, 1500, 20, true},
  };
  for (const GatherCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes sent;
    for (const Piece& piece : c.pieces)
      sent.insert(sent.end(), piece.bytes.begin(), piece.bytes.end());
    LoopbackPeer peer([&](PeerLink& link) {
      link.Receive(17, 3000);
      for (const Piece& piece : c.pieces) {
        link.Send(piece.bytes);
        link.Pause(piece.pause_after_ms);
      }
      link.ReceiveUntilQuiet(1500);
    });
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
    Bytes buffer(kFrameBlockSize + 1, 0xEE);
    Stopwatch watch;
    const int result =
        socket.SendAndReceive(kRequest.data(), 17, buffer.data(), c.capacity, timeout_ms);
    EXPECT_EQ(result, c.expected);
    if (result > 0) {
      const size_t size = static_cast<size_t>(result);
      EXPECT_EQ(Slice(buffer, 0, size), Slice(sent, 0, size));
    }
    if (c.prompt) {
      EXPECT_LT(watch.Ms(), timeout_ms);
    } else {
      EXPECT_GE(watch.Ms(), timeout_ms);
    }
    EXPECT_EQ(buffer[c.capacity], 0xEE) << "nothing written beyond the capacity";
    socket.Close();
  }
}

TEST(TcpClient, DrainReadsStaleRepliesUntilTheLineIsQuiet) {
  const Bytes stale_a = ScaleReply(1, 4, 0xA1);
  const Bytes stale_b = ScaleReply(1, 4, 0xB2);
  const Bytes fresh = ScaleReply(1, 8, 0xC3);
  LoopbackPeer peer([&](PeerLink& link) {
    link.Receive(17, 3000);
    link.Send(stale_a);
    link.Pause(150);
    link.Send(stale_b);
    link.Receive(17, 5000);
    link.Send(fresh);
    link.ReceiveUntilQuiet(1000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t buffer[kFrameBlockSize];
  ASSERT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, 0, 1000), 0);

  Stopwatch watch;
  EXPECT_EQ(socket.DrainUntilQuiet(300, 10000), TcpClient::kDrainQuiet);
  EXPECT_GE(watch.Ms(), 150 + 300) << "the quiet period starts again after the second reply";
  EXPECT_LT(watch.Ms(), 3000);

  const int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 1000);
  ASSERT_EQ(got, static_cast<int>(fresh.size()));
  EXPECT_EQ(Bytes(buffer, buffer + got), fresh) << "both stale replies were drained";
  socket.Close();
}

TEST(TcpClient, DrainEndsWhenThePeerCloses) {
  LoopbackPeer peer([](PeerLink& link) {
    link.Send(ScaleReply(0, 0, 0));
    link.Pause(100);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  Stopwatch watch;
  EXPECT_EQ(socket.DrainUntilQuiet(2000, 10000), 0);
  EXPECT_LT(watch.Ms(), 1500);
  socket.Close();
}

TEST(TcpClient, DrainOfALineThatNeverGoesQuietEndsAtItsLimit) {
  std::atomic<bool> done{false};
  LoopbackPeer peer([&](PeerLink& link) {
    while (!done) {
      link.Send(ScaleReply(1, 4, 0xEE));
      link.Pause(20);
    }
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  Stopwatch watch;
  EXPECT_EQ(socket.DrainUntilQuiet(300, 800), TcpClient::kDrainNeverQuiet);
  EXPECT_GE(watch.Ms(), 800);
  EXPECT_LT(watch.Ms(), 3000);
  done = true;
  socket.Close();
}

// Two replies in one read, as a scale that answers twice sends them: the
// first answers the message, and the copy behind it, there before the next
// message went out, never answers that one.
TEST(TcpClient, BytesThereBeforeAMessageWentOutNeverAnswerIt) {
  const Bytes first = ScaleReply(1, 4, 0xA1);
  const Bytes second = ScaleReply(1, 8, 0xB2);
  LoopbackPeer peer([&](PeerLink& link) {
    link.Receive(17, 3000);
    Bytes both = first;
    both.insert(both.end(), first.begin(), first.end());
    link.Send(both);
    link.Receive(17, 3000);
    link.Send(second);
    link.ReceiveUntilQuiet(1000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t buffer[kFrameBlockSize];
  int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 1000);
  ASSERT_EQ(got, static_cast<int>(first.size()));
  EXPECT_EQ(Bytes(buffer, buffer + got), first);
  EXPECT_EQ(socket.Owed(), 0);
  socket.NewMessage();
  got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 1000);
  ASSERT_EQ(got, static_cast<int>(second.size()));
  EXPECT_EQ(Bytes(buffer, buffer + got), second) << "the copy was dropped";
  socket.Close();
}

// A scale that answers each message just after its time-out: the answer to
// the first attempt, there before the second attempt goes out, answers that
// attempt (they are the same message), as one receive after the resend
// would take it. Before a new message it is an earlier message's and never
// its answer.
TEST(TcpClient, ALateAnswerBeforeTheNextAttemptAnswersThatAttempt) {
  const Bytes answer = ScaleReply(1, 4, 0xA1);
  for (const bool new_message : {false, true}) {
    SCOPED_TRACE(new_message ? "a new message" : "the same message again");
    LoopbackPeer peer([&](PeerLink& link) {
      link.Receive(17, 3000);
      link.Pause(300);
      link.Send(answer);
      link.ReceiveUntilQuiet(1500);
    });
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
    uint8_t buffer[kFrameBlockSize];
    EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 200),
              TcpClient::kTimedOut);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (new_message) socket.NewMessage();
    Stopwatch watch;
    const int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 400);
    if (new_message) {
      EXPECT_EQ(got, TcpClient::kTimedOut);
      EXPECT_EQ(socket.Owed(), 1) << "the earlier message's debt paid, this one's owed";
    } else {
      ASSERT_EQ(got, static_cast<int>(answer.size()));
      EXPECT_EQ(Bytes(buffer, buffer + got), answer);
      EXPECT_LT(watch.Ms(), 300) << "at once";
      EXPECT_EQ(socket.Owed(), 1) << "the second attempt's answer may still come";
    }
    socket.Close();
  }
}

// A message that got no answer in time leaves a debt; the late answer pays
// it, whether it comes in a wait for it or before the next message.
TEST(TcpClient, ALateAnswerPaysItsMessagesDebt) {
  const Bytes late = ScaleReply(1, 4, 0xA1);
  const Bytes next = ScaleReply(1, 8, 0xB2);
  for (const bool await_it : {true, false}) {
    SCOPED_TRACE(await_it ? "awaited" : "read before the next message");
    LoopbackPeer peer([&](PeerLink& link) {
      link.Receive(17, 3000);
      link.Pause(400);
      link.Send(late);
      link.Receive(17, 3000);
      link.Send(next);
      link.ReceiveUntilQuiet(1000);
    });
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
    uint8_t buffer[kFrameBlockSize];
    EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 150),
              TcpClient::kTimedOut);
    EXPECT_EQ(socket.Owed(), 1);
    if (await_it) {
      EXPECT_EQ(socket.AwaitOwed(2000), 0);
      EXPECT_GE(socket.SlowestAnswerMs(), 350u) << "one answer owed: its time is known";
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    socket.NewMessage();
    const int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 1000);
    ASSERT_EQ(got, static_cast<int>(next.size()));
    EXPECT_EQ(Bytes(buffer, buffer + got), next);
    EXPECT_EQ(socket.Owed(), 0);
    socket.Close();
  }
}

// A reply whose announced rest does not come is judged as it stands after
// a short wait; a scale whose rests never come is then not waited for
// again.
TEST(TcpClient, AReplyWhoseRestDoesNotComeStandsAsItIs) {
  const Bytes reply = ScaleReply(1, 20, 0x5A);  // 38 bytes
  Bytes header_only = Slice(reply, 0, 16);
  header_only.push_back(0);
  header_only.push_back(0);  // 18 bytes: a header, no records, two bytes for the CRC
  LoopbackPeer peer([&](PeerLink& link) {
    for (int message = 0; message < 2; ++message) {
      link.Receive(17, 3000);
      link.Send(header_only);
    }
    link.ReceiveUntilQuiet(1000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t buffer[kFrameBlockSize];
  Stopwatch first;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000), 18);
  EXPECT_TRUE(socket.LastReplyCutShort());
  EXPECT_GE(first.Ms(), static_cast<int64_t>(TcpClient::kRestWaitMs) - 20);
  EXPECT_LT(first.Ms(), 1500) << "well before the time-out";
  Stopwatch learnt;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000), 18);
  EXPECT_LT(learnt.Ms(), static_cast<int64_t>(TcpClient::kRestWaitMs))
      << "a scale whose rests never come is not waited for again";
  socket.Close();
}

// The rest of a reply cut short, come while the next message waits, is no
// answer to it: it is handed on as one receive would hand it, so the
// message can go again at once, and never joined to what follows.
TEST(TcpClient, TheRestOfAReplyCutShortIsNoAnswer) {
  const Bytes reply = ScaleReply(1, 20, 0x5A);  // 38 bytes
  const Bytes next = ScaleReply(1, 8, 0xB2);
  LoopbackPeer peer([&](PeerLink& link) {
    link.Receive(17, 3000);
    link.Send(Slice(reply, 0, 20));
    link.Receive(17, 3000);
    link.Pause(300);
    link.Send(Slice(reply, 20, reply.size()));
    link.Receive(17, 3000);
    link.Send(next);
    link.ReceiveUntilQuiet(1000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t buffer[kFrameBlockSize];
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000), 20);
  Stopwatch watch;
  int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000);
  ASSERT_EQ(got, static_cast<int>(reply.size() - 20));
  EXPECT_NE(buffer[0], kReplyMark);
  EXPECT_FALSE(ParseReply(buffer, static_cast<size_t>(got)).valid);
  EXPECT_LT(watch.Ms(), 1500) << "as soon as it came, not at the time-out";
  got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000);
  ASSERT_EQ(got, static_cast<int>(next.size()));
  EXPECT_EQ(Bytes(buffer, buffer + got), next);
  socket.Close();
}

// A reply cut short by its scale, and the next reply close behind it in a
// receive of its own: the second opens with a reply's marks and is a reply
// of its own, never the rest of the first. Read as one they would make a
// record of neither (no checksum tells, where the scale fills none).
TEST(TcpClient, AReplyOfItsOwnIsNeverTheRestOfOneCutShort) {
  const Bytes first = ScaleReply(1, 8, 0xA1);  // 26 bytes
  const Bytes second = ScaleReply(1, 8, 0xB2);
  for (const size_t second_piece : {size_t{13}, second.size()}) {
    SCOPED_TRACE(second_piece);
    LoopbackPeer peer([&](PeerLink& link) {
      link.Receive(17, 3000);
      link.Send(Slice(first, 0, 14));
      link.Pause(40);
      link.Send(Slice(second, 0, second_piece));
      link.Pause(40);
      if (second_piece < second.size()) link.Send(Slice(second, second_piece, second.size()));
      link.ReceiveUntilQuiet(1000);
    });
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
    uint8_t buffer[kFrameBlockSize];
    const int got = socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 2000);
    ASSERT_EQ(got, static_cast<int>(second.size()));
    EXPECT_EQ(Bytes(buffer, buffer + got), second);
    socket.Close();
  }
}

// A reply cut short can be completed within its time-out by a caller that
// must read its record.
TEST(TcpClient, AReplyCutShortCanBeCompleted) {
  const Bytes reply = ScaleReply(1, 20, 0x5A);
  LoopbackPeer peer([&](PeerLink& link) {
    link.Receive(17, 3000);
    link.Send(Slice(reply, 0, 20));
    link.Pause(500);
    link.Send(Slice(reply, 20, reply.size()));
    link.ReceiveUntilQuiet(1000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  uint8_t buffer[kFrameBlockSize];
  ASSERT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000), 20);
  const int got = socket.CompleteReply(buffer, 20, sizeof buffer, 2000);
  ASSERT_EQ(got, static_cast<int>(reply.size()));
  EXPECT_EQ(Bytes(buffer, buffer + got), reply);
  EXPECT_FALSE(socket.LastReplyCutShort());
  socket.Close();
}

TEST(TcpClient, AbortCheckEndsEveryWaitWithinASlice) {
  LoopbackPeer peer([](PeerLink& link) { link.ReceiveUntilQuiet(4000); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  std::atomic<bool> abort{false};
  socket.SetAbortCheck([&] { return abort.load(); });
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort = true;
  });
  uint8_t buffer[kFrameBlockSize];
  Stopwatch watch;
  EXPECT_EQ(socket.SendAndReceive(kRequest.data(), 17, buffer, sizeof buffer, 3000), -1);
  EXPECT_LT(watch.Ms(), 300 + 2 * TcpClient::kAbortPollMs + 200);
  presser.join();
  Stopwatch drain;
  EXPECT_EQ(socket.DrainUntilQuiet(3000, 10000), TcpClient::kDrainQuiet);
  EXPECT_EQ(socket.AwaitOwed(3000), 1) << "the wait ended at once, the answer still owed";
  EXPECT_LT(drain.Ms(), 500);
  socket.Close();
}

}  // namespace
}  // namespace veltrax

#endif  // _WIN32
