// Whole jobs through the exported functions against scale-sim (run as its
// own process on 127.0.0.1), each beside a bare client doing the same
// exchanges with the same scale-sim. Prints one line per figure:
//   <row> <library> <reference> <unit>
// bench/run.sh turns these into the ratio table.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.h"
#include "platform/system_env.h"
#include "protocol/transfer_frame.h"
#include "records/delete_request_list.h"
#include "records/table_1207.h"
#include "veltrax.h"

extern char** environ;

namespace veltrax::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The headless dialog's end: a 0.5 s pause, then four 0.5 s ticks. The
// protocol fixes it; the transfer figures leave it out.
constexpr double kEndWaitSeconds = 2.5;
constexpr int kPauseAfterFrameMs = 30;
constexpr int kWorkerStartGapMs = 5;

double SelfCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// scale-sim as a child process; its ports from the lines it prints.
class SimProcess {
 public:
  SimProcess(int scales, const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    std::vector<std::string> args = {VELTRAX_SCALE_SIM_PROGRAM, "--scales", std::to_string(scales),
                                     "--base-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256];
    while (static_cast<int>(ports_.size()) < scales && std::fgets(line, sizeof line, lines)) {
      const char* colon = std::strrchr(line, ':');
      if (std::strncmp(line, "scale ", 6) == 0 && colon != nullptr)
        ports_.push_back(static_cast<uint16_t>(std::atoi(colon + 1)));
    }
    lines_ = lines;
    if (static_cast<int>(ports_.size()) != scales) std::abort();
  }
  ~SimProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    std::fclose(lines_);
  }
  const std::vector<uint16_t>& Ports() const { return ports_; }
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = 0;
  std::vector<uint16_t> ports_;
  FILE* lines_ = nullptr;
};

// --- the bare client ---------------------------------------------------

