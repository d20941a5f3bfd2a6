#include "surface/calculation/ChamferDistance.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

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

namespace {

// The largest magnitude of the values and steps ChamferDistancePair takes.
constexpr int32_t kPairLimit = 1 << 24;

// The earlier of two candidates unless the later one is strictly nearer to 0.
inline int32_t Nearer(int32_t held, int32_t candidate) {
  const int32_t h = held < 0 ? -held : held;
  const int32_t c = candidate < 0 ? -candidate : candidate;
  return c < h ? candidate : held;
}

// One image of a pair pass: its pixels and its steps.
struct PairImage {
  int32_t* v;
  int32_t edge;
  int32_t diagonal;
};

// True when the image's steps and its `pixels` values lie within kPairLimit.
[[maybe_unused]] bool WithinPairLimit(const PairImage& image, size_t pixels) {
  const auto within = [](int32_t v) { return v >= -kPairLimit && v <= kPairLimit; };
  return within(image.edge) && within(image.diagonal) &&
         std::all_of(image.v, image.v + pixels, within);
}

// For each inner column c of the row, the nearest of the candidates from the row `other`
// (above in the forward pass, below in the backward one) in the order straight, towards
// column c − 1, towards column c + 1; the edge columns get the candidates they have.
void RowCandidates(const int32_t* other, uint32_t w, int32_t edge, int32_t diagonal,
                   int32_t* best) {
  best[0] = Nearer(other[0] + edge, other[1] + diagonal);
  for (uint32_t c = 1; c + 1 < w; ++c)
    best[c] = Nearer(Nearer(other[c] + edge, other[c - 1] + diagonal), other[c + 1] + diagonal);
  best[w - 1] = Nearer(other[w - 1] + edge, other[w - 2] + diagonal);
}

// The forward and backward passes of TwoPassChamfer with EarliestNearest on both images, for
// widths of at least 2. A pixel's candidates are its own value, its neighbour in the row, then
// those of the other row; the nearest of a run of candidates, earliest among equals, is the
// same whether the run is taken at once or its tail first, so the other row's candidates are
// formed for the whole row before the walk along it.
void ChamferPair(PairImage (&images)[2], uint32_t w, uint32_t h, std::vector<int32_t>& scratch) {
  scratch.resize(2 * size_t(w));
  int32_t* best[2] = {scratch.data(), scratch.data() + w};
  for (PairImage& im : images)
    for (uint32_t c = 1; c < w; ++c) im.v[c] = Nearer(im.v[c], im.v[c - 1] + im.edge);
  for (uint32_t r = 1; r < h; ++r) {
    for (int i = 0; i < 2; ++i)
      RowCandidates(images[i].v + size_t(r - 1) * w, w, images[i].edge, images[i].diagonal,
                    best[i]);
    int32_t* row0 = images[0].v + size_t(r) * w;
    int32_t* row1 = images[1].v + size_t(r) * w;
    row0[0] = Nearer(row0[0], best[0][0]);
    row1[0] = Nearer(row1[0], best[1][0]);
    for (uint32_t c = 1; c < w; ++c) {
      row0[c] = Nearer(Nearer(row0[c], row0[c - 1] + images[0].edge), best[0][c]);
      row1[c] = Nearer(Nearer(row1[c], row1[c - 1] + images[1].edge), best[1][c]);
    }
  }
  for (PairImage& im : images) {
    int32_t* last = im.v + size_t(h - 1) * w;
    for (uint32_t c = w - 1; c-- > 0;) last[c] = Nearer(last[c], last[c + 1] + im.edge);
  }
  for (uint32_t r = h - 1; r-- > 0;) {
    for (int i = 0; i < 2; ++i)
      RowCandidates(images[i].v + size_t(r + 1) * w, w, images[i].edge, images[i].diagonal,
                    best[i]);
    int32_t* row0 = images[0].v + size_t(r) * w;
    int32_t* row1 = images[1].v + size_t(r) * w;
    row0[w - 1] = Nearer(row0[w - 1], best[0][w - 1]);
    row1[w - 1] = Nearer(row1[w - 1], best[1][w - 1]);
    for (uint32_t c = w - 1; c-- > 0;) {
      row0[c] = Nearer(Nearer(row0[c], row0[c + 1] + images[0].edge), best[0][c]);
      row1[c] = Nearer(Nearer(row1[c], row1[c + 1] + images[1].edge), best[1][c]);
    }
  }
}

}  // namespace

bool ChamferDistancePair(MImage32& first, int32_t firstEdge, int32_t firstDiagonal,
                         MImage32& second, int32_t secondEdge, int32_t secondDiagonal) {
  if (first.GetPixels() == nullptr || second.GetPixels() == nullptr ||
      first.GetRows() != second.GetRows() || first.GetColumns() != second.GetColumns())
    return false;
  const uint32_t w = first.GetColumns();
  const uint32_t h = first.GetRows();
  if (w < 2) {
    ChamferDistance(&first, firstEdge, firstDiagonal);
    ChamferDistance(&second, secondEdge, secondDiagonal);
    return true;
  }
  PairImage images[2] = {{first.GetPixels(), firstEdge, firstDiagonal},
                         {second.GetPixels(), secondEdge, secondDiagonal}};
  assert(WithinPairLimit(images[0], size_t(w) * h) && WithinPairLimit(images[1], size_t(w) * h));
  std::vector<int32_t> scratch;
  ChamferPair(images, w, h, scratch);
  return true;
}
