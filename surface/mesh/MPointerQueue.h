#pragma once
// MPointerQueue: a first-in first-out queue of pointers kept in blocks of 1023 entries and a
// link to the next block, so that it grows without moving what it holds. The orientation
// passes and the shell fills walk the triangles of a mesh breadth first through it.
#include <cstdint>

class MPointerQueue {
 public:
  static constexpr int kBlockEntries = 1023;

  MPointerQueue() = default;
  ~MPointerQueue() { Clear(); }
  MPointerQueue(const MPointerQueue&) = delete;
  MPointerQueue& operator=(const MPointerQueue&) = delete;

  uint32_t Count() const { return count_; }
  // Appends p → false, nothing changed, when a new block cannot be had.
  bool Push(void* p);
  // The oldest entry, taken out; null when the queue is empty.
  void* Pop();
  // Frees every block; the queue is empty.
  void Clear();
  // For an emptied queue: frees the one block left and zeroes the fields.
  void Release() { Clear(); }

 private:
  struct Block {
    void* entries[kBlockEntries];
    Block* next;
  };
  Block* first_ = nullptr;
  Block* last_ = nullptr;
  uint32_t count_ = 0;
  int readIndex_ = 0;
  int writeIndex_ = 0;
};