int Connect(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) std::abort();
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// One frame out, its whole reply (102, then a frame of Length + 9 bytes) in.
bool Exchange(int fd, const uint8_t* frame, size_t size, uint8_t* reply) {
  if (send(fd, frame, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return false;
  size_t have = 0;
  size_t want = reply_layout::kMinimumSize;
  while (have < want) {
    const ssize_t got = recv(fd, reply + have, kFrameBlockSize + 1 - have, 0);
    if (got <= 0) return false;
    have += static_cast<size_t>(got);
    if (have >= reply_layout::kLength + 2)
      want = 1 + (reply[reply_layout::kLength] | reply[reply_layout::kLength + 1] << 8) +
             frame_layout::kFrameOverhead;
  }
  return true;
}

std::vector<std::vector<uint8_t>> FrameBlocks(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + kFrameBlockSize <= bytes.size(); at += kFrameBlockSize) {
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    frames.emplace_back(block, block + FrameWireSize(block));
  }
  return frames;
}

// Sends frames to every port, one thread a scale started 5 ms apart, with
// the pause behind each frame; wall seconds until the last reply.
double BareSend(const std::vector<uint16_t>& ports, const std::vector<std::vector<uint8_t>>& frames,
                int pause_ms) {
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (uint16_t port : ports) {
    threads.emplace_back([port, &frames, pause_ms] {
      const int fd = Connect(port);
      std::vector<uint8_t> reply(kFrameBlockSize + 1);
      for (const auto& f : frames) {
        if (!Exchange(fd, f.data(), f.size(), reply.data())) break;
        if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
      }
      close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerStartGapMs));
  }
  for (std::thread& t : threads) t.join();
  return Seconds(start);
}

// Asks for records 1, 2, ... as the scale answers (each reply names the
// record it holds; status 1 or 4 ends the table) and writes each line.
int BareReceive(uint16_t port, const std::string& out_path) {
  const int fd = Connect(port);
  FILE* out = std::fopen(out_path.c_str(), "wb");
  std::fwrite("\xFF\xFE", 1, 2, out);
  uint8_t frame[kFrameBlockSize];
  std::vector<uint8_t> reply(kFrameBlockSize + 1);
  uint32_t current = 1;
  int records = 0;
  std::string bytes;
  for (;;) {
    BuildFrameHeader(frame, 1207, 4, OpReadRecord, 1);
    PutU32Le(frame + frame_layout::kPayload, current);
    SealFrame(frame, sizeof frame);
    if (!Exchange(fd, frame, FrameWireSize(frame), reply.data())) break;
    const unsigned status = reply[reply_layout::kOperation + 1] >> 4;
    if (status == 1 || status == 4) break;
    const size_t size = reply[reply_layout::kRecordSize] | reply[reply_layout::kRecordSize + 1]
                                                               << 8;
    const uint8_t* record = reply.data() + reply_layout::kPayload;
    const std::u16string line =
        records::WriteItemLine(
            record, size,
            records::LineContext{false, platform::SystemEnv().LocalNow(), &platform::SystemEnv()}) +
        u"\r\n";
    bytes.clear();
    for (char16_t c : line) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
    current =
        (record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24) + 1;
    ++records;
  }
  std::fclose(out);
  close(fd);
  return records;
}

// --- the library side ---------------------------------------------------

// A fresh application folder whose ScaleAddress.ini names the ports.
std::string AppFolder(const std::vector<uint16_t>& ports, const std::string& name) {
  const std::string folder = ScratchFolder() + name + "/";
  std::system(("mkdir -p '" + folder + "'").c_str());
  std::string ini = "[Scale]\r\nLANMode=1\r\n";
  for (size_t k = 0; k < ports.size(); ++k) {
    ini += "[" + std::to_string(k + 1) + "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(ports[k]) +
           "\r\n";
  }
  WriteFile(folder + "ScaleAddress.ini", ini);
  SetApplicationPath(folder.c_str());
  return folder;
}

std::string ScaleList(size_t count) {
  std::string list;
  for (size_t k = 1; k <= count; ++k) list += (k > 1 ? "," : "") + std::to_string(k);
  return list;
}

void Row(const std::string& name, double library, double reference, const char* unit) {
  std::printf("%s\t%.6g\t%.6g\t%s\n", name.c_str(), library, reference, unit);
  std::fflush(stdout);
}

// Writes an item host file of frames_per_scale frames (seven records each)
// into folder and returns its frames as the converter makes them.
std::vector<std::vector<uint8_t>> ItemHostFileFrames(const std::string& folder,
                                                     int frames_per_scale) {
  WriteFile(folder + "items.txt", ItemFile(frames_per_scale * 7, false));
  records::ConverterInput input;
  input.host_data_path = Widen(folder + "items.txt");
  input.frame_path = Widen(folder + "frames.dat");
  input.data_type = 1207;
  records::ConvertTable1207(platform::SystemEnv(), input);
  return FrameBlocks(folder + "frames.dat");
}

// Frames of items (seven records each) to n scales: the library's transfer
// time (its fixed end wait taken off) beside the bare loop's: one thread a
// scale that sends, reads the reply and sleeps 30 ms.
void SendRows(int scales, int frames_per_scale) {
  SimProcess sim(scales, {});
  const std::string folder = AppFolder(sim.Ports(), "send" + std::to_string(scales));
  const std::string host = folder + "items.txt";
  const auto frames = ItemHostFileFrames(folder, frames_per_scale);

  auto start = Clock::now();
  const int result = SendDataToScale(ScaleList(sim.Ports().size()).c_str(), 1207, host.c_str(), 0);
  const double library = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "send to %d scales answered %d\n", scales, result);

  const double reference = BareSend(sim.Ports(), frames, kPauseAfterFrameMs);
  Row("send " + std::to_string(frames.size()) + " frames, " + std::to_string(scales) + " scales",
      library, reference, "s");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The library's CPU per frame beside the bare loop's, in rounds that take
// turns (library, bare, library, bare, ...) against one scale-sim, so that
// what else runs on the machine weighs on both alike; the medians of the
// rounds (BENCH_ROUNDS, 3 by default), each round on stderr.
void CpuPerFrameRow(int scales, int frames_per_scale) {
  SimProcess sim(scales, {});
  const std::string folder = AppFolder(sim.Ports(), "cpu" + std::to_string(scales));
  const std::string host = folder + "items.txt";
  const auto frames = ItemHostFileFrames(folder, frames_per_scale);
  const double sent = static_cast<double>(frames.size()) * scales;
  const char* rounds_text = std::getenv("BENCH_ROUNDS");
  const int rounds =
      rounds_text != nullptr && std::atoi(rounds_text) > 0 ? std::atoi(rounds_text) : 3;
  std::vector<double> library, reference;
  for (int round = 0; round < rounds; ++round) {
    double cpu = SelfCpuSeconds();
    const int result =
        SendDataToScale(ScaleList(sim.Ports().size()).c_str(), 1207, host.c_str(), 0);
    library.push_back((SelfCpuSeconds() - cpu) / sent * 1e6);
    if (result != 0) std::fprintf(stderr, "send to %d scales answered %d\n", scales, result);
    cpu = SelfCpuSeconds();
    BareSend(sim.Ports(), frames, kPauseAfterFrameMs);
    reference.push_back((SelfCpuSeconds() - cpu) / sent * 1e6);
    std::fprintf(stderr, "  round %d: %.1f us against %.1f us, %.3f\n", round + 1, library.back(),
                 reference.back(), library.back() / reference.back());
  }
  const std::string what =
      std::to_string(frames.size()) + " frames, " + std::to_string(scales) + " scales";
  Row("CPU per frame sent, " + what, Median(library), Median(reference), "us");
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // The whole bench process at its peak, the bare client's threads included.
  Row("peak memory, " + std::to_string(scales) + " scales", r.ru_maxrss / 1024.0, 0, "MB");
}

// Fills every scale of sim with the same items, as fast as they answer: a
// bare send without the pause.
void FillWithItems(const SimProcess& sim, const std::string& folder, int records) {
  const std::string host = folder + "items.txt";
  WriteFile(host, ItemFile(records, false));
  records::ConverterInput input;
  input.host_data_path = Widen(host);
  input.frame_path = Widen(folder + "frames.dat");
  input.data_type = 1207;
  records::ConvertTable1207(platform::SystemEnv(), input);
  BareSend(sim.Ports(), FrameBlocks(folder + "frames.dat"), 0);
}

void ReceiveRow(int records) {
  SimProcess sim(1, {});
  const std::string folder = AppFolder(sim.Ports(), "recv");
  FillWithItems(sim, folder, records);

  auto start = Clock::now();
  const int result = RecvDataFromScale(1, 1207, 0, 0, (folder + "lib.txt").c_str());
  const double library = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "receive answered %d\n", result);
  start = Clock::now();
  const int got = BareReceive(sim.Ports()[0], folder + "bare.txt");
  const double reference = Seconds(start);
  if (got != records || ReadFile(folder + "lib.txt") != ReadFile(folder + "bare.txt"))
    std::fprintf(stderr, "receive: the library's file differs from the bare client's\n");
  Row("receive " + std::to_string(records) + " records", library, reference, "s");
}

