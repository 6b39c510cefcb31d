#include "simulation/reference_walker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "simulation/table_rules.h"

namespace veltrax::simulation {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::sim::Network;
using platform::sim::Scheduler;

// The TCP client's constants.
constexpr uint32_t kConnectTimeoutMs = 1000;
constexpr int kConnectTries = 3;
constexpr uint32_t kConnectPauseMs = 300;
constexpr uint32_t kReceiveTimeoutOptionMs = 1500;
constexpr uint32_t kPartialSendPauseMs = 20;
constexpr uint32_t kReadablePollPauseMs = 5;
constexpr uint32_t kDrainPollPauseMs = 1;
constexpr int kBufferSize = 1500;

// The workers' constants.
constexpr int kOpenConnectCalls = 3;
constexpr int kBudgetAtStart = 5;
constexpr int kBudgetRestored = 10;
constexpr int kSendAttempts = 5;
constexpr uint32_t kSendTimeoutMs = 3000;
constexpr uint32_t kPauseAfterAckMs = 30;
constexpr int kSendReconnectCalls = 3;
constexpr int kReceiveAttempts = 5;
constexpr uint32_t kReceiveTimeoutMs = 500;
constexpr uint32_t kDrainQuietMs = 1000;
constexpr int kReceiveReconnectCalls = 4;
constexpr int kDeleteAttempts = 3;
constexpr uint32_t kDeleteTimeoutMs = 200;

// The relay login's.
constexpr int kSendLoginAttempts = 5;
constexpr int kOtherLoginAttempts = 3;
constexpr uint32_t kLoginExchangeMs = 1000;
constexpr uint32_t kLoginPauseMs = 200;
constexpr uint64_t kLoginLimitMs = 10000;
constexpr uint16_t kLoginCommand = 3331;
constexpr size_t kLoginRecordSize = 24;
constexpr size_t kPasswordField = 12;
constexpr size_t kLoginResultAt = 31;  // in the reply frame
constexpr uint32_t kLoginAccepted = 3, kLoginNotRegistered = 4, kLoginWrongPassword = 5;

// Final states.
constexpr int32_t kConnectError = 4, kTransferFailed = 5, kNotRegistered = 7, kWrongPassword = 8,
                  kTimeout = 9, kCommError = 10;

// Frame layout: offsets from StartMark; a reply is one byte further on.
constexpr uint8_t kStartMark = 2, kReplyMark = 102;
constexpr size_t kLengthAt = 1, kCountAt = 3, kSizeAt = 5, kCommandAt = 8, kOperationAt = 10;
constexpr size_t kHeaderSize = 15, kCrcSize = 2, kAheadOfLength = 7, kHeaderInLength = 8;
constexpr size_t kReplyRecordAt = 1 + kHeaderSize;
constexpr uint16_t kOperationBase = 3552;
constexpr int kStatusShift = 12;
constexpr uint32_t kEndOfTable = 1, kRefused = 2, kNoRecordHere = 4;

// Operation codes of the requests.
constexpr uint16_t OpWrite = 0, OpReadBlock = 2, OpReadRecord = 3, OpReadNamed = 5;

// The tables the walk treats apart from the numbered ones.
constexpr uint16_t kKeyedTable = 1216, kNamedTable = 1992, kBlockTable = 1999;
constexpr uint32_t kLastSecondKey = 7, kThirdKeyLimit = 11;
constexpr size_t kKeySize = 12, kNameRequestSize = 140, kNameUsed = 30;

// The shortest record each table's reply may carry (0: any), and the last
// number a receive of the whole table asks for: the scales' own rules.
uint16_t MinimumRecordSize(uint16_t table) {
  const TableRules* rules = RulesOf(table);
  return rules == nullptr || rules->any_size ? 0 : rules->record_size;
}
uint64_t WholeTableTop(uint16_t table) {
  const TableRules* rules = RulesOf(table);
  return rules == nullptr ? 0 : rules->whole_table_last;
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Write16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Write32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The reply check: at least a header came, the reply mark and the start
// mark open it, and its count times its size plus 8 is its Length.
bool ValidReply(const uint8_t* reply, int received) {
  if (received < static_cast<int>(kHeaderSize)) return false;
  if (reply[0] != kReplyMark || reply[1] != kStartMark) return false;
  const uint32_t count = Read16(reply + 1 + kCountAt), size = Read16(reply + 1 + kSizeAt);
  return count * size + kHeaderInLength == Read16(reply + 1 + kLengthAt);
}

// The login reply is a frame without the reply mark.
bool ValidFrame(const uint8_t* frame) {
  if (frame[0] != kStartMark) return false;
  const uint32_t count = Read16(frame + kCountAt), size = Read16(frame + kSizeAt);
  return count * size + kHeaderInLength == Read16(frame + kLengthAt);
}

uint32_t StatusOf(const uint8_t* reply) { return Read16(reply + 1 + kOperationAt) >> kStatusShift; }

std::string Trimmed(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && uint8_t(text[from]) <= ' ') ++from;
  while (to > from && uint8_t(text[to - 1]) <= ' ') --to;
  return text.substr(from, to - from);
}

// The TCP client of the rules on the simulated network: a connect of three
// tries with a 300 ms pause after each that did not complete, an exchange
// that sends and takes what one receive returns, and a drain.
class Line {
 public:
  Line(Scheduler& scheduler, Network& network, uint16_t port,
       std::function<bool(uint64_t, const Bytes&)> answered_by)
      : scheduler_(scheduler),
        network_(network),
        port_(port),
        answered_by_(std::move(answered_by)) {}
  ~Line() { Close(); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  bool Aborted() const { return scheduler_.Aborting(); }
  uint64_t Now() const { return scheduler_.Now(); }
  void Pause(uint64_t ms) { scheduler_.Sleep(ms); }

  // 0 when connected, -4 after three tries. The simulated platform needs a
  // fresh socket for each try.
  int Connect() {
    Close();
    static const platform::Ipv4Address kLoopback{{127, 0, 0, 1}};
    for (int attempt = 0; attempt < kConnectTries && !Aborted(); ++attempt) {
      const platform::SocketHandle socket = network_.Create();
      network_.SetReceiveTimeout(socket, kReceiveTimeoutOptionMs);
      network_.SetNonBlocking(socket, true);
      const platform::ConnectStart start = network_.StartConnect(socket, kLoopback, port_);
      bool up = start == platform::ConnectStart::Connected;
      if (start == platform::ConnectStart::Pending)
        up = network_.WaitWritable(socket, kConnectTimeoutMs) > 0 &&
             !network_.HasPendingError(socket);
      if (up) {
        network_.SetNonBlocking(socket, false);
        socket_ = socket;
        read_ = 0;
        return 0;
      }
      network_.Close(socket);
      Pause(kConnectPauseMs);
    }
    return -4;
  }

  void Close() {
    if (socket_ == platform::kNoSocket) return;
    network_.Close(socket_);
    socket_ = platform::kNoSocket;
  }

  // The reply's byte count, or -1 once the time-out passed. A reply is what
  // one receive returns: bytes of it beyond one answer go with the buffer,
  // bytes that come later are the next receive's.
  int SendAndReceive(const Bytes& message, uint8_t* reply, uint32_t timeout_ms) {
    const uint64_t start = Now();
    while (Now() - start <= timeout_ms && !Aborted()) {
      if (!SendWhole(message, start, timeout_ms)) {
        Pause(kPartialSendPauseMs);
        continue;
      }
      for (;;) {
        if (Aborted() || Now() - start > timeout_ms) return -1;
        if (socket_ != platform::kNoSocket && network_.WaitReadable(socket_, timeout_ms) > 0) break;
        Pause(kReadablePollPauseMs);
      }
      std::memset(reply, 0, 4);
      int error = 0;
      const int received = network_.Receive(socket_, reply, kBufferSize, &error);
      last_at_ = read_;
      if (received > 0) {
        read_ += static_cast<uint64_t>(received);
        // Whatever the walk makes of these bytes (an answer, or a reply
        // that is none, which moves it on to the next attempt at once),
        // it rests on luck unless the scale sent them for this message.
        if (answered_by_ && !answered_by_(last_at_, message)) lucky_ = true;
        return received;
      }
      // Closed or failed: the message goes again, until the time-out.
    }
    return -1;
  }

  // -1 once nothing came for the time-out, 0 when the peer closed, below 0
  // on a receive error; what it reads is thrown away.
  int DrainUntilQuiet(uint32_t timeout_ms) {
    uint8_t discard[kBufferSize];
    uint64_t start = Now();
    for (;;) {
      if (Aborted() || Now() - start > timeout_ms) return -1;
      if (socket_ == platform::kNoSocket || network_.WaitReadable(socket_, timeout_ms) <= 0) {
        Pause(kDrainPollPauseMs);
        continue;
      }
      int error = 0;
      const int received = network_.Receive(socket_, discard, kBufferSize, &error);
      if (received <= 0) return received < 0 ? -1 : 0;
      read_ += static_cast<uint64_t>(received);
      start = Now();
    }
  }

 private:
  // One send call takes the whole message on a real blocking socket; the
  // simulated network may move only part of it, and then the rest follows
  // after the rules' pause, so the frame stays whole on the stream. False
  // when nothing of it could go (the caller sends it again from its start)
  // or the connection went in the middle of it.
  bool SendWhole(const Bytes& message, uint64_t start, uint32_t timeout_ms) {
    if (socket_ == platform::kNoSocket) return false;
    size_t at = 0;
    while (at < message.size()) {
      int error = 0;
      const int moved = network_.Send(socket_, message.data() + at,
                                      static_cast<int>(message.size() - at), &error);
      if (moved > 0) {
        at += static_cast<size_t>(moved);
      } else if (at == 0 || !platform::sim::IsWouldBlock(error)) {
        return false;
      }
      if (at < message.size()) {
        if (Aborted() || Now() - start > timeout_ms) return false;
        Pause(kPartialSendPauseMs);
      }
    }
    return true;
  }

  Scheduler& scheduler_;
  Network& network_;
  const uint16_t port_;
  const std::function<bool(uint64_t, const Bytes&)> answered_by_;
  platform::SocketHandle socket_ = platform::kNoSocket;
  uint64_t read_ = 0;     // bytes read on the connection
  uint64_t last_at_ = 0;  // where the last reply began in its stream
  bool lucky_ = false;

 public:
  // Whether the walk acted on bytes the scale had not sent for the message
  // it waited on (see WalkOutcome::lucky).
  bool Lucky() const { return lucky_; }
  // The walk took something whose rightness it cannot know.
  void Gamble() { lucky_ = true; }
};

// Up to three Connect calls; false when all failed.
bool OpenConnection(Line& line) {
  for (int call = 0; call < kOpenConnectCalls && !line.Aborted(); ++call) {
    if (line.Connect() == 0) return true;
  }
  return false;
}

void Reconnect(Line& line, int calls) {
  line.Close();
  for (int call = 0; call < calls && !line.Aborted(); ++call) {
    if (line.Connect() == 0) return;
  }
}

// 0 when the relay accepted the login, else the final state.
int32_t RelayLogin(Line& line, const WalkJob& job, int attempts) {
  const uint64_t start = line.Now();
  const std::string password = Trimmed(job.password).substr(0, kPasswordField);
  std::vector<uint8_t> record(kLoginRecordSize, 0);
  Write32(record.data(), job.scale_id);
  std::copy(password.begin(), password.end(), record.begin() + 4);
  const Bytes frame = WalkerFrame(kLoginCommand, OpWrite, record);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    uint8_t reply[kBufferSize] = {};
    if (line.Now() - start > kLoginLimitMs) return kTimeout;
    const int received = line.SendAndReceive(frame, reply, kLoginExchangeMs);
    if (received < 0) return kCommError;
    if (received >= static_cast<int>(kHeaderSize) && ValidFrame(reply)) {
      const uint32_t result = Read32(reply + kLoginResultAt);
      if (result == kLoginNotRegistered) return kNotRegistered;
      if (result == kLoginWrongPassword) return kWrongPassword;
      if (result == kLoginAccepted) return 0;
    }
    line.Pause(kLoginPauseMs);
  }
  return kConnectError;
}

int32_t SendFrames(Line& line, const WalkJob& job) {
  int budget = kBudgetAtStart;
  for (const Bytes& frame : job.frames) {
    for (;;) {
      bool acknowledged = false;
      for (int attempt = 0; attempt < kSendAttempts && !acknowledged; ++attempt) {
        if (line.Aborted()) return kTransferFailed;
        uint8_t reply[kBufferSize] = {};
        const int received = line.SendAndReceive(frame, reply, kSendTimeoutMs);
        if (!ValidReply(reply, received)) continue;
        budget = kBudgetRestored;
        const uint32_t status = StatusOf(reply);
        if (status == kEndOfTable || status == kRefused) return kTransferFailed;
        line.Pause(kPauseAfterAckMs);
        acknowledged = true;
      }
      if (acknowledged) break;
      if (!job.lan || budget <= 0) return kTransferFailed;
      Reconnect(line, kSendReconnectCalls);
      --budget;
    }
  }
  return kWalkDone;
}

int32_t DeleteFrames(Line& line, const WalkJob& job) {
  for (const Bytes& frame : job.frames) {
    bool acknowledged = false;
    for (int attempt = 0; attempt < kDeleteAttempts && !acknowledged && !line.Aborted();
         ++attempt) {
      uint8_t reply[kBufferSize] = {};
      acknowledged = ValidReply(reply, line.SendAndReceive(frame, reply, kDeleteTimeoutMs));
    }
    if (!acknowledged) return kTransferFailed;
  }
  return kWalkDone;
}

// The table walk of the receive worker, one request outstanding at a time.
int32_t ReceiveTable(Line& line, const WalkJob& job, std::vector<Bytes>& records) {
  const uint16_t table = job.table;
  // The number does not wrap: the walk ends past the top of 32 bits.
  uint64_t current = static_cast<uint32_t>(job.from_no);
  const uint64_t upper = job.from_no == 0 && job.to_no == 0
                             ? WholeTableTop(table)
                             : uint64_t(static_cast<uint32_t>(job.to_no));
  std::array<uint32_t, 3> key = {0, 1, 1};
  std::string last_name;
  int budget = kBudgetAtStart;
  while (current <= upper) {
    Bytes request;
    if (table == kKeyedTable) {
      Bytes record(kKeySize);
      for (size_t i = 0; i < 3; ++i) Write32(record.data() + 4 * i, key[i]);
      request = WalkerFrame(table, OpReadRecord, record);
    } else if (table == kNamedTable) {
      Bytes record(kNameRequestSize, 0);
      std::copy(last_name.begin(), last_name.end(), record.begin());
      request = WalkerFrame(table, OpReadNamed, record);
    } else {
      Bytes record(4);
      Write32(record.data(), static_cast<uint32_t>(current));
      request = WalkerFrame(table, table == kBlockTable ? OpReadBlock : OpReadRecord, record);
    }
    bool taken = false;  // a reply moved the walk on
    bool over = false;   // the table ended
    while (!taken && !over) {
      for (int attempt = 0; attempt < kReceiveAttempts && !taken && !over; ++attempt) {
        if (line.Aborted()) return kTransferFailed;
        uint8_t reply[kBufferSize] = {};
        const int received = line.SendAndReceive(request, reply, kReceiveTimeoutMs);
        if (!ValidReply(reply, received)) continue;
        budget = kBudgetRestored;
        const uint32_t status = StatusOf(reply);
        if (status == kEndOfTable) {
          over = true;
        } else if (status == kNoRecordHere) {
          if (table == kKeyedTable && key[1] < kLastSecondKey) {
            key = {key[0], key[1] + 1, 1};
            taken = true;
          } else if (table == kKeyedTable && key[0] == 0) {
            key = {1, 1, 1};
            taken = true;
          } else {
            over = true;
          }
        } else {
          const uint8_t* got = reply + kReplyRecordAt;
          const uint16_t size = Read16(reply + 1 + kSizeAt);
          bool stale = false;
          if (table == kKeyedTable) {
            Bytes asked(kKeySize);
            for (size_t i = 0; i < 3; ++i) Write32(asked.data() + 4 * i, key[i]);
            stale = !std::equal(asked.begin(), asked.end(), got);
          } else if (table != kNamedTable) {
            stale = Read32(got) < current;
          }
          if (stale) {
            line.DrainUntilQuiet(kDrainQuietMs);
            continue;
          }
          if (size < MinimumRecordSize(table)) return kTransferFailed;
          // A record whose bytes did not all come in the one receive is
          // taken with the buffer's zeros in their place: right, where it
          // is, only by chance.
          if (static_cast<size_t>(received) < kReplyRecordAt + size) line.Gamble();
          const size_t kept = std::min<size_t>(size, kBufferSize - kReplyRecordAt);
          records.emplace_back(got, got + kept);
          taken = true;
          if (table == kKeyedTable) {
            if (key[2] < kThirdKeyLimit) {
              ++key[2];
            } else if (key[1] < kLastSecondKey) {
              key = {key[0], key[1] + 1, 1};
            } else if (key[0] == 0) {
              key = {1, 1, 1};
            } else {
              // The last key of the walk: it ends after this record, whatever
              // the bound.
              over = true;
            }
          } else if (table == kNamedTable) {
            last_name = Trimmed(std::string(got, got + kNameUsed));
          } else {
            current = Read32(got);
          }
        }
      }
      if (taken || over) break;
      if (!job.lan || budget <= 0) return kTransferFailed;
      Reconnect(line, kReceiveReconnectCalls);
      --budget;
    }
    if (over) break;
    ++current;
  }
  return kWalkDone;
}

}  // namespace

