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

FileResult Env::ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  const OpenedFile opened = OpenFile(path, FileMode::Read);
  if (opened.file == nullptr) return FileResult::Failed(opened.error);
  char buffer[65536];
  size_t n = 0;
  FileResult read = FileResult::Done();
  while ((read = opened.file->Read(buffer, sizeof(buffer), n)) && n > 0) bytes.append(buffer, n);
  (void)opened.file->Close();
  return read;
}

bool Env::BeginsWithUtf8Mark(const std::u16string& path) {
  const OpenedFile opened = OpenFile(path, FileMode::Read);
  if (opened.file == nullptr) return false;
  unsigned char head[3] = {};
  size_t got = 0;
  while (got < sizeof head) {
    size_t n = 0;
    if (!opened.file->Read(head + got, sizeof head - got, n) || n == 0) break;
    got += n;
  }
  return got == sizeof head && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

}  // namespace veltrax::platform
