#include "platform/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vx::platform {

namespace {

// Freed blocks kept for the next requests, of all threads together, at most this many bytes;
// the rest goes back to the system at once.
constexpr size_t kKeptBytes = size_t(64) << 20;

// The blocks handed out and those kept, with their sizes. Every block is a mapping of its own,
// made and returned here: the C library never holds one, so a block freed on any thread goes
// back to the system or to the one shared store, and no thread's heap keeps what a thread once
// held.
struct Store {
  std::mutex lock;
  std::unordered_map<void*, size_t> sizes;  // every block out or kept
  std::multimap<size_t, void*> kept;        // by size
  size_t keptBytes = 0;
};

Store& TheStore() {
  // Never destroyed: blocks are freed during the exit handlers of other objects too.
  static Store* const store = new Store;
  return *store;
}

// Leak checking looks through the blocks as through heap memory while they are handed out.
void WatchForLeakChecks(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

void UnwatchForLeakChecks(void* block, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

// A new mapping of `bytes` (a multiple of kLargePageBytes) aligned to kLargePageBytes → null
// when the system gives none.
void* MapBlock(size_t bytes) {
  const size_t span = bytes + kLargePageBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kLargePageBytes - 1) & ~(uintptr_t(kLargePageBytes) - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  void* block = reinterpret_cast<void*>(aligned);
  // Only a hint: without large pages the block works the same.
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

// A block of at least `bytes` (rounded) → the block, whether it is a kept one (its pages mapped
// already), null when none can be had.
void* TakeBlock(size_t bytes, bool& reused) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePageBytes) return nullptr;
  const size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  Store& store = TheStore();
  {
    std::lock_guard<std::mutex> hold(store.lock);
    // A kept block of the size or somewhat larger, so that arrays grown step by step find the
    // blocks their predecessors gave back.
    const auto fit = store.kept.lower_bound(rounded);
    if (fit != store.kept.end() && fit->first <= rounded + rounded / 2) {
      void* block = fit->second;
      store.keptBytes -= fit->first;
      WatchForLeakChecks(block, fit->first);
      store.kept.erase(fit);
      reused = true;
      return block;
    }
  }
  void* block = MapBlock(rounded);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(store.lock);
  try {
    store.sizes.emplace(block, rounded);
  } catch (const std::bad_alloc&) {
    munmap(block, rounded);
    return nullptr;
  }
  WatchForLeakChecks(block, rounded);
  reused = false;
  return block;
}

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  bool reused = false;
  return TakeBlock(bytes, reused);
}

void* AllocateMappedLargeBlock(size_t bytes) {
  bool reused = false;
  void* block = TakeBlock(bytes, reused);
  if (block != nullptr && !reused) {
    const size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    // Only a hint as well (systems before Linux 5.14 refuse it).
    madvise(block, rounded, MADV_POPULATE_WRITE);
  }
  return block;
}

void FreeLargeBlock(void* block) {
  if (block == nullptr) return;
  Store& store = TheStore();
  std::lock_guard<std::mutex> hold(store.lock);
  const auto found = store.sizes.find(block);
  if (found == store.sizes.end()) return;
  const size_t bytes = found->second;
  UnwatchForLeakChecks(block, bytes);
  if (store.keptBytes + bytes <= kKeptBytes) {
    try {
      store.kept.emplace(bytes, block);
      store.keptBytes += bytes;
      return;
    } catch (const std::bad_alloc&) {
      // Not kept: returned below.
    }
  }
  store.sizes.erase(found);
  munmap(block, bytes);
}

}  // namespace vx::platform
