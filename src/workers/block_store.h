// The receive worker's store for table 1999: the 4 MB of 4096 blocks of 1024
// bytes that a receive collects before it writes them out at the end of the
// table. One allocation per job, which may fail on a starved host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "workers/recv_walk.h"

namespace veltrax {

class BlockStore {
 public:
  // False when the memory could not be had; nothing is thrown.
  bool Allocate();

  // Stores the bytes of block number `block` that arrived (at most 1024; the
  // rest stays zero). Blocks beyond the store are not kept.
  void Put(uint32_t block, const uint8_t* data, size_t size);

  // The first `blocks` blocks (at most the whole store).
  const uint8_t* Data() const { return bytes_.get(); }
  static size_t BytesOf(int32_t blocks);

  // Makes every later Allocate fail (true) or behave again (false), so tests
  // can show what a failed allocation does to a job.
  static void FailAllocationsForTests(bool fail);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace veltrax
