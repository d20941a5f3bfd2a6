#pragma once
// MRecordBlocks: storage for many small records of one size, carved from large blocks instead
// of one heap allocation each. A record type routes its class-specific operator new and delete
// here, so every `new` and `delete` of it keeps working while millions of records cost a few
// hundred heap calls, no per-record heap header and, through large pages, few page faults.
//
// A block is one large page (vx::platform large blocks, 2 MB) and aligned to it, so the block
// of a record is found from the record's address. New records go to blocks that are partly in
// use first, then to emptied blocks, and only then to a new block. A block whose records have
// all been released is kept for the next records, so that a mesh read after another one finds
// its memory ready; the owner of a use that is over returns the emptied blocks with
// ReleaseEmptyBlocks. At exit the emptied blocks are freed, and from then on each block is
// freed as soon as it empties, so nothing is left behind. Under AddressSanitizer, records that are
// not handed out are poisoned: using a deleted record is reported as it would be for a heap record.
//
// Each thread has blocks of its own, so that threads building meshes side by side (the chunks
// of the surface calculation) need no lock: a record is released by the thread that allocated
// it (asserted). A thread other than the main one releases its emptied blocks itself
// (ReleaseEmptyBlocks) when it is done; the exit handler frees those of the main thread.
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "platform/LargeBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

template <size_t RecordBytes>
class MRecordBlocks {
 public:
  static constexpr size_t kBlockBytes = vx::platform::kLargePageBytes;
  // Bytes before the first record of a block (the block header, padded).
  static constexpr size_t kHeaderBytes = 64;
  static constexpr uint32_t kRecordsPerBlock = uint32_t((kBlockBytes - kHeaderBytes) / RecordBytes);

  static_assert(RecordBytes >= sizeof(void*) && RecordBytes % alignof(void*) == 0,
                "a record must hold and align the free-list link");
  static_assert(RecordBytes <= kBlockBytes - kHeaderBytes, "a block must hold a record");

  MRecordBlocks() = delete;

  // Storage for one record, aligned for pointers; null when no block can be had.
  static void* Allocate() noexcept;
  // Gives back storage from Allocate; null is ignored.
  static void Release(void* record) noexcept;
  // Frees the blocks that hold no record.
  static void ReleaseEmptyBlocks() noexcept;

  // Records handed out and not released, blocks held (in use or emptied), and emptied blocks
  // kept (for tests).
  static uint64_t LiveCount() { return live_; }
  static uint32_t BlockCount() { return blocks_; }
  static uint32_t EmptyBlockCount() { return emptyCount_; }

 private:
  enum class List : uint8_t { kNone, kPartial, kEmpty };
  struct Block {
    Block* previous;  // links within its list, both ways
    Block* next;
    void* released;         // released records, linked through their first word
    uint32_t live;          // records handed out
    uint32_t carved;        // records taken from the block at least once
    List list;              // partly in use (with room), emptied, or full (in no list)
    std::thread::id owner;  // the thread whose lists hold the block
  };
  static_assert(sizeof(Block) <= kHeaderBytes, "the block header must fit before the records");

  static Block* BlockOf(void* record) {
    return reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(record) &
                                    ~(uintptr_t(kBlockBytes) - 1));
  }
  static char* RecordAt(Block* block, uint32_t i) {
    return reinterpret_cast<char*>(block) + kHeaderBytes + size_t(i) * RecordBytes;
  }
  static void Poison(void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
  }
  static void Unpoison(void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
  }
  static Block*& Head(List list) { return list == List::kPartial ? partial_ : empty_; }
  static void Link(Block* block, List list) {
    Block*& head = Head(list);
    block->previous = nullptr;
    block->next = head;
    if (head != nullptr) {
      head->previous = block;
    }
    head = block;
    block->list = list;
    if (list == List::kEmpty) {
      ++emptyCount_;
    }
  }
  static void Unlink(Block* block) {
    if (block->list == List::kNone) {
      return;
    }
    if (block->previous != nullptr) {
      block->previous->next = block->next;
    } else {
      Head(block->list) = block->next;
    }
    if (block->next != nullptr) {
      block->next->previous = block->previous;
    }
    if (block->list == List::kEmpty) {
      --emptyCount_;
    }
    block->list = List::kNone;
  }
  static void Free(Block* block) {
    Unpoison(RecordAt(block, 0), RecordBytes * kRecordsPerBlock);
    vx::platform::FreeLargeBlock(block);
    --blocks_;
  }
  static void AtExit() {
    exiting_ = true;
    ReleaseEmptyBlocks();
  }

  // Plain pointers and counters of the calling thread: usable at any point of start-up and
  // exit.
  static inline thread_local Block* partial_ = nullptr;
  static inline thread_local Block* empty_ = nullptr;
  static inline thread_local uint64_t live_ = 0;
  static inline thread_local uint32_t blocks_ = 0;
  static inline thread_local uint32_t emptyCount_ = 0;
  static inline thread_local bool exiting_ = false;
  static inline std::atomic<bool> exitRegistered_{false};
};

template <size_t RecordBytes>
void* MRecordBlocks<RecordBytes>::Allocate() noexcept {
  Block* block = partial_ != nullptr ? partial_ : empty_;
  if (block == nullptr) {
    if (!exitRegistered_.exchange(true)) {
      // Blocks that empty before the exit handler runs are freed by it, those that empty
      // after it (records of objects torn down later) as they empty.
      std::atexit(&AtExit);
    }
    block = static_cast<Block*>(vx::platform::AllocateLargeBlock(kBlockBytes));
    if (block == nullptr) {
      return nullptr;
    }
    block->released = nullptr;
    block->live = 0;
    block->carved = 0;
    block->list = List::kNone;
    block->owner = std::this_thread::get_id();
    Poison(RecordAt(block, 0), RecordBytes * kRecordsPerBlock);
    Link(block, List::kPartial);
    ++blocks_;
  } else if (block->list == List::kEmpty) {
    Unlink(block);
    Link(block, List::kPartial);
  }
  void* record;
  if (block->released != nullptr) {
    record = block->released;
    Unpoison(record, RecordBytes);
    block->released = *static_cast<void**>(record);
  } else {
    record = RecordAt(block, block->carved++);
    Unpoison(record, RecordBytes);
  }
  ++block->live;
  ++live_;
  if (block->released == nullptr && block->carved == kRecordsPerBlock) {
    Unlink(block);
  }
  return record;
}

template <size_t RecordBytes>
void MRecordBlocks<RecordBytes>::Release(void* record) noexcept {
  if (record == nullptr) {
    return;
  }
  Block* block = BlockOf(record);
  assert(block->owner == std::this_thread::get_id());
  --live_;
  *static_cast<void**>(record) = block->released;
  block->released = record;
  Poison(record, RecordBytes);
  if (--block->live == 0) {
    Unlink(block);
    if (exiting_) {
      Free(block);
    } else {
      // Every record is free again: the next ones are carved afresh, in address order.
      block->released = nullptr;
      block->carved = 0;
      Link(block, List::kEmpty);
    }
  } else if (block->list == List::kNone) {
    Link(block, List::kPartial);
  }
}

template <size_t RecordBytes>
void MRecordBlocks<RecordBytes>::ReleaseEmptyBlocks() noexcept {
  while (empty_ != nullptr) {
    Block* block = empty_;
    Unlink(block);
    Free(block);
  }
}
