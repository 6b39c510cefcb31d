// Frames and a blocking loopback client for the simulator tests.
#include "scale_sim/support/sim_client.h"

#include <cerrno>
#include <chrono>

namespace veltrax::testing {
namespace {

// Builds request frames, cuts the bytes arriving on a loopback socket into replies, and checks and
// unpacks them. Exchange joins the steps: Send, ReceiveOne, then ParseReply. Bytes past the first
// reply stay in pending_ for the next receive, until Connect or Close drops them. The caller tells
// ParseReply whether the leading mark is expected, while the splitting detects it from the first
// byte.
constexpr uint16_t kOperationBase = 3552;
constexpr uint8_t kReplyMark = 102;

uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Bytes a complete reply needs, judged from what arrived so far; 0 while the
// header is not in yet.
size_t WholeSize(const Bytes& b) {
  const size_t at = (!b.empty() && b[0] == kReplyMark) ? 1 : 0;
  // The length field ends at the third byte of the frame, so nothing can be judged before that.
  if (b.size() < at + 3) return 0;
  // The length field counts 9 bytes less than the frame: a 24 byte record gives length 32 and a
  // frame of 41 bytes.
  return at + Rd16(&b[at + 1]) + 9;
}

}  // namespace

// CRC-16 with polynomial 0x1021, start value 0 and the highest bit first, worked out bit by bit
// without a table. A single byte 0x01 gives 0x1021, and no bytes give 0.
uint16_t BitwiseCrc16(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= uint16_t(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A size below 4 keeps just the low bytes of the number.
Bytes NumberedRecord(size_t size, uint32_t number, uint8_t fill) {
  Bytes r(size, fill);
  const Bytes n = Le32(number);
  for (size_t i = 0; i < 4 && i < size; ++i) r[i] = n[i];
  return r;
}

Bytes MakeFrame(uint16_t command, uint16_t op_code, uint16_t record_size, const Bytes& records) {
  // Only whole records count; leftover bytes are not sent. A record_size of 0 gives a frame
  // without records and avoids a division by zero.
  const uint16_t count = record_size ? uint16_t(records.size() / record_size) : 0;
  const uint16_t length = uint16_t(count * record_size + 8);
  Bytes f = {2,
             uint8_t(length),
             uint8_t(length >> 8),
             uint8_t(count),
             uint8_t(count >> 8),
             uint8_t(record_size),
             uint8_t(record_size >> 8),
             0,
             uint8_t(command),
             uint8_t(command >> 8),
             uint8_t(kOperationBase + op_code),
             uint8_t((kOperationBase + op_code) >> 8),
             0,
             0,
             0};
  f.insert(f.end(), records.begin(), records.begin() + count * record_size);
  // The checksum leaves out the start byte and is stored high byte first, unlike the other
  // two-byte fields.
  const uint16_t crc = BitwiseCrc16(f.data() + 1, f.size() - 1);
  f.push_back(uint8_t(crc >> 8));
  f.push_back(uint8_t(crc));
  return f;
}

// Header fields are filled in before the length and checksum are checked, so they can hold values
// while ok is false. raw is kept in every case, and record is filled only for a reply that passes.
Reply ParseReply(const Bytes& raw, bool plain) {
  Reply r;
  r.raw = raw;
  const size_t at = plain ? 0 : 1;
  // 15 header bytes and 2 checksum bytes are the least a reply can have. The size is tested first,
  // so the byte reads after it stay in range.
  if (raw.size() < at + 17 || (!plain && raw[0] != kReplyMark) || raw[at] != 2) return r;
  const uint8_t* f = raw.data() + at;
  const uint16_t length = Rd16(f + 1);
  r.record_count = Rd16(f + 3);
  r.record_size = Rd16(f + 5);
  r.command = Rd16(f + 8);
  r.operation = Rd16(f + 10);
  // The status is the top four bits of the operation: 0x4000 gives 4.
  r.status = uint8_t(r.operation >> 12);
  // The product is taken in 32 bits, where the largest counts still fit. Extra bytes after the
  // frame fail here too.
  if (uint32_t(r.record_count) * r.record_size + 8 != length || raw.size() != at + length + 9u)
    return r;
  // For length 32 the checksum covers 38 bytes from f[1] and is itself found in f[39] and f[40].
  const uint16_t crc = BitwiseCrc16(f + 1, length + 6);
  if (f[length + 7] != uint8_t(crc >> 8) || f[length + 8] != uint8_t(crc)) return r;
  r.record.assign(f + 15, f + 15 + size_t(r.record_count) * r.record_size);
  r.ok = true;
  return r;
}

SimClient::~SimClient() { sim::net::Close(socket_); }

bool SimClient::Connect(uint16_t port) {
  sim::net::Close(socket_);
  // Leftovers of the old connection would otherwise be taken for the start of a new reply.
  pending_.clear();
  socket_ = sim::net::Connect("127.0.0.1", port, 2000);
  return socket_ != sim::net::kNoSocket;
}

void SimClient::Close() {
  sim::net::Close(socket_);
  // Without this the destructor would close the same socket number a second time.
  socket_ = sim::net::kNoSocket;
  pending_.clear();
}

bool SimClient::Send(const Bytes& bytes) {
  return sim::net::SendAll(socket_, bytes.data(), bytes.size());
}

Bytes SimClient::ReceiveOne(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  last_reads_ = 0;
  for (;;) {
    const size_t whole = WholeSize(pending_);
    if (whole && pending_.size() >= whole) {
      Bytes out(pending_.begin(), pending_.begin() + whole);
      pending_.erase(pending_.begin(), pending_.begin() + whole);
      return out;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || sim::net::WaitReadable(socket_, int(left)) != sim::net::Wait::Ready) break;
    uint8_t buffer[2048];
    const long n = sim::net::Receive(socket_, buffer, sizeof buffer);
    if (n <= 0) break;
    ++last_reads_;
    pending_.insert(pending_.end(), buffer, buffer + n);
  }
  Bytes out;
  out.swap(pending_);
  return out;
}

Bytes SimClient::ReceiveFor(int ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  Bytes out;
  out.swap(pending_);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || sim::net::WaitReadable(socket_, int(left)) != sim::net::Wait::Ready)
      return out;
    uint8_t buffer[2048];
    const long n = sim::net::Receive(socket_, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.insert(out.end(), buffer, buffer + n);
  }
}

Reply SimClient::Exchange(const Bytes& frame, bool plain) {
  // A failed send gives an empty reply whose ok is false, so callers need just one check.
  if (!Send(frame)) return Reply{};
  return ParseReply(ReceiveOne(), plain);
}

bool SimClient::PeerClosed(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    const sim::net::Wait w = sim::net::WaitReadable(socket_, int(left));
    if (w == sim::net::Wait::Error) return true;
    if (w == sim::net::Wait::Timeout) return false;
    uint8_t buffer[2048];
    if (sim::net::Receive(socket_, buffer, sizeof buffer) <= 0) return true;
  }
}

bool SimClient::PeerReset(int timeout_ms) {
  if (sim::net::WaitReadable(socket_, timeout_ms) != sim::net::Wait::Ready) return false;
  uint8_t buffer[2048];
  long got;
  while ((got = sim::net::Receive(socket_, buffer, sizeof buffer)) > 0) {
  }
  return got < 0 && errno == ECONNRESET;
}

Bytes LoginFrame(uint32_t scale_id, const std::string& password) {
  Bytes record = Le32(scale_id);
  Bytes field(12, 0);
  // A longer password is cut at 12 bytes and a shorter one padded with zeros, so a full field has
  // no terminator.
  for (size_t i = 0; i < password.size() && i < 12; ++i) field[i] = uint8_t(password[i]);
  record.insert(record.end(), field.begin(), field.end());
  record.resize(24, 0);
  return MakeFrame(3331, 0, 24, record);
}

// The result is the four bytes at offset 16, low byte first; -1 stands for a bad or short reply.
int LoginResultOf(const Reply& reply) {
  if (!reply.ok || reply.record.size() < 20) return -1;
  const uint8_t* p = &reply.record[16];
  // The top byte is widened to unsigned first, because shifting it by 24 could reach the sign bit
  // of an int.
  return int(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

}  // namespace veltrax::testing
