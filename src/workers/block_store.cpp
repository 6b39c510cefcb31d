// The 4 MB block store of table 1999 receives.
#include "workers/block_store.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace veltrax {
namespace {
std::atomic<bool> g_fail_for_tests{false};
}  // namespace

bool BlockStore::Allocate() {
  if (g_fail_for_tests.load()) return false;
  const size_t size = static_cast<size_t>(kBlockStoreBlocks) * kBlockDataSize;
  bytes_.reset(new (std::nothrow) uint8_t[size]);
  if (!bytes_) return false;
  std::memset(bytes_.get(), 0, size);
  extent_ = 0;
  return true;
}

void BlockStore::Put(uint32_t block, const uint8_t* data, size_t size) {
  if (!bytes_ || block >= kBlockStoreBlocks) return;
  std::memcpy(bytes_.get() + static_cast<size_t>(block) * kBlockDataSize, data,
              std::min(size, kBlockDataSize));
  extent_ = std::max(extent_, block + 1);
}

void BlockStore::FailAllocationsForTests(bool fail) { g_fail_for_tests.store(fail); }

}  // namespace veltrax
