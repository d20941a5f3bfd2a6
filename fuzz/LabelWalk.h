#pragma once
// Walks a whole label set: every slot's text and font name up to their terminators, its layers
// and its text mesh, so that a reader that left a slot inconsistent shows under the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/LayerWalk.h"
#include "fuzz/MeshWalk.h"
#include "surface/labels/MLabelSet.h"

namespace vx::fuzz {

inline int64_t WalkLabels(const MLabelSet& labels) {
  int64_t sum = 0;
  for (int32_t i = 0; i < kLabelSlots; ++i) {
    const MLabelFont& label = labels.labels[i];
    if (std::memchr(label.text, '\0', sizeof label.text) == nullptr) std::abort();
    if (std::memchr(label.fontFile, '\0', sizeof label.fontFile) == nullptr) std::abort();
    if (!labels.IsSlotFree(i) && !label.HasText()) std::abort();
    sum += label.TextLength() + std::strlen(label.fontFile);
    sum += WalkLayer(label.textLayer) + WalkLayer(label.frameLayer);
    if (label.textMesh != nullptr) WalkMesh(*label.textMesh);
  }
  return sum;
}

}  // namespace vx::fuzz
