#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace vx::platform {

void* AllocateLargeBlock(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - kLargePageBytes) {
    return nullptr;
  }
  const size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  void* block = std::aligned_alloc(kLargePageBytes, rounded);
  if (block != nullptr) {
    // Only a hint: without large pages the block works the same.
    madvise(block, rounded, MADV_HUGEPAGE);
  }
  return block;
}

void* AllocateMappedLargeBlock(size_t bytes) {
  void* block = AllocateLargeBlock(bytes);
  if (block != nullptr) {
    const size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    // Only a hint as well (systems before Linux 5.14 refuse it).
    madvise(block, rounded, MADV_POPULATE_WRITE);
  }
  return block;
}

void FreeLargeBlock(void* block) { std::free(block); }

}  // namespace vx::platform
