/*
 * Enlarges a picture in two passes, using the destination as its own working space. The first pass
 * stretches source rows sideways and puts each on the row where it lands; the second blends the
 * rows between two landed ones. The second pass reads what the first wrote, so their order is
 * fixed.
 */
#include "scene/DibSmoothZoom.h"

#include "scene/MZoomTable.h"

bool SmoothZoom(const uint8_t* source, int64_t sourceStride, uint32_t width, uint32_t height,
                uint32_t bytesPerPixel, uint8_t* destination, uint32_t destinationStride,
                uint32_t destinationWidth, uint32_t destinationHeight) {
  if (source == nullptr || destination == nullptr || width < 2 || height < 2 ||
      destinationWidth <= width || destinationHeight <= height ||
      (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) ||
      uint64_t(destinationWidth) * bytesPerPixel > destinationStride) {
    return false;
  }
  MZoomTable across, down;
  // Entry i of a table is the number of steps from source pixel or row i to the next. The count
  // checks keep the GetAt calls below within the tables.
  if (!across.Build(0.0f, 0.0f, float(destinationWidth) - 0.9998f, float(width) - 0.9998f) ||
      !down.Build(0.0f, 0.0f, float(destinationHeight) - 0.9998f, float(height) - 0.9998f) ||
      across.GetCount() < width || down.GetCount() < height) {
    return false;
  }
  // The fourth byte of a 4-byte pixel is not blended; emit sets it to 0.
  const uint32_t channels = bytesPerPixel == 4 ? 3 : bytesPerPixel;
  const size_t rowBytes = size_t(destinationWidth) * bytesPerPixel;
  // Across: every source row into the destination row it lands on.
  uint64_t base = 0;
  for (uint32_t r = 0; r < height && base < destinationHeight; ++r) {
    const uint8_t* from = source + int64_t(r) * sourceStride;
    uint8_t* to = destination + size_t(base) * destinationStride;
    uint32_t out = 0;
    auto emit = [&](const uint8_t* a, const uint8_t* b, uint32_t k, uint32_t n) {
      // Drops pixels beyond the row if the table entries add up to more than the destination
      // width.
      if (out >= destinationWidth) return;
      uint8_t* pixel = to + size_t(out) * bytesPerPixel;
      for (uint32_t c = 0; c < channels; ++c) {
        // The weights add up to n, so the quotient fits a byte; it is rounded down. For 0 and 100
        // with n = 7, k = 1 gives 100 / 7 = 14.
        pixel[c] = n == 0 ? a[c] : uint8_t(((n - k) * a[c] + k * b[c]) / n);
      }
      if (bytesPerPixel == 4) pixel[3] = 0;
      ++out;
    };
    for (uint32_t i = 0; i + 1 < width; ++i) {
      const uint8_t* a = from + size_t(i) * bytesPerPixel;
      const uint8_t* b = a + bytesPerPixel;
      const uint32_t n = across.GetAt(i);
      emit(a, b, 0, 1);
      for (uint32_t k = 1; k < n; ++k) emit(a, b, k, n);
    }
    const uint8_t* last = from + size_t(width - 1) * bytesPerPixel;
    emit(last, last, 0, 1);
    base += down.GetAt(r);
  }
  // Down: the rows between two landed rows.
  base = 0;
  for (uint32_t r = 0; r + 1 < height; ++r) {
    const uint32_t n = down.GetAt(r);
    // The lower row must be inside the destination, or it could be neither read nor have been
    // filled by the first pass.
    if (base + n >= destinationHeight) break;
    const uint8_t* upper = destination + size_t(base) * destinationStride;
    const uint8_t* lower = destination + size_t(base + n) * destinationStride;
    // Only rows strictly between the two landed ones are written, so both sources stay unchanged
    // while they are read.
    for (uint32_t k = 1; k < n; ++k) {
      uint8_t* row = destination + size_t(base + k) * destinationStride;
      for (size_t b = 0; b < rowBytes; ++b) {
        row[b] = uint8_t((k * lower[b] + (n - k) * upper[b]) / n);
      }
    }
    base += n;
  }
  return true;
}
