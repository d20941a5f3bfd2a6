#pragma once
// malloc-family wrappers that keep process-wide allocation counters and report a failed
// allocation on the console ("Out of memory" with the byte count, see ConsoleDiagnostics.h).
// A failure returns null and leaves the counters as they were: the caller checks the result.
#include <cstddef>
#include <cstdint>

struct AllocationCounters {
  int64_t liveAllocations;  // blocks allocated and not yet released
  int64_t liveBytes;        // bytes booked and not yet released
  int64_t peakBytes;        // the highest liveBytes seen
};

AllocationCounters CurrentAllocationCounters();

// Size 0 gives null with nothing counted. Otherwise one block and `size` bytes more.
void* CheckedMalloc(size_t size);
// As CheckedMalloc for count * size zero-filled bytes; a product that overflows fails.
void* CheckedCalloc(size_t count, size_t size);
// Size 0 gives null and leaves the block alone. A null block allocates (one block more).
// `size` is added to the live bytes: the old size is not known here; callers that release with
// CheckedFreeSized use CheckedReallocSized. On failure the block stays valid.
void* CheckedRealloc(void* block, size_t size);
// As CheckedRealloc but books newSize - oldSize, so a later CheckedFreeSized(newSize) balances.
void* CheckedReallocSized(void* block, size_t oldSize, size_t newSize);
// One block less (null frees nothing and counts nothing).
void CheckedFree(void* block);
// One block and `size` bytes less (null frees nothing and counts nothing).
void CheckedFreeSized(void* block, size_t size);

// Books a block allocated elsewhere (operator new): one block and `size` bytes more. A null
// block is reported as a failed allocation ("New number of bytes: <size>") and nothing is
// counted.
void CountAllocation(const void* block, size_t size);
// Releases a booking of CountAllocation: one block and `size` bytes less.
void CountRelease(size_t size);

// New-handler: prints "Out of memory : Number of bytes to new-allocate: <size>" to standard
// output and answers 0 (do not retry).
int ReportNewFailure(size_t size);
