#pragma once
// The 512 x 512 x 300 volumes the surface benchmarks share, made in code: values in 1/100 pixel
// of the distance to the surface, positive inside, kept to ±32000 as the 3DD slices are.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace synthetic_volumes {

inline constexpr int kColumns = 512;
inline constexpr int kRows = 512;
inline constexpr int kSlices = 300;
inline constexpr double kVoxels = double(kColumns) * kRows * kSlices;

inline int32_t Stored(double value) {
  return int32_t(std::lround(std::fmax(-32000.0, std::fmin(32000.0, value))));
}

// A sphere of radius 140 pixels in the middle of the volume, with noise of up to ±0.4 pixel on
// every voxel.
inline std::vector<int32_t> NoisySphere() {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int32_t> noise(-40, 40);
  std::vector<int32_t> values(size_t(kColumns) * kRows * kSlices);
  size_t i = 0;
  for (int k = 0; k < kSlices; ++k) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c, ++i) {
        const double d = std::sqrt((c - 255.5) * (c - 255.5) + (r - 255.5) * (r - 255.5) +
                                   (k - 149.5) * (k - 149.5));
        values[i] = Stored(100.0 * (140.0 - d) + noise(random));
      }
    }
  }
  return values;
}

// A head: an ellipsoidal scalp 4 pixels thick, a skull shell 9 pixels thick beneath it, a brain
// whose surface is folded by ±4 pixels, two ventricles inside it, noise of ±0.6 pixel
// everywhere and specks of a voxel or two in the soft tissue between the shells, as a
// thresholded scan has them.
//
// HeadSlices(slices) walks the head's slices one by one, stretched in z to `slices` slices
// (300 gives Head()), handing each (a kRows × kColumns slice of values) to `take`.
template <typename Take>
void HeadSlices(int slices, Take take) {
  std::mt19937 random(19650417);
  std::uniform_int_distribution<int32_t> noise(-60, 60);
  std::uniform_int_distribution<int32_t> speck(0, 599);
  const double stretch = slices / double(kSlices);
  std::vector<int32_t> values(size_t(kColumns) * kRows);
  for (int k = 0; k < slices; ++k) {
    size_t i = 0;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c, ++i) {
        const double x = (c - 255.5) / 230.0, y = (r - 270.0) / 250.0,
                     z = (k - 140.0 * stretch) / (190.0 * stretch);
        // Pixels below the head's outline along the ray from its centre, roughly.
        const double depth = (1.0 - std::sqrt(x * x + y * y + z * z)) * 230.0;
        const double scalp = std::min(depth, 4.0 - depth);
        const double skull = std::min(depth - 10.0, 19.0 - depth);
        const double fold = 4.0 * std::sin(c * 0.11) * std::sin(r * 0.13) * std::sin(k * 0.12);
        const double brain = depth - 24.0 + fold;
        const double vx = std::fabs(c - 255.5) - 22.0, vy = r - 250.0,
                     vz = (k - 150.0 * stretch) / stretch;
        const double ventricle =
            std::sqrt(vx * vx / 100.0 + vy * vy / 1600.0 + vz * vz / 400.0) * 10.0 - 10.0;
        double d = std::max({scalp, skull, std::min(brain, ventricle)});
        if (depth > 4.0 && depth < 24.0 && speck(random) == 0) d = 0.8;
        values[i] = Stored(100.0 * d + noise(random));
      }
    }
    take(k, values.data());
  }
}

inline std::vector<int32_t> Head() {
  std::vector<int32_t> values(size_t(kColumns) * kRows * kSlices);
  HeadSlices(kSlices, [&](int k, const int32_t* slice) {
    std::copy(slice, slice + size_t(kColumns) * kRows,
              values.data() + size_t(k) * kColumns * kRows);
  });
  return values;
}

}  // namespace synthetic_volumes
