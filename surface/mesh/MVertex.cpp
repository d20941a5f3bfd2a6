#include "surface/mesh/MVertex.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/MRecordBlocks.h"
#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MTriangle.h"

namespace {

// Incident arrays of up to 24 entries, the arrays of nearly every vertex, come from record
// blocks in size classes; larger ones from the heap. The class follows from the capacity, so
// an array always goes back to where it came from. Classes are close together where trimmed
// arrays (exactly as many entries as triangles) fall, and include 12 and 24 for the growth
// steps.
constexpr uint16_t kClassEntries[] = {2, 4, 6, 8, 10, 12, 16, 24};
constexpr size_t kClasses = sizeof kClassEntries / sizeof kClassEntries[0];
constexpr uint16_t kLargestClass = kClassEntries[kClasses - 1];

template <uint16_t Entries>
using ArrayBlocks = MRecordBlocks<sizeof(MTriangle*) * Entries>;

template <size_t... I>
constexpr std::array<void* (*)() noexcept, kClasses> Allocators(std::index_sequence<I...>) {
  return {&ArrayBlocks<kClassEntries[I]>::Allocate...};
}
template <size_t... I>
constexpr std::array<void (*)(void*) noexcept, kClasses> Releasers(std::index_sequence<I...>) {
  return {&ArrayBlocks<kClassEntries[I]>::Release...};
}
template <size_t... I>
constexpr std::array<void (*)() noexcept, kClasses> BlockReleasers(std::index_sequence<I...>) {
  return {&ArrayBlocks<kClassEntries[I]>::ReleaseEmptyBlocks...};
}
constexpr auto kAllocate = Allocators(std::make_index_sequence<kClasses>());
constexpr auto kRelease = Releasers(std::make_index_sequence<kClasses>());
constexpr auto kReleaseEmptyBlocks = BlockReleasers(std::make_index_sequence<kClasses>());

// For capacities 1 … 24: 1 + the index of the smallest class that holds them.
constexpr std::array<uint8_t, kLargestClass + 1> ClassTable() {
  std::array<uint8_t, kLargestClass + 1> table{};
  size_t c = 0;
  for (uint16_t capacity = 1; capacity <= kLargestClass; ++capacity) {
    while (kClassEntries[c] < capacity) {
      ++c;
    }
    table[capacity] = static_cast<uint8_t>(c + 1);
  }
  return table;
}
constexpr auto kClassOf = ClassTable();

// 1 + the class index for a capacity the blocks serve, 0 for a heap array (or no array).
uint16_t ClassOf(uint16_t capacity) { return capacity <= kLargestClass ? kClassOf[capacity] : 0; }

// An array of `entries` (1 … 65535) → null when it cannot be had.
MTriangle** AllocateArray(uint16_t entries) {
  const uint16_t c = ClassOf(entries);
  void* array = c != 0 ? kAllocate[c - 1]() : std::malloc(sizeof(MTriangle*) * entries);
  return static_cast<MTriangle**>(array);
}

void ReleaseArray(MTriangle** array, uint16_t capacity) {
  if (array == nullptr) {
    return;
  }
  const uint16_t c = ClassOf(capacity);
  if (c != 0) {
    kRelease[c - 1](array);
  } else {
    std::free(array);
  }
}

}  // namespace

MVertex::~MVertex() { ReleaseArray(incident, capacity); }

void MVertex::ReleaseEmptyArrayBlocks() {
  for (const auto release : kReleaseEmptyBlocks) {
    release();
  }
}

bool MVertex::Reallocate(uint16_t entries) {
  if (entries == 0) {
    ReleaseArray(incident, capacity);
    incident = nullptr;
    capacity = 0;
    return true;
  }
  const uint16_t from = ClassOf(capacity);
  const uint16_t to = ClassOf(entries);
  if (incident != nullptr && from == to) {
    if (to == 0) {
      void* resized = std::realloc(incident, sizeof(MTriangle*) * entries);
      if (resized == nullptr) {
        return false;
      }
      incident = static_cast<MTriangle**>(resized);
    }
    capacity = entries;
    return true;
  }
  MTriangle** array = AllocateArray(entries);
  if (array == nullptr) {
    return false;
  }
  if (count > 0) {
    std::memcpy(array, incident, sizeof(MTriangle*) * count);
  }
  ReleaseArray(incident, capacity);
  incident = array;
  capacity = entries;
  return true;
}

bool MVertex::AddTriangle(MTriangle* t) {
  if (count == kMaxIncident) {
    return false;
  }
  if (count == capacity) {
    const uint32_t wanted = uint32_t(capacity) + kIncidentStep;
    if (!Reallocate(static_cast<uint16_t>(wanted > kMaxIncident ? kMaxIncident : wanted))) {
      return false;
    }
  }
  incident[count++] = t;
  return true;
}

bool MVertex::ReserveTriangles(uint16_t entries) {
  return entries <= capacity || Reallocate(entries);
}

bool MVertex::RemoveTriangle(const MTriangle* t) {
  for (uint16_t i = 0; i < count; ++i) {
    if (incident[i] == t) {
      RemoveTriangleAt(i);
      return true;
    }
  }
  return false;
}

void MVertex::RemoveTriangleAt(uint16_t index) {
  std::memmove(incident + index, incident + index + 1, sizeof(MTriangle*) * (count - index - 1));
  --count;
  if (capacity - count >= kIncidentStep) {
    // A failed shrink leaves the larger array, which is still valid.
    Reallocate(count);
  }
}

void MVertex::TrimTriangles() {
  if (capacity > count) {
    Reallocate(count);
  }
}

bool MVertex::HasTriangle(const MTriangle* t) const {
  for (uint16_t i = 0; i < count; ++i) {
    if (incident[i] == t) {
      return true;
    }
  }
  return false;
}

int MVertex::FindEdge(const MVertex* other, MTriangle** triangle, MVertex** third, int mode) const {
  int found = 0;
  for (uint16_t i = 0; i < count; ++i) {
    MTriangle* t = incident[i];
    const int k = t->IndexOfVertex(this);
    if (k < 0) continue;
    MVertex* after = t->vertex[(k + 1) % 3];
    MVertex* before = t->vertex[(k + 2) % 3];
    if (after == other || (mode == 0 && before == other)) {
      ++found;
      if (triangle != nullptr) *triangle = t;
      if (third != nullptr) *third = after == other ? before : after;
    }
  }
  return found;
}

MVertex* MVertex::NextBorderVertex() const {
  for (uint16_t i = 0; i < count; ++i) {
    const MTriangle* t = incident[i];
    int k = t->IndexOfVertex(this);
    if (k < 0) {
      ReportError("STL-error", "");
      k = 2;
    }
    MVertex* w = t->vertex[(k + 1) % 3];
    if (w->FindEdge(this, nullptr, nullptr, 1) == 1 && w->FindEdge(this, nullptr, nullptr, 0) == 2)
      continue;
    if ((w->FanClass() == kFanBorder && w->mark == 0) || w->FanClass() == kFanInterior) return w;
  }
  return nullptr;
}
