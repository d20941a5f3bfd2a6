/*
 * Keeps hint parameters as raw 64-bit cells, each with a size and a type beside it, and reads them
 * back by reinterpreting the cell. The setters meet in SetCell, which drops a bad index, and
 * CreateNew copies the arrays whole. Write and Read handle only the empty record, so parameters
 * pass between components in memory alone.
 */
#include "objects/MUpdateInfo.h"

#include <cassert>
#include <cstring>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"

MDynClass MUpdateInfo::classMUpdateInfo =
    MDynClass::RegisterTagged("MUpdateInfo", "MUINFO", 2, 0, &MUpdateInfo::Create, "MUpdateBase");

MDynBase* MUpdateInfo::Create() { return new (std::nothrow) MUpdateInfo; }

// Code, sub-code and slot arrays have no default initialisers, so each constructor must call Clear
// before a getter may read them.
MUpdateInfo::MUpdateInfo(MHintDocument* document) : MUpdateBase(nullptr, document) { Clear(); }

MUpdateInfo::MUpdateInfo(const void* sender, MHintDocument* document)
    : MUpdateBase(sender, document) {
  Clear();
}

MUpdateInfo::MUpdateInfo(const MUpdateBase& source)
    : MUpdateBase(source.GetSender(), source.GetDocument()) {
  Clear();
}

bool MUpdateInfo::IsSlot(int i) {
  // The assertion vanishes when NDEBUG is defined; the returned test then still keeps callers
  // inside the arrays.
  assert(i >= 0 && i < kSlots && "hint slots are 0 to 7");
  return i >= 0 && i < kSlots;
}

void MUpdateInfo::SetCell(int i, uint64_t cell, uint32_t size, SlotType type) {
  if (!IsSlot(i)) return;
  value_[i] = cell;
  size_[i] = size;
  type_[i] = type;
}

// Going through uint32_t prevents sign extension: -1 is stored as 0x00000000FFFFFFFF, and GetInt
// narrows it back to -1.
void MUpdateInfo::SetInt(int i, int32_t value) { SetCell(i, uint32_t(value), 4, kNumber); }

void MUpdateInfo::SetFloat(int i, float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, which
  // GetInt would return as 1065353216.
  std::memcpy(&bits, &value, sizeof bits);
  SetCell(i, bits, 4, kNumber);
}

void MUpdateInfo::SetPointer(int i, const void* address) {
  SetCell(i, uint64_t(reinterpret_cast<uintptr_t>(address)), 0, kPointer);
}

void MUpdateInfo::SetBuffer(int i, const void* address, uint32_t size) {
  SetCell(i, uint64_t(reinterpret_cast<uintptr_t>(address)), size, kBuffer);
}

// IsSet answers any index, so that receivers may ask about slots a sender may not have filled.
bool MUpdateInfo::IsSet(int i) const { return i >= 0 && i < kSlots && type_[i] != kUnset; }

MUpdateInfo::SlotType MUpdateInfo::GetType(int i) const { return IsSlot(i) ? type_[i] : kUnset; }

uint32_t MUpdateInfo::GetSize(int i) const { return IsSlot(i) ? size_[i] : 0; }

int32_t MUpdateInfo::GetInt(int i) const { return IsSlot(i) ? int32_t(uint32_t(value_[i])) : 0; }

float MUpdateInfo::GetFloat(int i) const {
  const uint32_t bits = IsSlot(i) ? uint32_t(value_[i]) : 0;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void* MUpdateInfo::GetPointer(int i) const {
  return IsSlot(i) ? reinterpret_cast<void*>(uintptr_t(value_[i])) : nullptr;
}

void* MUpdateInfo::GetBuffer(int i, uint32_t& size) const {
  size = GetSize(i);
  return GetPointer(i);
}

void MUpdateInfo::Clear() {
  code_ = 0;
  subCode_ = 0;
  for (int i = 0; i < kSlots; ++i) {
    value_[i] = 0;
    size_[i] = 0;
    // Unset needs its own value, because a type of 0 would mean kNumber and make IsSet true.
    type_[i] = kUnset;
  }
}

MDynBase* MUpdateInfo::CreateNew() const {
  MDynBase* made = MDynClass::CreateByClass(&classMUpdateInfo);
  // MDynBase is a virtual base, so static_cast cannot go down from it; Cast supplies the address
  // of the MUpdateInfo part.
  auto* copy = made != nullptr ? static_cast<MUpdateInfo*>(made->Cast(&classMUpdateInfo)) : nullptr;
  if (copy == nullptr) {
    delete made;
    return nullptr;
  }
  copy->SetSourceFrom(*this);
  copy->code_ = code_;
  copy->subCode_ = subCode_;
  std::memcpy(copy->value_, value_, sizeof value_);
  std::memcpy(copy->size_, size_, sizeof size_);
  std::memcpy(copy->type_, type_, sizeof type_);
  made->SetRefCount(0);
  return made;
}

bool MUpdateInfo::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  // The && chain runs left to right and stops at the first failure, so EndPart never receives a
  // header whose begin step failed.
  return BeginPart(stream, classMUpdateInfo, outer) && BeginData(stream, classMUpdateInfo, data) &&
         EndPart(stream, data, outer);
}

bool MUpdateInfo::Read(MBinaryFile& stream) {
  PartReader part(stream, classMUpdateInfo);
  // Returning before Clear leaves code and slots as they were when the record cannot be opened.
  if (!part.Open()) return false;
  Clear();
  return true;
}

const MDynClass* MUpdateInfo::GetDynClass() const { return &classMUpdateInfo; }

void* MUpdateInfo::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateInfo ? static_cast<MUpdateInfo*>(this)
                                         : MUpdateBase::Cast(descriptor);
}
