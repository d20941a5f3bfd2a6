#pragma once
// What the fuzz targets of the slice polylines share: polylines to seed them with and the bytes
// a record writer leaves in a little-endian memory file.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "foundation/MMemFile.h"
#include "surface/polylines/MPointBlock.h"

namespace vx::fuzz {

// The byte order of the records the targets write.
inline constexpr uint8_t kLittleEndian = 7;

// The bytes that write(file) leaves in a new little-endian memory file; aborts when it fails,
// since the targets only write what they have read or made themselves.
template <class Write>
std::string WrittenRecord(Write write) {
  MMemFile file;
  file.OpenWrite(0, nullptr);
  file.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!write(file)) std::abort();
  const int32_t length = file.GetLength();
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                     size_t(length > 0 ? length : 0));
}

// A polyline of `points` at height z.
inline MPointBlockList SeedPolyline(std::initializer_list<Point2i> points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  size_t i = 0;
  for (const Point2i& p : points) block[i++] = p;
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

}  // namespace vx::fuzz
