// The 4 MB block store of table 1999 receives.
#include "workers/block_store.h"

#include <algorithm>
#include <cstring>

namespace veltrax {

bool BlockStore::Allocate(platform::Env& env) {
  bytes_ = env.AllocateZeroed(static_cast<size_t>(kBlockStoreBlocks) * kBlockDataSize);
  extent_ = 0;
  return bytes_ != nullptr;
}

void BlockStore::Put(uint32_t block, const uint8_t* data, size_t size) {
  // Without memory from Allocate each Put is dropped here, so KeptBytes stays 0.
  if (!bytes_ || block >= kBlockStoreBlocks) return;
  std::memcpy(bytes_.get() + static_cast<size_t>(block) * kBlockDataSize, data,
              std::min(size, kBlockDataSize));
  // Block 5 raises the extent to 6, so 6144 bytes count as kept; block 2 arriving later leaves it
  // there.
  extent_ = std::max(extent_, block + 1);
}

}  // namespace veltrax
