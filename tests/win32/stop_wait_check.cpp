// Checks of the Windows socket waits that end on a job's Stop, run under
// Wine against a peer in this process on 127.0.0.1: Stop ends a long wait
// at once, a reply ends it when it comes, the deadline ends it on time, and
// the socket is in its own mode again afterwards.
//
// stop_wait_check.exe; exit code 0 when every check held. One "ok" or
// "FAIL" line per check.
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_env.h"
#include "protocol/reply.h"
#include "protocol/transfer_frame.h"
#include "transport/tcp_client.h"

namespace {

using veltrax::TcpClient;
using veltrax::platform::Env;
using veltrax::platform::SocketHandle;
using veltrax::platform::StopSignal;
using Bytes = std::vector<uint8_t>;

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
}

// A scale's reply without records: the mark, then the frame.
Bytes EmptyReply() {
  Bytes frame(veltrax::kFrameBlockSize, 0);
  veltrax::BuildFrameHeader(frame.data(), 1207, 0, veltrax::OpReadRecord, 0);
  veltrax::SealFrame(frame.data());
  Bytes reply(frame.begin(), frame.begin() + veltrax::FrameWireSize(frame.data()));
  reply.insert(reply.begin(), veltrax::kReplyMark);
  return reply;
}

const Bytes kRequest = {2, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0x04, 0xE3, 0x0D, 0, 0, 0, 0x11, 0x22};

// One connection on 127.0.0.1: reads what comes, answers the first bytes
// after answer_after_ms (never when negative), and holds the connection
// until the client closes it.
class Peer {
 public:
  explicit Peer(int answer_after_ms) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, answer_after_ms] {
      const SOCKET link = accept(listener_, nullptr, nullptr);
      if (link == INVALID_SOCKET) return;
      char buffer[2048];
      bool answered = answer_after_ms < 0;
      while (recv(link, buffer, sizeof buffer, 0) > 0) {
        if (answered) continue;
        Sleep(static_cast<DWORD>(answer_after_ms));
        const Bytes reply = EmptyReply();
        send(link, reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()), 0);
        answered = true;
      }
      closesocket(link);
    });
  }
  ~Peer() {
    closesocket(listener_);
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  SOCKET listener_;
  int port_ = 0;
  std::thread thread_;
};

void StopEndsALongWaitAtOnce(Env& env) {
  Peer peer(-1);
  TcpClient client(env, veltrax::ReplyFraming());
  const std::shared_ptr<StopSignal> stop = env.CreateStopSignal();
  Check(stop->WaitHandle() >= 0, "the stop signal has a handle the waits select on");
  client.SetStopSignal(stop);
  Check(client.Connect("127.0.0.1", peer.Port(), 2000) == TcpClient::kConnected,
        "connected to the silent peer");
  std::thread presser([&] {
    Sleep(300);
    stop->Raise();
  });
  uint8_t reply[veltrax::kFrameBlockSize];
  const DWORD start = GetTickCount();
  const int got = client.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 10000);
  const DWORD took = GetTickCount() - start;
  presser.join();
  Check(got == TcpClient::kTimedOut, "a wait ended by Stop answers nothing");
  Check(took >= 250 && took < 1500,
        "Stop raised 300 ms into a wait of 10 s ends it at once (" + std::to_string(took) + " ms)");
  client.Close();
}

void AReplyEndsTheWaitWhenItComes(Env& env) {
  Peer peer(500);
  TcpClient client(env, veltrax::ReplyFraming());
  client.SetStopSignal(env.CreateStopSignal());
  Check(client.Connect("127.0.0.1", peer.Port(), 2000) == TcpClient::kConnected,
        "connected to the late peer");
  uint8_t reply[veltrax::kFrameBlockSize];
  const DWORD start = GetTickCount();
  const int got = client.SendAndReceive(kRequest.data(), 17, reply, sizeof reply, 10000);
  const DWORD took = GetTickCount() - start;
  Check(got == static_cast<int>(EmptyReply().size()), "the reply was received whole");
  Check(took >= 450 && took < 3000,
        "a reply 500 ms late ends a wait of 10 s when it comes (" + std::to_string(took) + " ms)");
  client.Close();
}

// The platform's own calls: a readable wait on a blocking socket ends at
// its deadline and leaves the socket blocking (a receive then waits for the
// receive time-out instead of failing at once).
void TheDeadlineEndsTheWaitAndTheModeStays(Env& env) {
  Peer peer(-1);
  const std::shared_ptr<StopSignal> stop = env.CreateStopSignal();
  const SocketHandle s = env.CreateTcpSocket();
  veltrax::platform::Ipv4Address address;
  veltrax::platform::ParseDottedIpv4("127.0.0.1", &address);
  Check(env.SetNonBlocking(s, true), "the socket set non-blocking to connect");
  const veltrax::platform::ConnectStart started =
      env.StartConnect(s, address, static_cast<uint16_t>(peer.Port()));
  Check(started == veltrax::platform::ConnectStart::Connected ||
            env.WaitWritableOrStop(s, stop.get(), 2000) > 0,
        "the connect finished within the writable wait");
  Check(env.SetNonBlocking(s, false) && env.SetReceiveTimeout(s, 400), "blocking, receives 0.4 s");
  DWORD start = GetTickCount();
  const int ready = env.WaitReadableOrStop(s, stop.get(), 300);
  DWORD took = GetTickCount() - start;
  Check(ready == 0, "nothing to read from the silent peer");
  Check(took >= 250 && took < 1500,
        "a wait of 300 ms ends at its deadline (" + std::to_string(took) + " ms)");
  uint8_t byte = 0;
  start = GetTickCount();
  const veltrax::platform::IoResult received = env.Receive(s, &byte, 1);
  took = GetTickCount() - start;
  Check(received.status != veltrax::platform::IoStatus::Moved, "the receive got nothing");
  Check(took >= 300, "the socket is blocking again after the wait: the receive waited " +
                         std::to_string(took) + " ms for its time-out");
  env.CloseSocket(s);
}

}  // namespace

int main() {
  Env& env = veltrax::platform::SystemEnv();
  if (!env.StartSocketLibrary()) {
    std::printf("  FAIL the socket library did not start\n");
    return 1;
  }
  StopEndsALongWaitAtOnce(env);
  AReplyEndsTheWaitWhenItComes(env);
  TheDeadlineEndsTheWaitAndTheModeStays(env);
  env.StopSocketLibrary();
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
