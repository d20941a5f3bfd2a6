// Contour tracing of a slice image: the boundary distances at a level and around a band
// (TraceImageContour, TraceImageContours) and the closed contours of a slice layer
// (TraceLayerContours). The input is a small image:
//   u8 columns, u8 rows, u16 level, u16 high, f32 pixel size (mm), then rows × columns grey
//   values (u16), all little-endian; pixels the input does not reach are 0.
// The outer frame of the image is left as the input has it, so contours may reach it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LayerWalk.h"
#include "imaging/MImage.h"
#include "slices/MSliceLayer.h"
#include "surface/calculation/BoundaryDistances.h"
#include "surface/contours/LayerContours.h"

namespace {

constexpr size_t kHeaderBytes = 10;

// The input of an image of `columns` × `rows` grey values given by grey(c, r).
template <typename Grey>
std::string ImageInput(uint8_t columns, uint8_t rows, uint16_t level, uint16_t high,
                       float pixelSize, Grey grey) {
  std::string bytes;
  const auto put16 = [&](uint16_t v) {
    bytes.push_back(char(v & 0xFF));
    bytes.push_back(char(v >> 8));
  };
  bytes.push_back(char(columns));
  bytes.push_back(char(rows));
  put16(level);
  put16(high);
  uint32_t bits;
  std::memcpy(&bits, &pixelSize, 4);
  put16(uint16_t(bits));
  put16(uint16_t(bits >> 16));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) put16(grey(c, r));
  return bytes;
}

int64_t WalkDistances(const MImage32& dist, const MImage16& image) {
  if (dist.GetRows() != image.GetRows() || dist.GetColumns() != image.GetColumns()) std::abort();
  int64_t sum = 0;
  const uint32_t count = uint32_t(dist.GetRows()) * dist.GetColumns();
  for (uint32_t p = 0; p < count; ++p) sum += dist.GetPixels()[p];
  return sum;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("disc.img", ImageInput(20, 16, 500, 0xFFFF, 0.5f, [](int c, int r) {
              return uint16_t((c - 10) * (c - 10) + (r - 8) * (r - 8) <= 25 ? 1000 : 0);
            }));
  seeds.Add("ring.img", ImageInput(24, 24, 1500, 2500, 0.8f, [](int c, int r) {
              const int d = (c - 12) * (c - 12) + (r - 12) * (r - 12);
              return uint16_t(d < 100 ? (d < 30 ? 3000 : 2000) : 0);
            }));
  seeds.Add("checks.img", ImageInput(9, 7, 1, 0xFFFF, 1.0f, [](int c, int r) {
              return uint16_t((c + r) % 2 == 0 && c > 0 && r > 0 && c < 8 && r < 6 ? 9 : 0);
            }));
  seeds.Add("ramp.img", ImageInput(32, 5, 700, 900, 0.3f,
                                   [](int c, int r) { return uint16_t(c * 50 + r * 10); }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const uint16_t columns = data[0];
  const uint16_t rows = data[1];
  const uint16_t level = uint16_t(data[2] | data[3] << 8);
  const uint16_t high = uint16_t(data[4] | data[5] << 8);
  float pixelSize;
  std::memcpy(&pixelSize, data + 6, 4);
  MImage16 image;
  if (columns == 0 || rows == 0 || !image.Allocate(rows, columns)) return 0;
  uint16_t* pixels = image.GetPixels();
  const size_t count = size_t(rows) * columns;
  const size_t given = (size - kHeaderBytes) / 2;
  for (size_t p = 0; p < count; ++p)
    pixels[p] =
        p < given ? uint16_t(data[kHeaderBytes + 2 * p] | data[kHeaderBytes + 2 * p + 1] << 8) : 0;
  int64_t sum = 0;
  MImage32 dist;
  if (TraceImageContour(&dist, image, level)) sum += WalkDistances(dist, image);
  if (TraceImageContours(&dist, image, level, high)) sum += WalkDistances(dist, image);
  MSliceLayer layer;
  const int32_t contours = TraceLayerContours(layer, image, level, pixelSize);
  if (contours != layer.polylines.count) std::abort();
  sum += vx::fuzz::WalkLayer(layer);
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
