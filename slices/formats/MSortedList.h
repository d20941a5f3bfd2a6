#pragma once
// MSortedList: the height records (MSliceScanInfo) of one or more scanned layer files, one per
// distinct z, kept in ascending z. The layer-file scans fill it (FindOrInsert); the support
// job walks it (First, Next, Previous, Last) and drops records (Remove).
//
// The records form a doubly linked chain with an index of buckets over it: each bucket names
// the first record of a run of consecutive records and how many the run holds (at most the
// bucket size; a fuller bucket splits in two). A search looks through the index by binary
// search and then walks one bucket, so a scan that inserts heights in any order stays cheap.
//
// The list owns its records; pointers to them stay valid until they are removed or the list is
// cleared or destroyed. Nothing throws: allocation failures are results.
#include <cstddef>
#include <cstdint>

#include "slices/formats/MSliceScanInfo.h"

class MSortedList {
 public:
  static constexpr uint32_t kDefaultCapacity = 200;
  static constexpr uint16_t kDefaultBucketSize = 20;

  MSortedList() = default;
  ~MSortedList();
  MSortedList(const MSortedList&) = delete;
  MSortedList& operator=(const MSortedList&) = delete;

  // Sets the index's first capacity and the bucket size (2 to 1000) of an empty list; a list
  // that holds records keeps its own.
  void Init(uint32_t capacity, uint16_t bucketSize);

  // The record of height z, inserted (a fresh record holding only z) at its place when there
  // is none yet; null when memory ran out (the list is then unchanged).
  MSliceScanInfo* FindOrInsert(int32_t z);
  // The record of height z, or null.
  MSliceScanInfo* Find(int32_t z) const;

  MSliceScanInfo* First() const { return first_; }
  MSliceScanInfo* Last() const { return last_; }
  // The neighbours of a record of this list; null at the ends.
  static MSliceScanInfo* Next(const MSliceScanInfo* record) { return record->next_; }
  static MSliceScanInfo* Previous(const MSliceScanInfo* record) { return record->previous_; }

  // Unlinks and deletes `record`, keeping the index right → false, nothing changed, when the
  // record is not in this list.
  bool Remove(MSliceScanInfo* record);
  // Deletes every record and empties the index; the capacity and bucket size stay.
  void Clear();

  int32_t Count() const { return count_; }
  // Bytes the list holds on the heap: its records and its index.
  size_t MemoryBytes() const;

 private:
  struct Bucket {
    MSliceScanInfo* first;
    uint16_t count;
  };

  // The last bucket whose first record's z is <= z; -1 when z lies below every record.
  int32_t FindBucket(int32_t z) const;
  // Makes room for one more bucket → false when memory ran out.
  bool ReserveBucket();
  // Links `record` in after `after` (at the front when null).
  void Link(MSliceScanInfo* record, MSliceScanInfo* after);
  // Splits bucket b when it holds more than the bucket size: the second half becomes bucket
  // b + 1. Room for it must have been reserved.
  void SplitIfFull(int32_t b);

  MSliceScanInfo* first_ = nullptr;
  MSliceScanInfo* last_ = nullptr;
  int32_t count_ = 0;
  Bucket* buckets_ = nullptr;  // C heap, bucketCount_ of bucketCapacity_ used
  uint32_t bucketCount_ = 0;
  uint32_t bucketCapacity_ = 0;
  uint32_t firstCapacity_ = kDefaultCapacity;
  uint16_t bucketSize_ = kDefaultBucketSize;
};
