#pragma once
// Memory for large stores of small records that are visited in no particular order, such as
// the triangles and vertices of a mesh of millions of triangles: blocks aligned to the size of
// a large page and marked for large pages, so that filling them costs one page fault per 2 MB
// instead of one per 4 KB and the processor's address translation covers far more of them.
// Where the system gives no large pages the blocks are ordinary memory. The blocks come from
// the heap, so leak checkers see them and what they point to like any heap memory.
#include <cstddef>

namespace vx::platform {

// Bytes of a large page: the alignment of every large block and the granule of its size.
inline constexpr size_t kLargePageBytes = size_t(2) << 20;

// A block of `bytes` (rounded up to a multiple of kLargePageBytes), aligned to
// kLargePageBytes → null when it cannot be had (or bytes is 0).
void* AllocateLargeBlock(size_t bytes);
// As AllocateLargeBlock, with every page of the block mapped before it returns: one request to
// the system instead of a fault per page, for a block that is about to be filled. Where the
// system cannot map pages ahead they are mapped on first use.
void* AllocateMappedLargeBlock(size_t bytes);
// Frees a block from AllocateLargeBlock or AllocateMappedLargeBlock; null is ignored.
void FreeLargeBlock(void* block);

}  // namespace vx::platform
