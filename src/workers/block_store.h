// The receive worker's store for table 1999: the 4 MB of 4096 blocks of 1024
// bytes that a receive collects before it writes them out at the end of the
// table. One allocation per job, which may fail on a starved host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/env.h"
#include "records/recv_walk.h"

namespace veltrax {

class BlockStore {
 public:
  // False when env could not give the memory; nothing is thrown.
  bool Allocate(platform::Env& env);

  // Stores the bytes of block number `block` that arrived (at most 1024; the
  // rest stays zero). Blocks beyond the store are not kept.
  void Put(uint32_t block, const uint8_t* data, size_t size);

  // The blocks from 0 up to the highest one stored, each at its number x
  // 1024: a receive of a range, or of a table with a gap, keeps every block
  // where its number puts it, the blocks it never got zero.
  const uint8_t* Data() const { return bytes_.get(); }
  size_t KeptBytes() const { return static_cast<size_t>(extent_) * kBlockDataSize; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t extent_ = 0;  // the highest block stored, plus one
};

}  // namespace veltrax
