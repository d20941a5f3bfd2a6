#pragma once
// The work queue of the seeded mask tools (region growing, cavity fill and the connectivity
// test, MSegmentation::RegionGrow, CavityFill and FloodRows, defined in RegionGrowing.cpp).
//
// The tools spread run by run, breadth first. Each of them can bound the number of entries it
// will ever queue before it changes anything (every entry stands for a run or span that the
// step turns from spreadable into spread, which never turns back), so the queue is sized once,
// up front: a tool that cannot get its queue fails before the mask changes, and a running tool
// never loses an entry for want of memory.
#include <cstdint>
#include <memory>
#include <new>

template <class Entry>
class MWorkQueue {
 public:
  MWorkQueue() = default;
  MWorkQueue(const MWorkQueue&) = delete;
  MWorkQueue& operator=(const MWorkQueue&) = delete;

  // Makes room for `capacity` pushes in all (pops do not give room back). False, with no
  // room, when the storage cannot be allocated.
  bool Reserve(uint64_t capacity) {
    entries_.reset();
    capacity_ = head_ = tail_ = 0;
    if (capacity == 0) return true;
    if (capacity > UINT64_MAX / sizeof(Entry) || capacity * sizeof(Entry) > SIZE_MAX) return false;
    entries_.reset(new (std::nothrow) Entry[static_cast<size_t>(capacity)]);
    if (!entries_) return false;
    capacity_ = capacity;
    return true;
  }

  // Appends an entry; false when the reserved room is used up (the entry is not queued).
  bool Push(const Entry& entry) {
    if (tail_ == capacity_) return false;
    entries_[tail_++] = entry;
    return true;
  }

  bool IsEmpty() const { return head_ == tail_; }
  // The oldest entry; only when not empty.
  const Entry& Front() const { return entries_[head_]; }
  void Pop() { ++head_; }

 private:
  std::unique_ptr<Entry[]> entries_;
  uint64_t capacity_ = 0;
  uint64_t head_ = 0;
  uint64_t tail_ = 0;
};
