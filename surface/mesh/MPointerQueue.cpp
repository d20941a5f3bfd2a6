/*
 * Appends to the last block and takes from the first, adding a block when the write index reaches
 * the end and freeing one when reading moves past it.
 */
#include "surface/mesh/MPointerQueue.h"

#include <new>

bool MPointerQueue::Push(void* p) {
  if (last_ == nullptr || writeIndex_ == kBlockEntries) {
    Block* block = new (std::nothrow) Block;
    if (block == nullptr) return false;
    block->next = nullptr;
    if (last_ == nullptr) {
      first_ = block;
      readIndex_ = 0;
    } else {
      last_->next = block;
    }
    last_ = block;
    writeIndex_ = 0;
  }
  last_->entries[writeIndex_++] = p;
  ++count_;
  return true;
}

void* MPointerQueue::Pop() {
  if (count_ == 0) return nullptr;
  // A non-zero count means a next block exists here; a drained last block stays until a later Pop
  // or Clear.
  if (readIndex_ == kBlockEntries) {
    Block* done = first_;
    first_ = first_->next;
    delete done;
    readIndex_ = 0;
  }
  --count_;
  return first_->entries[readIndex_++];
}

void MPointerQueue::Clear() {
  while (first_ != nullptr) {
    Block* next = first_->next;
    delete first_;
    first_ = next;
  }
  last_ = nullptr;
  count_ = 0;
  readIndex_ = 0;
  writeIndex_ = 0;
}