uint16_t WalkerCrc16(const uint8_t* bytes, size_t count) {
  static const std::array<uint16_t, 256> kTable = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint16_t value = static_cast<uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit)
        value = static_cast<uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
      table[i] = value;
    }
    return table;
  }();
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i)
    crc = static_cast<uint16_t>(kTable[((crc >> 8) ^ bytes[i]) & 0xFF] ^ (crc << 8));
  return crc;
}

std::vector<uint8_t> WalkerFrame(uint16_t command, uint16_t op_code,
                                 const std::vector<uint8_t>& record) {
  const size_t length = record.size() + kHeaderInLength;
  Bytes frame(kAheadOfLength + length + kCrcSize, 0);
  frame[0] = kStartMark;
  Write16(frame.data() + kLengthAt, static_cast<uint16_t>(length));
  Write16(frame.data() + kCountAt, 1);
  Write16(frame.data() + kSizeAt, static_cast<uint16_t>(record.size()));
  Write16(frame.data() + kCommandAt, command);
  Write16(frame.data() + kOperationAt, static_cast<uint16_t>(kOperationBase + op_code));
  std::copy(record.begin(), record.end(), frame.begin() + kHeaderSize);
  // The CRC covers Length up to the end of the records, high byte first.
  const uint16_t crc = WalkerCrc16(frame.data() + kLengthAt, length + kAheadOfLength - kLengthAt);
  frame[kHeaderSize + record.size()] = static_cast<uint8_t>(crc >> 8);
  frame[kHeaderSize + record.size() + 1] = static_cast<uint8_t>(crc);
  return frame;
}

void WalkRow(Scheduler& scheduler, Network& network, const WalkJob& job, WalkOutcome* out) {
  Line line(scheduler, network, job.port, job.answered_by);
  int32_t state = kWalkDone;
  if (!OpenConnection(line)) {
    state = kConnectError;
  } else if (!job.lan) {
    state = RelayLogin(line, job,
                       job.kind == WalkKind::Send ? kSendLoginAttempts : kOtherLoginAttempts);
  }
  if (state == kWalkDone) {
    switch (job.kind) {
      case WalkKind::Send:
        state = SendFrames(line, job);
        break;
      case WalkKind::Receive:
        state = ReceiveTable(line, job, out->records);
        break;
      case WalkKind::Delete:
        state = DeleteFrames(line, job);
        break;
    }
  }
  line.Close();
  out->cut_short = scheduler.Aborting();
  out->state = out->cut_short ? kTransferFailed : state;
  out->ended_at = scheduler.Now();
  out->lucky = line.Lucky();
}

}  // namespace veltrax::simulation
