#include "surface/ChamferDistance.h"

#include <algorithm>
#include <cstddef>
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

// A neighbour of the pixel being updated, a direct or a diagonal one.
struct Direct {
  size_t index;
  int64_t Step(const Steps& s) const { return s.edge; }
};
struct Diagonal {
  size_t index;
  int64_t Step(const Steps& s) const { return s.diagonal; }
};

// Combines pixel i with its neighbours in the order given.
template <typename T, class Combine, class StepsAt, class... Neighbours>
inline void Update(T* v, size_t i, Combine combine, const StepsAt& stepsAt,
                   Neighbours... neighbours) {
  const Steps s = stepsAt(i);
  T held = v[i];
  ((held = combine(held, int64_t(v[neighbours.index]) + neighbours.Step(s))), ...);
  v[i] = held;
}

// The two passes over v (width x height); stepsAt(i) gives the weights of the pixel being
// updated. The edge columns are handled apart so that the inner columns run without tests.
template <typename T, class Combine, class StepsAt>
void TwoPassChamfer(T* v, uint32_t width, uint32_t height, Combine combine, StepsAt stepsAt) {
  if (width == 0 || height == 0) return;
  const size_t w = width;
  for (size_t c = 1; c < w; ++c) Update(v, c, combine, stepsAt, Direct{c - 1});
  for (size_t r = 1; r < height; ++r) {
    const size_t row = r * w, up = row - w;
    if (w == 1) {
      Update(v, row, combine, stepsAt, Direct{up});
      continue;
    }
    Update(v, row, combine, stepsAt, Direct{up}, Diagonal{up + 1});
    for (size_t c = 1; c + 1 < w; ++c)
      Update(v, row + c, combine, stepsAt, Direct{row + c - 1}, Direct{up + c},
             Diagonal{up + c - 1}, Diagonal{up + c + 1});
    Update(v, row + w - 1, combine, stepsAt, Direct{row + w - 2}, Direct{up + w - 1},
           Diagonal{up + w - 2});
  }
  const size_t last = (size_t(height) - 1) * w;
  for (size_t c = w - 1; c-- > 0;) Update(v, last + c, combine, stepsAt, Direct{last + c + 1});
  for (size_t r = height - 1; r-- > 0;) {
    const size_t row = r * w, down = row + w;
    if (w == 1) {
      Update(v, row, combine, stepsAt, Direct{down});
      continue;
    }
    Update(v, row + w - 1, combine, stepsAt, Direct{down + w - 1}, Diagonal{down + w - 2});
    for (size_t c = w - 2; c >= 1; --c)
      Update(v, row + c, combine, stepsAt, Direct{row + c + 1}, Direct{down + c},
             Diagonal{down + c - 1}, Diagonal{down + c + 1});
    Update(v, row, combine, stepsAt, Direct{row + 1}, Direct{down}, Diagonal{down + 1});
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
