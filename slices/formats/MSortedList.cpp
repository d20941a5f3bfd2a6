/*
 * Keeps height records in ascending z in a linked chain and finds them through an array of
 * buckets, each covering a run of neighbouring records. Lookup, insertion and removal start with
 * FindBucket and then walk the chain inside one bucket. Insertion reserves index room, links the
 * record and then splits an overfull bucket; removal drops a bucket that runs empty. Chain and
 * index have to change together: the buckets cover the chain in order, without gaps, and none
 * stays empty.
 */
#include "slices/formats/MSortedList.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

MSortedList::~MSortedList() { Clear(); }

// The capacity counts buckets, not records, and is read only when ReserveBucket allocates the
// index from nothing.
void MSortedList::Init(uint32_t capacity, uint16_t bucketSize) {
  if (count_ != 0) return;
  firstCapacity_ = capacity < 1 ? 1 : capacity;
  bucketSize_ = bucketSize < 2 ? 2 : bucketSize > 1000 ? 1000 : bucketSize;
}

// With buckets starting at 0, 500 and 900, z = 600 tries 500 (kept as found), then 900 (too high),
// and gives bucket 1.
int32_t MSortedList::FindBucket(int32_t z) const {
  int32_t low = 0;
  int32_t high = int32_t(bucketCount_) - 1;
  int32_t found = -1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    if (buckets_[middle].first->z <= z) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

bool MSortedList::ReserveBucket() {
  if (bucketCount_ < bucketCapacity_) return true;
  // With the default first capacity the index grows through 200, 400, 800 and 1600, then by 1000
  // to 2600.
  const uint32_t grown = bucketCapacity_ == 0     ? firstCapacity_
                         : bucketCapacity_ < 1000 ? bucketCapacity_ * 2
                                                  : bucketCapacity_ + 1000;
  void* block = std::realloc(buckets_, sizeof(Bucket) * grown);
  if (block == nullptr) return false;
  buckets_ = static_cast<Bucket*>(block);
  bucketCapacity_ = grown;
  return true;
}

void MSortedList::Link(MSliceScanInfo* record, MSliceScanInfo* after) {
  MSliceScanInfo* before = after != nullptr ? after->next_ : first_;
  record->previous_ = after;
  record->next_ = before;
  if (after != nullptr) {
    after->next_ = record;
  } else {
    first_ = record;
  }
  if (before != nullptr) {
    before->previous_ = record;
  } else {
    last_ = record;
  }
  ++count_;
}

// With a bucket size of 20, the 21st record leaves 10 in bucket b and puts 11 in bucket b + 1. The
// chain itself is untouched.
void MSortedList::SplitIfFull(int32_t b) {
  Bucket& full = buckets_[b];
  if (full.count <= bucketSize_) return;
  assert(bucketCount_ < bucketCapacity_);
  const uint16_t kept = uint16_t(bucketSize_ / 2);
  MSliceScanInfo* second = full.first;
  for (uint16_t i = 0; i < kept; ++i) second = second->next_;
  std::memmove(buckets_ + b + 2, buckets_ + b + 1, sizeof(Bucket) * (bucketCount_ - b - 1));
  buckets_[b + 1] = Bucket{second, uint16_t(full.count - kept)};
  buckets_[b].count = kept;
  ++bucketCount_;
}

MSliceScanInfo* MSortedList::Find(int32_t z) const {
  const int32_t b = FindBucket(z);
  if (b < 0) return nullptr;
  MSliceScanInfo* record = buckets_[b].first;
  for (uint16_t i = 0; i < buckets_[b].count && record->z <= z; ++i, record = record->next_)
    if (record->z == z) return record;
  return nullptr;
}

MSliceScanInfo* MSortedList::FindOrInsert(int32_t z) {
  const int32_t b = FindBucket(z);
  // Ends as the last record below z, or stays null when z lies below the whole list.
  MSliceScanInfo* after = nullptr;
  if (b >= 0) {
    MSliceScanInfo* record = buckets_[b].first;
    for (uint16_t i = 0; i < buckets_[b].count && record->z <= z; ++i, record = record->next_) {
      if (record->z == z) return record;
      after = record;
    }
  }
  // A split may need one more bucket: reserve it before anything changes.
  if (!ReserveBucket()) return nullptr;
  MSliceScanInfo* record = new (std::nothrow) MSliceScanInfo(z);
  if (record == nullptr) return nullptr;
  Link(record, after);
  if (bucketCount_ == 0) {
    buckets_[0] = Bucket{record, 1};
    bucketCount_ = 1;
    return record;
  }
  const int32_t into = b < 0 ? 0 : b;
  // A height below all others joins bucket 0, which must then start at the new record to keep
  // covering the chain's front.
  if (b < 0) buckets_[0].first = record;
  ++buckets_[into].count;
  SplitIfFull(into);
  return record;
}

bool MSortedList::Remove(MSliceScanInfo* record) {
  if (record == nullptr) return false;
  const int32_t b = FindBucket(record->z);
  if (b < 0) return false;
  Bucket& bucket = buckets_[b];
  const MSliceScanInfo* at = bucket.first;
  uint16_t i = 0;
  while (i < bucket.count && at != record) {
    at = at->next_;
    ++i;
  }
  if (at != record) return false;
  // The bucket's start moves on while record->next_ can still be read. For a bucket of one it then
  // points outside the run, but that bucket is dropped next.
  if (bucket.first == record) bucket.first = record->next_;
  if (--bucket.count == 0) {
    std::memmove(buckets_ + b, buckets_ + b + 1, sizeof(Bucket) * (bucketCount_ - b - 1));
    --bucketCount_;
  }
  if (record->previous_ != nullptr) {
    record->previous_->next_ = record->next_;
  } else {
    first_ = record->next_;
  }
  if (record->next_ != nullptr) {
    record->next_->previous_ = record->previous_;
  } else {
    last_ = record->previous_;
  }
  --count_;
  delete record;
  return true;
}

void MSortedList::Clear() {
  for (MSliceScanInfo* record = first_; record != nullptr;) {
    MSliceScanInfo* next = record->next_;
    delete record;
    record = next;
  }
  first_ = last_ = nullptr;
  count_ = 0;
  std::free(buckets_);
  buckets_ = nullptr;
  bucketCount_ = bucketCapacity_ = 0;
}

size_t MSortedList::MemoryBytes() const {
  size_t bytes = sizeof(Bucket) * bucketCapacity_;
  for (const MSliceScanInfo* record = first_; record != nullptr; record = record->next_)
    bytes += record->MemoryBytes();
  return bytes;
}
