#include "surface/ChamferDistance.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "imaging/MImage.h"

namespace {

struct Steps {
  int64_t edge, diagonal;
};

int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

int32_t ToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Earliest candidate of smallest magnitude.
struct EarliestNearest {
  int32_t operator()(int32_t held, int64_t candidate) const {
    return Magnitude(candidate) < Magnitude(held) ? ToInt32(candidate) : held;
  }
};

// Latest candidate of smallest magnitude.
struct LatestNearest {
  int32_t operator()(int32_t held, int64_t candidate) const {
    return Magnitude(held) < Magnitude(candidate) ? held : ToInt32(candidate);
  }
};

struct SaturatedMinimum {
  uint8_t operator()(uint8_t held, int64_t candidate) const {
    return static_cast<uint8_t>(std::min<int64_t>(held, std::min<int64_t>(candidate, 255)));
  }
};

// The two passes over v (width x height); stepsAt(i) gives the weights of the pixel being
// updated.
template <typename T, class Combine, class StepsAt>
void TwoPassChamfer(T* v, uint32_t width, uint32_t height, Combine combine, StepsAt stepsAt) {
  auto at = [&](uint32_t c, uint32_t r) -> int64_t { return v[size_t(r) * width + c]; };
  for (uint32_t r = 0; r < height; ++r)
    for (uint32_t c = 0; c < width; ++c) {
      const size_t i = size_t(r) * width + c;
      const Steps s = stepsAt(i);
      T held = v[i];
      if (c > 0) held = combine(held, at(c - 1, r) + s.edge);
      if (r > 0) {
        held = combine(held, at(c, r - 1) + s.edge);
        if (c > 0) held = combine(held, at(c - 1, r - 1) + s.diagonal);
        if (c + 1 < width) held = combine(held, at(c + 1, r - 1) + s.diagonal);
      }
      v[i] = held;
    }
  for (uint32_t r = height; r-- > 0;)
    for (uint32_t c = width; c-- > 0;) {
      const size_t i = size_t(r) * width + c;
      const Steps s = stepsAt(i);
      T held = v[i];
      if (c + 1 < width) held = combine(held, at(c + 1, r) + s.edge);
      if (r + 1 < height) {
        held = combine(held, at(c, r + 1) + s.edge);
        if (c > 0) held = combine(held, at(c - 1, r + 1) + s.diagonal);
        if (c + 1 < width) held = combine(held, at(c + 1, r + 1) + s.diagonal);
      }
      v[i] = held;
    }
}

// The elements of a 2D array of width x height elements, or null.
template <typename T>
T* SliceElements(MNdArray<T>& array, uint32_t& width, uint32_t& height) {
  if (array.GetDimensionCount() != 2 || array.GetSize(2) != 0) return nullptr;
  width = array.GetSize(0);
  height = array.GetSize(1);
  const auto* body = array.GetDataHandle().GetPtr();
  if (body == nullptr || body->GetPayload().GetCount() < uint64_t(width) * height) return nullptr;
  return array.GetData();
}

}  // namespace

void ChamferDistance(MImage32* image, int32_t edgeStep, int32_t diagonalStep) {
  if (image == nullptr || image->GetPixels() == nullptr) return;
  const Steps steps{edgeStep, diagonalStep};
  TwoPassChamfer(image->GetPixels(), image->GetColumns(), image->GetRows(), EarliestNearest{},
                 [&](size_t) { return steps; });
}

bool ChamferSlice(MNdArray<int32_t>& array, int32_t edgeStep, int32_t diagonalStep) {
  uint32_t width, height;
  int32_t* v = SliceElements(array, width, height);
  if (v == nullptr) return false;
  const Steps steps{edgeStep, diagonalStep};
  TwoPassChamfer(v, width, height, LatestNearest{}, [&](size_t) { return steps; });
  return true;
}

bool ChamferSlice8(MNdArray<uint8_t>& array, uint8_t edgeStep, uint8_t diagonalStep) {
  uint32_t width, height;
  uint8_t* v = SliceElements(array, width, height);
  if (v == nullptr) return false;
  const Steps steps{edgeStep, diagonalStep};
  TwoPassChamfer(v, width, height, SaturatedMinimum{}, [&](size_t) { return steps; });
  return true;
}

bool ChamferSignedByLevel(MImage32* dist, const MImage16& image, uint8_t edgeStep,
                          uint8_t diagonalStep, float level) {
  if (dist == nullptr || dist->GetPixels() == nullptr || image.GetPixels() == nullptr ||
      dist->GetRows() != image.GetRows() || dist->GetColumns() != image.GetColumns())
    return false;
  const uint16_t* grey = image.GetPixels();
  const Steps inside{edgeStep, diagonalStep};
  const Steps outside{-int64_t(edgeStep), -int64_t(diagonalStep)};
  TwoPassChamfer(dist->GetPixels(), dist->GetColumns(), dist->GetRows(), EarliestNearest{},
                 [&](size_t i) { return static_cast<float>(grey[i]) >= level ? inside : outside; });
  return true;
}
