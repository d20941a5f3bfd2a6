#include "imaging/MImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/MBinaryFile.h"

MImage::MImage(const MImage& other)
    : m_greyLevels(other.m_greyLevels),
      m_rows(other.m_rows),
      m_columns(other.m_columns),
      m_positionTag(other.m_positionTag),
      m_bytesPerPixel(other.m_bytesPerPixel),
      m_state(other.m_state),
      m_holdsBuffer(other.m_holdsBuffer),
      m_pixels(other.m_pixels),
      m_ownsPixels(false) {}

MImage::~MImage() { ReleasePixels(); }

void MImage::ReleasePixels() {
  if (m_ownsPixels) std::free(m_pixels);
  m_pixels = nullptr;
  m_ownsPixels = false;
}

void* MImage::GetData() const { return m_pixels; }

void* const* MImage::GetDataAddress() const { return &m_pixels; }

bool MImage::Allocate(uint16_t rows, uint16_t columns) {
  if (rows == 0 || columns == 0) return false;
  m_state = 0;
  if (m_pixels != nullptr && rows == m_rows && columns == m_columns) {
    m_holdsBuffer = 1;
    return true;
  }
  MImage::Free();
  void* pixels = std::malloc(static_cast<size_t>(m_bytesPerPixel) * rows * columns);
  if (pixels == nullptr) return false;
  m_pixels = pixels;
  m_ownsPixels = true;
  m_rows = rows;
  m_columns = columns;
  m_holdsBuffer = 1;
  return true;
}

void MImage::Free() {
  ReleasePixels();
  m_rows = 0;
  m_columns = 0;
  m_state = 0;
  m_holdsBuffer = 0;
}

bool MImage::Attach(void* buffer, uint16_t rows, uint16_t columns) {
  if (buffer == nullptr) {
    MImage::Free();
    return false;
  }
  if (rows == 0 || columns == 0) return false;
  if (buffer != m_pixels) ReleasePixels();
  m_pixels = buffer;
  m_ownsPixels = true;
  m_rows = rows;
  m_columns = columns;
  m_state |= kPixelsValid;
  m_holdsBuffer = 1;
  return true;
}

void* MImage::Detach() {
  void* pixels = m_pixels;
  m_pixels = nullptr;
  m_ownsPixels = false;
  m_rows = 0;
  m_columns = 0;
  m_state = 0;
  m_holdsBuffer = 0;
  return pixels;
}

bool MImage::Write(MBinaryFile& file, uint16_t compression) {
  if (compression != 0) {
    std::fputs("compression not provided in ANY_IMAGE.\n\r", stdout);
    std::fputs("Writing non compressed.\n\r", stdout);
  }
  return TransferRows(file, true);
}

bool MImage::Read(MBinaryFile& file, uint16_t columns, uint16_t rows, uint16_t) {
  if (rows == 0 || columns == 0) return false;
  if (!FileHolds(file, static_cast<uint64_t>(m_bytesPerPixel) * rows * columns)) {
    ReportShortData(rows, columns);
    return false;
  }
  if (!Allocate(rows, columns)) return false;
  if (!TransferRows(file, false)) {
    ReportShortData(rows, columns);
    return false;
  }
  m_state |= kPixelsValid;
  return true;
}

uint16_t MImage::GetCompression() const { return 0; }

void* MImage::GetRow(uint16_t row, uint16_t& first, uint16_t& last) {
  if (m_pixels == nullptr || row >= m_rows) {
    first = 1;
    last = 0;
    return nullptr;
  }
  first = 0;
  last = static_cast<uint16_t>(m_columns - 1);
  return static_cast<uint8_t*>(m_pixels) +
         static_cast<size_t>(m_bytesPerPixel) * row * m_columns;
}

// One row per call keeps every count within the 32-bit item counts of the file.
bool MImage::TransferRows(MBinaryFile& file, bool writing) {
  if (m_pixels == nullptr) return GetPixelCount() == 0;
  const size_t rowBytes = static_cast<size_t>(m_bytesPerPixel) * m_columns;
  for (uint32_t r = 0; r < m_rows; ++r) {
    void* row = static_cast<uint8_t*>(m_pixels) + rowBytes * r;
    int32_t done = 0;
    switch (m_bytesPerPixel) {
      case 1:
        done = writing ? file.Write8(static_cast<uint8_t*>(row), m_columns)
                       : file.Read8(static_cast<uint8_t*>(row), m_columns);
        break;
      case 2:
        done = writing ? file.Write16(static_cast<uint16_t*>(row), m_columns)
                       : file.Read16(static_cast<uint16_t*>(row), m_columns);
        break;
      case 4:
        done = writing ? file.Write32(static_cast<int32_t*>(row), m_columns)
                       : file.Read32(static_cast<int32_t*>(row), m_columns);
        break;
      default:
        return false;
    }
    if (done != m_columns) return false;
  }
  return true;
}

uint32_t MImage::TruncatedLowBits(float value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kModulus = 4294967296.0;
  double low = std::fmod(std::trunc(static_cast<double>(value)), kModulus);
  if (low < 0) low += kModulus;
  return static_cast<uint32_t>(low);
}

bool MImage::FileHolds(MBinaryFile& file, uint64_t bytes) {
  const int32_t length = file.GetLength();
  const int32_t position = file.Tell();
  if (length < 0 || position < 0) return true;
  return position <= length && static_cast<uint64_t>(length - position) >= bytes;
}

void MImage::ReportShortData(uint16_t rows, uint16_t columns) {
  std::printf("Image data too short for %u x %u pixels.\n", static_cast<unsigned>(columns),
              static_cast<unsigned>(rows));
}

MImage8::MImage8(uint16_t rows, uint16_t columns) : MPlainImage(kGreyLevels8) {
  Allocate(rows, columns);
}

MImage16::MImage16(uint16_t rows, uint16_t columns) : MPlainImage(kGreyLevels16) {
  Allocate(rows, columns);
}
