/*
 * Keeps scan values per slot in a heap array that holds entries only for slots that were edited,
 * sorted by ascending slot number. Reading a slot without an entry yields one shared default
 * value, and a reset drops the entry.
 */
#include "slices/formats/MSliceScanInfo.h"

#include <cstdlib>
#include <cstring>

namespace {

const MSliceScanSlot kFreshSlot;

}  // namespace

MSliceScanInfo::~MSliceScanInfo() { std::free(entries_); }

const MSliceScanSlot& MSliceScanInfo::Slot(uint16_t slot) const {
  for (uint16_t i = 0; i < count_ && entries_[i].slot <= slot; ++i)
    if (entries_[i].slot == slot) return entries_[i].value;
  return kFreshSlot;
}

MSliceScanSlot* MSliceScanInfo::EditSlot(uint16_t slot) {
  if (slot >= kSlots) return nullptr;
  uint16_t i = 0;
  while (i < count_ && entries_[i].slot < slot) ++i;
  if (i < count_ && entries_[i].slot == slot) return &entries_[i].value;
  if (count_ == capacity_) {
    const uint16_t grown = capacity_ == 0 ? 1 : uint16_t(capacity_ * 2);
    void* block = std::realloc(entries_, sizeof(Entry) * grown);
    if (block == nullptr) return nullptr;
    entries_ = static_cast<Entry*>(block);
    capacity_ = grown;
  }
  // With slots 2 and 9 stored, editing 5 moves 9 up one place. This, a realloc or a reset shifts
  // entries, so a pointer returned earlier may no longer fit its slot.
  std::memmove(entries_ + i + 1, entries_ + i, sizeof(Entry) * (count_ - i));
  entries_[i].slot = slot;
  entries_[i].value = MSliceScanSlot();
  ++count_;
  return &entries_[i].value;
}

void MSliceScanInfo::ResetSlot(uint16_t slot) {
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].slot != slot) continue;
    std::memmove(entries_ + i, entries_ + i + 1, sizeof(Entry) * (count_ - i - 1));
    --count_;
    return;
  }
}

bool MSliceScanInfo::IsEmpty() const {
  // An entry whose offset is still -1 counts as empty.
  for (uint16_t i = 0; i < count_; ++i)
    if (entries_[i].value.offset != -1) return false;
  return true;
}

size_t MSliceScanInfo::MemoryBytes() const { return sizeof(*this) + sizeof(Entry) * capacity_; }
