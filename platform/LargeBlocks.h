#pragma once
// Memory for large stores of small records that are visited in no particular order, such as
// the triangles and vertices of a mesh of millions of triangles: blocks aligned to the size of
// a large page and marked for large pages, so that filling them costs one page fault per 2 MB
// instead of one per 4 KB and the processor's address translation covers far more of them.
// Where the system gives no large pages the blocks are ordinary memory.
//
// Each block is a mapping of its own, never memory of the C library's heap: a freed block goes
// into one store that all threads share (at most 64 MB, handed out again to a request of its
// size or up to half as much smaller) or back to the system, so what threads once held is not
// kept per thread (the C library's heaps of the threads would keep the peak each thread
// reached). A block handed out is a root region of the leak checker, so that what it points to
// counts as reachable; a block never freed is not reported. Callable from any thread.
#include <cstddef>

namespace vx::platform {

// Bytes of a large page: the alignment of every large block and the granule of its size.
inline constexpr size_t kLargePageBytes = size_t(2) << 20;

// A block of at least `bytes` (rounded up to a multiple of kLargePageBytes), aligned to
// kLargePageBytes, its contents undefined → null when it cannot be had (or bytes is 0).
void* AllocateLargeBlock(size_t bytes);
// As AllocateLargeBlock, with every page of the block mapped before it returns: one request to
// the system instead of a fault per page, for a block that is about to be filled. Where the
// system cannot map pages ahead they are mapped on first use.
void* AllocateMappedLargeBlock(size_t bytes);
// Frees a block from AllocateLargeBlock or AllocateMappedLargeBlock, on any thread; null and
// any other address are ignored.
void FreeLargeBlock(void* block);

}  // namespace vx::platform
