#include "foundation/GuardedAllocation.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "foundation/ConsoleDiagnostics.h"

namespace {

std::atomic<int64_t> g_liveAllocations{0};
std::atomic<int64_t> g_liveBytes{0};
std::atomic<int64_t> g_peakBytes{0};

void AddBytes(int64_t bytes) {
  const int64_t live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void Book(int64_t blocks, int64_t bytes) {
  g_liveAllocations.fetch_add(blocks, std::memory_order_relaxed);
  AddBytes(bytes);
}

// Sizes beyond the counters' range do not occur for blocks that were really allocated.
int64_t Bytes(size_t size) { return static_cast<int64_t>(size); }

void ReportOutOfMemory(const char* what, size_t size) {
  char detail[96];
  std::snprintf(detail, sizeof detail, "Number of bytes to %s: %zu", what, size);
  PrintErrorMessage("Out of memory", detail);
}

}  // namespace

AllocationCounters CurrentAllocationCounters() {
  return {g_liveAllocations.load(std::memory_order_relaxed),
          g_liveBytes.load(std::memory_order_relaxed), g_peakBytes.load(std::memory_order_relaxed)};
}

void* CheckedMalloc(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);
  if (!block) {
    ReportOutOfMemory("m-allocate", size);
    return nullptr;
  }
  Book(1, Bytes(size));
  return block;
}

void* CheckedCalloc(size_t count, size_t size) {
  size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "Number of bytes to c-allocate: %zu x %zu", count, size);
    PrintErrorMessage("Out of memory", detail);
    return nullptr;
  }
  if (total == 0) return nullptr;
  void* block = std::calloc(count, size);
  if (!block) {
    ReportOutOfMemory("c-allocate", total);
    return nullptr;
  }
  Book(1, Bytes(total));
  return block;
}

void* CheckedReallocSized(void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (!grown) {
    ReportOutOfMemory("reallocate", newSize);
    return nullptr;
  }
  Book(block ? 0 : 1, Bytes(newSize) - (block ? Bytes(oldSize) : 0));
  return grown;
}

void* CheckedRealloc(void* block, size_t size) { return CheckedReallocSized(block, 0, size); }

void CheckedFree(void* block) {
  if (!block) return;
  std::free(block);
  Book(-1, 0);
}

void CheckedFreeSized(void* block, size_t size) {
  if (!block) return;
  std::free(block);
  Book(-1, -Bytes(size));
}

void CountAllocation(const void* block, size_t size) {
  if (!block) {
    char message[64];
    std::snprintf(message, sizeof message, "New number of bytes: %zu", size);
    PrintErrorMessage(message, "");
    return;
  }
  Book(1, Bytes(size));
}

void CountRelease(size_t size) { Book(-1, -Bytes(size)); }

int ReportNewFailure(size_t size) {
  std::printf("Out of memory : Number of bytes to new-allocate: %zu", size);
  std::fflush(stdout);
  return 0;
}