// The same receive from two scales holding the same records, one filling
// its replies' checksums and one leaving them zero: the library's time for
// the second beside its time for the first.
void ReceiveWithoutChecksumsRow(int records) {
  SimProcess sim(2, {"--fault", "reply-crc=zero@2"});
  const std::string folder = AppFolder(sim.Ports(), "recv-crc");
  FillWithItems(sim, folder, records);

  auto start = Clock::now();
  int result = RecvDataFromScale(1, 1207, 0, 0, (folder + "filled.txt").c_str());
  const double filled = Seconds(start) - kEndWaitSeconds;
  start = Clock::now();
  result |= RecvDataFromScale(2, 1207, 0, 0, (folder + "unfilled.txt").c_str());
  const double unfilled = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "receive without checksums answered %d\n", result);
  if (ReadFile(folder + "filled.txt") != ReadFile(folder + "unfilled.txt"))
    std::fprintf(stderr, "receive: the file from the scale without checksums differs\n");
  Row("receive " + std::to_string(records) + " records from a scale without checksums", unfilled,
      filled, "s");
}

void DeleteRow(int numbers) {
  SimProcess sim(1, {});
  const std::string folder = AppFolder(sim.Ports(), "delete");
  records::WriteDeleteRequestList(platform::SystemEnv(), Widen(folder + "delete.dat"), 1207, 1,
                                  numbers);
  const auto frames = FrameBlocks(folder + "delete.dat");
  auto start = Clock::now();
  const int result = DeleteDataFromScale("1", 1207, 1, numbers);
  const double library = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "delete answered %d\n", result);
  const double reference = BareSend(sim.Ports(), frames, 0);
  Row("delete send of " + std::to_string(numbers) + " numbers", library, reference, "s");
}

