// A frame file (a host's prebuilt one, or one left damaged on disk) read
// block by block as the send and delete workers read it.
//
// Checked: every block read as a frame is one that IsValidFrame holds and
// whose wire size lies inside its block, so a worker never sends a byte from
// beyond it; the reads account for every byte of the file, a partial block
// last and only when the size is not a whole number of blocks.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "workers/frame_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrax;
  fuzz::WriteScratchFile("frames.tmp", data, size);
  FrameFileReader reader(fuzz::FuzzEnv());
  FUZZ_CHECK(reader.Open(fuzz::ScratchFolder() + "frames.tmp"));
  std::array<uint8_t, kFrameBlockSize> block{};
  size_t whole = 0;
  bool partial = false;
  for (;;) {
    const BlockRead read = reader.Next(block.data());
    if (read == BlockRead::End) break;
    FUZZ_CHECK(!partial);  // nothing follows a partial block
    if (read == BlockRead::Partial) {
      partial = true;
      continue;
    }
    ++whole;
    if (read == BlockRead::Frame) {
      FUZZ_CHECK(IsValidFrame(block.data(), kFrameBlockSize));
      FUZZ_CHECK(FrameWireSize(block.data()) <= kFrameBlockSize);
      FUZZ_CHECK(static_cast<size_t>(FrameRecordCount(block.data())) *
                     FrameRecordSize(block.data()) <=
                 frame_layout::kMaxPayload);
    } else {
      FUZZ_CHECK(!IsValidFrame(block.data(), kFrameBlockSize));
    }
  }
  FUZZ_CHECK(whole == size / kFrameBlockSize);
  FUZZ_CHECK(partial == (size % kFrameBlockSize != 0));
  return 0;
}
