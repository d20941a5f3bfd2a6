#pragma once
// Signed distance slices and binary STL facets for the surface-generation tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/MByteOrder.h"
#include "imaging/MImage.h"
#include "surface/files/StlFacet.h"
#include "surface/tests/TestFiles.h"

namespace surface_slices {

// A slice of rows × columns distances value(row, column) at z (units of 1/10000 mm).
inline std::unique_ptr<MImage32> MakeSlice(uint16_t rows, uint16_t columns, int32_t z,
                                           const std::function<int32_t(int, int)>& value) {
  auto slice = std::make_unique<MImage32>();
  if (!slice->Allocate(rows, columns)) return slice;
  int32_t* pixels = slice->GetPixels();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) pixels[r * columns + c] = value(r, c);
  }
  slice->SetPixelsValid(true);
  slice->SetPositionTag(static_cast<uint32_t>(z));
  return slice;
}

inline std::unique_ptr<MImage32> UniformSlice(uint16_t rows, uint16_t columns, int32_t z,
                                              int32_t value) {
  return MakeSlice(rows, columns, z, [value](int, int) { return value; });
}

// Distances (1/100 pixel) to the surface of the union of two balls, positive inside; slice k
// of the stack. Rows and columns next to the image border lie outside.
inline int32_t TwoBalls(int k, int r, int c) {
  const auto ball = [&](double cr, double cc, double ck, double radius) {
    const double d = std::sqrt((r - cr) * (r - cr) + (c - cc) * (c - cc) + (k - ck) * (k - ck));
    return radius - d;
  };
  const double inside = std::max(ball(5.3, 5.6, 3.2, 3.4), ball(7.1, 9.4, 4.6, 2.6));
  return static_cast<int32_t>(std::lround(inside * 100.0));
}

// Noise in −100 … 100 on the inner pixels, −100 on the border: every case of the table, the
// ambiguous faces included, in a region that stays inside the image.
class NoiseVolume {
 public:
  NoiseVolume(int slices, uint16_t rows, uint16_t columns, uint32_t seed)
      : rows_(rows), columns_(columns) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> value(-100, 100);
    values_.resize(size_t(slices) * rows * columns);
    for (int k = 0; k < slices; ++k) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const bool border = r == 0 || c == 0 || r == rows - 1 || c == columns - 1;
          values_[(size_t(k) * rows + r) * columns + c] = border ? -100 : value(random);
        }
      }
    }
  }
  int32_t operator()(int k, int r, int c) const {
    return values_[(size_t(k) * rows_ + r) * columns_ + c];
  }

 private:
  uint16_t rows_;
  uint16_t columns_;
  std::vector<int32_t> values_;
};

// The facets of a binary STL file (empty when it is not one).
inline std::vector<StlFacet> ReadFacets(const std::string& path) {
  const std::string bytes = test_files::ReadAll(path);
  std::vector<StlFacet> facets;
  if (bytes.size() < size_t(kStlFirstFacetOffset)) return facets;
  for (size_t at = kStlFirstFacetOffset; at + kStlFacetBytes <= bytes.size();
       at += kStlFacetBytes) {
    StlFacet facet;
    facet.Decode(reinterpret_cast<const uint8_t*>(bytes.data() + at), MByteOrder());
    facets.push_back(facet);
  }
  return facets;
}

// The facet count stored in the header.
inline uint32_t StoredCount(const std::string& path) {
  const std::string bytes = test_files::ReadAll(path);
  if (bytes.size() < size_t(kStlFirstFacetOffset)) return 0;
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | uint8_t(bytes[size_t(kStlCountOffset + i)]);
  return count;
}

}  // namespace surface_slices
