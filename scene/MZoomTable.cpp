#include "scene/MZoomTable.h"

#include <cmath>
#include <new>

namespace {

// The fraction added before truncating an end position: a span that ends just past a pixel
// boundary still touches that pixel, one that ends exactly on it (after the callers' 0.9998
// reduction) does not reach the next.
constexpr float kEndFraction = 0.9999f;

// Truncation toward zero of a float that fits in 32 bits; false for a value that does not
// (including infinities and not-a-number), where the plain conversion is undefined.
bool Truncate(float x, int32_t& out) {
  if (!(x > -2147483648.0f && x < 2147483648.0f)) return false;
  out = static_cast<int32_t>(x);
  return true;
}

}  // namespace

void MZoomTable::Free() {
  entries_.reset();
  count_ = 0;
  capacity_ = 0;
}

bool MZoomTable::Reserve(uint32_t n) {
  if (n <= capacity_) return true;
  std::unique_ptr<uint16_t[]> grown(new (std::nothrow) uint16_t[n]);
  if (!grown) return false;
  entries_ = std::move(grown);
  capacity_ = n;
  return true;
}

bool MZoomTable::Build(float dstStart, float srcStart, float dstLen, float srcLen) {
  count_ = 0;
  if (!std::isfinite(dstStart) || !std::isfinite(srcStart) || !std::isfinite(dstLen) ||
      !std::isfinite(srcLen))
    return false;

  if (srcLen == 0.0f) {
    int32_t only = 0;
    if (!Truncate(dstLen, only) || only < 0 || only > static_cast<int32_t>(kMaxEntries))
      return false;
    if (!Reserve(1)) return false;
    entries_[0] = static_cast<uint16_t>(only);
    count_ = 1;
    return true;
  }

  const float ratio = dstLen / srcLen;
  int32_t srcFirst = 0, srcEnd = 0, dstFirst = 0, dstEnd = 0;
  if (!Truncate(srcStart, srcFirst) || !Truncate(srcLen + srcStart + kEndFraction, srcEnd) ||
      !Truncate(dstStart, dstFirst) || !Truncate(dstLen + dstStart + kEndFraction, dstEnd))
    return false;
  const int64_t n = static_cast<int64_t>(srcEnd) - srcFirst;
  const int64_t total = static_cast<int64_t>(dstEnd) - dstFirst;
  if (n < 1 || n > kMaxEntries || total < 0 || total > kMaxEntries || !std::isfinite(ratio))
    return false;
  if (!Reserve(static_cast<uint32_t>(n))) return false;

  // Destination position of the start of source pixel srcFirst.
  const float dstOrigin = dstStart - (srcStart - static_cast<float>(srcFirst)) * ratio;
  int32_t given = dstFirst;
  for (int32_t i = 0; i < n - 1; ++i) {
    int32_t pixelEnd = 0;
    if (!Truncate((static_cast<float>(i) + kEndFraction) * ratio + dstOrigin, pixelEnd))
      return false;
    const int32_t entry = pixelEnd - given + 1;
    if (entry < 0) return false;
    entries_[i] = static_cast<uint16_t>(entry);
    given += entry;
  }
  const int32_t last = dstEnd - given;
  if (last < 0) return false;
  entries_[n - 1] = static_cast<uint16_t>(last);
  count_ = static_cast<uint32_t>(n);
  return true;
}

bool MZoomTable::SpanOf(float x0, float y0, float width, float height, int32_t& countX,
                        int32_t& countY) {
  countX = 0;
  countY = 0;
  int32_t x0Pixel = 0, xEnd = 0, y0Pixel = 0, yEnd = 0;
  if (!Truncate(x0, x0Pixel) || !Truncate(width + x0 + kEndFraction, xEnd) ||
      !Truncate(y0, y0Pixel) || !Truncate(height + y0 + kEndFraction, yEnd))
    return false;
  const int64_t dx = static_cast<int64_t>(xEnd) - x0Pixel;
  const int64_t dy = static_cast<int64_t>(yEnd) - y0Pixel;
  if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return false;
  countX = static_cast<int32_t>(dx);
  countY = static_cast<int32_t>(dy);
  return true;
}
