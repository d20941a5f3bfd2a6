#pragma once
// MSliceScanInfo: what the scanned layer files hold at one layer height. A record belongs to
// the height z and keeps, for each of up to 256 layer files (slots, numbered by the caller), the
// file position of that file's layer at this height and the layer's box.
//
// A slot that was never set reads as a fresh one: marks A 0 and B 1, offset -1 (no layer), an
// empty box. Only the slots set are stored, so a record costs a few dozen bytes per file that
// has a layer at its height, not 256 slots' worth.
//
// Records live in an MSortedList, which owns them and keeps them in ascending z.
#include <cstddef>
#include <cstdint>

#include "slices/MSliceBox.h"

// The entry of one layer file in a height record.
struct MSliceScanSlot {
  uint16_t markA = 0;   // 1: the file has a layer at this height
  uint16_t markB = 1;   // 1, set again by the scans
  int32_t offset = -1;  // file position of that layer's start record; -1: no layer
  MSliceBox box;        // the layer's box in internal units (empty for a layer without contours)
};

class MSliceScanInfo {
 public:
  static constexpr uint16_t kSlots = 256;

  explicit MSliceScanInfo(int32_t height) : z(height) {}
  ~MSliceScanInfo();
  MSliceScanInfo(const MSliceScanInfo&) = delete;
  MSliceScanInfo& operator=(const MSliceScanInfo&) = delete;

  // The entry of `slot`; a fresh entry for a slot never set or beyond the last.
  const MSliceScanSlot& Slot(uint16_t slot) const;
  // The entry of `slot` for changing, made fresh when absent; null for a slot of 256 or more or
  // when memory ran out (the record is then unchanged).
  MSliceScanSlot* EditSlot(uint16_t slot);
  // Forgets the entry of `slot`: it reads as fresh again.
  void ResetSlot(uint16_t slot);
  // True when `slot` has a layer at this height (its offset is not -1).
  bool HasLayer(uint16_t slot) const { return Slot(slot).offset != -1; }
  // True when no slot has a layer here.
  bool IsEmpty() const;
  // Bytes this record holds on the heap, itself included.
  size_t MemoryBytes() const;

  int32_t z;  // the layer height in internal units

 private:
  friend class MSortedList;
  struct Entry {
    uint16_t slot;
    MSliceScanSlot value;
  };

  // Entries in ascending slot order, `count_` of `capacity_` used; C heap.
  Entry* entries_ = nullptr;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
  // The list's links.
  MSliceScanInfo* next_ = nullptr;
  MSliceScanInfo* previous_ = nullptr;
};
