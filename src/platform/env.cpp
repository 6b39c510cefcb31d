// The Env services built on its own calls, the same for every side.
#include "platform/env.h"

#include "platform/sliced_wait.h"

namespace veltrax::platform {

std::shared_ptr<StopSignal> Env::CreateStopSignal() { return std::make_shared<StopSignal>(); }

// The waiting itself is done by the virtual WaitReadable, so a side that implements only the plain
// wait gets this one too.
int Env::WaitReadableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return SlicedWait(stop, milliseconds, kStopSliceMs,
                    [&](uint32_t ms) { return WaitReadable(socket, ms); });
}

int Env::WaitWritableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return SlicedWait(stop, milliseconds, kStopSliceMs,
                    [&](uint32_t ms) { return WaitWritable(socket, ms); });
}

bool Env::ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<File> file = OpenFile(path, FileMode::Read);
  if (file == nullptr) return false;
  char buffer[65536];
  int64_t n;
  while ((n = file->Read(buffer, sizeof(buffer))) > 0) bytes.append(buffer, static_cast<size_t>(n));
  file->Close();
  // The loop ends with 0 at the file's end and below 0 after a failed read. In the second case
  // bytes still holds the part read before, so callers must look at the result.
  return n == 0;
}

bool Env::BeginsWithUtf8Mark(const std::u16string& path) {
  std::unique_ptr<File> file = OpenFile(path, FileMode::Read);
  if (file == nullptr) return false;
  unsigned char head[3] = {};
  size_t got = 0;
  // One Read may bring fewer bytes than asked for, hence the loop; a file shorter than three bytes
  // leaves got below 3 and gives false.
  while (got < sizeof head) {
    const int64_t n = file->Read(head + got, sizeof head - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == sizeof head && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

}  // namespace veltrax::platform