// A bare echo peer: answers each whole frame with 102 and the frame itself.
// Returns its port; serves one connection on its own thread.
uint16_t StartEchoPeer(std::thread& thread) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
    std::abort();
  thread = std::thread([listener] {
    const int fd = accept(listener, nullptr, nullptr);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::vector<uint8_t> in(1 << 16), reply(kFrameBlockSize + 1);
    size_t have = 0;
    for (;;) {
      const ssize_t got = recv(fd, in.data() + have, in.size() - have, 0);
      if (got <= 0) break;
      have += static_cast<size_t>(got);
      size_t used = 0;
      while (have - used >= 3) {
        const size_t whole = (in[used + 1] | in[used + 2] << 8) + frame_layout::kFrameOverhead;
        if (have - used < whole) break;
        reply[0] = kReplyMark;
        std::memcpy(reply.data() + 1, in.data() + used, whole);
        send(fd, reply.data(), whole + 1, MSG_NOSIGNAL);
        used += whole;
      }
      std::memmove(in.data(), in.data() + used, have - used);
      have -= used;
    }
    close(fd);
    close(listener);
  });
  return ntohs(at.sin_port);
}

// How fast scale-sim answers a bare client, beside a bare echo peer.
void SimThroughputRow(int frames_count) {
  SimProcess sim(1, {});
  const std::string folder = ScratchFolder();
  records::WriteDeleteRequestList(platform::SystemEnv(), Widen(folder + "echo.dat"), 1207, 1,
                                  frames_count);
  const auto frames = FrameBlocks(folder + "echo.dat");
  const double to_sim = BareSend(sim.Ports(), frames, 0);
  std::thread peer;
  const uint16_t port = StartEchoPeer(peer);
  const double to_echo = BareSend({port}, frames, 0);
  peer.join();
  // Answers per second: scale-sim's over the echo peer's.
  Row("scale-sim answers per second / echo peer's", to_echo / to_sim, 1, "");
}

// scale-sim's CPU while 128 scales that never answer hold a connection
// each, and the library's CPU for a send job to them.
void SilentRows() {
  const int scales = 128;
  SimProcess sim(scales, {"--fault", "silent"});
  const std::string folder = AppFolder(sim.Ports(), "silent");
  const std::string host = folder + "items.txt";
  WriteFile(host, ItemFile(7, false));
  const double sim_cpu = sim.CpuSeconds();
  const double cpu = SelfCpuSeconds();
  const auto start = Clock::now();
  SendDataToScale(ScaleList(scales).c_str(), 1207, host.c_str(), 0);
  const double wall = Seconds(start);
  const double library = (SelfCpuSeconds() - cpu) / wall * 100;
  const double sim_share = (sim.CpuSeconds() - sim_cpu) / wall * 100;
  // The bare client beside it: one thread a scale that connects, sends the
  // first frame and waits for the reply for as long as the library's job
  // took, asleep in poll.
  const std::string frame_file = folder + "silent_frames.dat";
  records::ConverterInput input;
  input.host_data_path = Widen(host);
  input.frame_path = Widen(frame_file);
  input.data_type = 1207;
  records::ConvertTable1207(platform::SystemEnv(), input);
  const std::vector<uint8_t> frame = FrameBlocks(frame_file).at(0);
  const double bare_cpu = SelfCpuSeconds();
  const auto bare_start = Clock::now();
  std::vector<std::thread> threads;
  for (uint16_t port : sim.Ports()) {
    threads.emplace_back([port, &frame, wall] {
      const int fd = Connect(port);
      if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) > 0) {
        pollfd entry{fd, POLLIN, 0};
        poll(&entry, 1, static_cast<int>(wall * 1000));
      }
      close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerStartGapMs));
  }
  for (std::thread& t : threads) t.join();
  const double bare = (SelfCpuSeconds() - bare_cpu) / Seconds(bare_start) * 100;
  Row("CPU of a send, 128 silent scales", library, bare, "% of a core");
  Row("CPU of scale-sim, 128 silent scales", sim_share, 0, "% of a core");
}

// A row of a scale's lapse: the same job against a sound scale and against
// one that lapses once, in one run; the difference against what the lapse
// may cost. Prints the figures and the verdict on stderr, and two rows: the
// faulted time beside the sound one, and the difference beside its bound.
void LapseRows(const std::string& name, double sound, double faulted, double bound) {
  const double extra = faulted - sound;
  const bool holds = extra <= bound;
  std::fprintf(stderr, "%s: sound %.3f s, faulted %.3f s, difference %.3f s, bound %.3f s: %s\n",
               name.c_str(), sound, faulted, extra, bound, holds ? "holds" : "does not hold");
  Row(name, faulted, sound, "s");
  Row("  extra time over the sound job / its bound", extra, bound, "s");
}

