#include "scene/image/DibDrawing.h"

#include "scene/DibSmoothZoom.h"

bool StretchPicture(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, const void* bits,
                    const BITMAPINFO& info, uint32_t rop) {
  if (dc == nullptr || bits == nullptr) return false;
  int64_t dibY = sourceY;
  const int32_t rows = info.bmiHeader.biHeight;
  if (rows > 0) {
    // A bottom-up DIB counts source rows from its bottom edge.
    dibY = int64_t(rows) - sourceY - sourceHeight;
    if (dibY < INT32_MIN || dibY > INT32_MAX) return false;
  }
  return vx::platform::StretchDIBits(dc->m_hDC, x, y, width, height, sourceX, int32_t(dibY),
                                     sourceWidth, sourceHeight, bits, &info, DIB_RGB_COLORS,
                                     rop) != 0;
}

bool ZoomPicture(const MNdArray<uint8_t>& pixels, uint32_t rowLength, uint32_t rows, bool topDown,
                 uint32_t bytesPerPixel, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                 int32_t sourceHeight, uint8_t* buffer, uint32_t bufferRowLength,
                 uint32_t zoomWidth, uint32_t height) {
  const uint32_t columns = bytesPerPixel > 0 ? rowLength / bytesPerPixel : 0;
  if (sourceX < 0 || sourceY < 0 || sourceWidth < 2 || sourceHeight < 2 ||
      int64_t(sourceX) + sourceWidth > columns || int64_t(sourceY) + sourceHeight > rows ||
      !pixels.HoldsAllElements() || pixels.GetElementCount() < uint64_t(rowLength) * rows) {
    return false;
  }
  const uint8_t* data = pixels.GetData();
  // The rectangle's top row and the step to the row below it.
  const uint32_t top = topDown ? uint32_t(sourceY) : rows - 1 - uint32_t(sourceY);
  const int64_t stride = topDown ? int64_t(rowLength) : -int64_t(rowLength);
  return SmoothZoom(data + size_t(top) * rowLength + size_t(sourceX) * bytesPerPixel, stride,
                    uint32_t(sourceWidth), uint32_t(sourceHeight), bytesPerPixel, buffer,
                    bufferRowLength, zoomWidth, height);
}

uint32_t RoundedWidth(int64_t width) {
  if (width <= 0 || width > INT32_MAX - 3) return 0;
  return uint32_t((width + 3) & ~int64_t(3));
}
