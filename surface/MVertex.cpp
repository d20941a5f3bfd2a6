#include "surface/MVertex.h"

#include <cstdlib>
#include <cstring>

MVertex::~MVertex() { std::free(incident); }

bool MVertex::Reallocate(uint16_t entries)
{
  if (entries == 0) {
    std::free(incident);
    incident = nullptr;
    capacity = 0;
    return true;
  }
  void* grown = std::realloc(incident, sizeof(MTriangle*) * entries);
  if (grown == nullptr) {
    return false;
  }
  incident = static_cast<MTriangle**>(grown);
  capacity = entries;
  return true;
}

bool MVertex::AddTriangle(MTriangle* t)
{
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

bool MVertex::RemoveTriangle(const MTriangle* t)
{
  for (uint16_t i = 0; i < count; ++i) {
    if (incident[i] == t) {
      RemoveTriangleAt(i);
      return true;
    }
  }
  return false;
}

void MVertex::RemoveTriangleAt(uint16_t index)
{
  std::memmove(incident + index, incident + index + 1, sizeof(MTriangle*) * (count - index - 1));
  --count;
  if (capacity - count >= kIncidentStep) {
    // A failed shrink leaves the larger array, which is still valid.
    Reallocate(count);
  }
}

void MVertex::TrimTriangles()
{
  if (capacity > count) {
    Reallocate(count);
  }
}

bool MVertex::HasTriangle(const MTriangle* t) const
{
  for (uint16_t i = 0; i < count; ++i) {
    if (incident[i] == t) {
      return true;
    }
  }
  return false;
}