// A send of 1,000 frames to a sound scale, then the same to one that leaves
// its 10th frame unanswered once (frames count from 1 over the scale's
// life): the frame's time-out (3 s) and one bounded wait for the answer
// still owed before the next frame (1 s) at most.
void UnansweredFrameRow() {
  constexpr int kFrames = 1000;
  constexpr int kLostFrame = 10;
  SimProcess sim(2, {"--fault", "lose=" + std::to_string(kLostFrame) + "@2"});
  const std::string folder = AppFolder(sim.Ports(), "lose");
  const std::string host = folder + "items.txt";
  const auto frames = ItemHostFileFrames(folder, kFrames);
  if (frames.size() != static_cast<size_t>(kFrames))
    std::fprintf(stderr, "unanswered frame: the host file makes %zu frames\n", frames.size());

  auto start = Clock::now();
  int result = SendDataToScale("1", 1207, host.c_str(), 0);
  const double sound = Seconds(start) - kEndWaitSeconds;
  start = Clock::now();
  result |= SendDataToScale("2", 1207, host.c_str(), 0);
  const double faulted = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "send with an unanswered frame answered %d\n", result);
  LapseRows("send " + std::to_string(frames.size()) + " frames, frame " +
                std::to_string(kLostFrame) + " unanswered once",
            sound, faulted, 3.0 + 1.0);
}

// A receive of 10,000 records from a sound scale, then from one that answers
// one request (the 5,000th) first with the record before it: one drain of a
// second of quiet and the request asked again, within 2 s.
void StaleRecordRow() {
  constexpr int kRecords = 10000;
  constexpr int kStaleRequest = 5000;
  // Both scales are filled first, and the fill's frames count in the
  // scale's life: the stale request's number comes after them.
  const std::string scratch = ScratchFolder() + "stale-fill/";
  std::system(("mkdir -p '" + scratch + "'").c_str());
  WriteFile(scratch + "items.txt", ItemFile(kRecords, false));
  records::ConverterInput input;
  input.host_data_path = Widen(scratch + "items.txt");
  input.frame_path = Widen(scratch + "frames.dat");
  input.data_type = 1207;
  records::ConvertTable1207(platform::SystemEnv(), input);
  const auto fill = FrameBlocks(scratch + "frames.dat");
  const size_t stale_frame = fill.size() + kStaleRequest;

  SimProcess sim(2, {"--fault", "stale-once=" + std::to_string(stale_frame) + "@2"});
  const std::string folder = AppFolder(sim.Ports(), "stale");
  BareSend(sim.Ports(), fill, 0);

  auto start = Clock::now();
  int result = RecvDataFromScale(1, 1207, 0, 0, (folder + "sound.txt").c_str());
  const double sound = Seconds(start) - kEndWaitSeconds;
  start = Clock::now();
  result |= RecvDataFromScale(2, 1207, 0, 0, (folder + "stale.txt").c_str());
  const double faulted = Seconds(start) - kEndWaitSeconds;
  if (result != 0) std::fprintf(stderr, "receive with a stale record answered %d\n", result);
  if (ReadFile(folder + "sound.txt") != ReadFile(folder + "stale.txt"))
    std::fprintf(stderr, "receive: the file from the scale with a stale record differs\n");
  LapseRows("receive " + std::to_string(kRecords) + " records, one answered stale first", sound,
            faulted, 2.0);
}

}  // namespace
}  // namespace veltrax::bench

int main(int argc, char** argv) {
  using namespace veltrax::bench;
  DoNotShowTransferDialog();
  const std::string only = argc > 1 ? argv[1] : "";
  const auto want = [&only](const char* name) { return only.empty() || only == name; };
  if (want("send")) {
    for (int scales : {1, 32, 128, 255}) SendRows(scales, 200);
  }
  // "cpu" alone: the CPU-per-frame row, for profiling and repeated runs.
  if (want("send") || only == "cpu") CpuPerFrameRow(255, 100);
  if (want("receive")) ReceiveRow(100000);
  if (want("receive")) ReceiveWithoutChecksumsRow(100000);
  if (want("delete")) DeleteRow(100000);
  if (want("throughput")) SimThroughputRow(100000);
  if (want("silent")) SilentRows();
  // "lapses": a scale's lapse against the same job on a sound scale.
  if (want("lapses")) UnansweredFrameRow();
  if (want("lapses")) StaleRecordRow();
  return 0;
}
