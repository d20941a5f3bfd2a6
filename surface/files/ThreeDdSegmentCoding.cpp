#include "surface/files/ThreeDdSegmentCoding.h"

#include "imaging/MImage.h"
#include "surface/calculation/ChamferDistance.h"

namespace {

// The value stored for a pixel between band pixels of a densely coded row.
constexpr int32_t kDenseFill = k3ddBandLimit - 1;
// The values stored for a band pixel at distance 0, by its side.
constexpr uint8_t kSmallestInside = 1;
constexpr uint8_t kSmallestOutside = uint8_t(-1);
// The checksum that ends a coded slice.
constexpr uint32_t kChecksumBytes = 4;

bool InBand(int32_t distance) { return distance > -k3ddBandLimit && distance < k3ddBandLimit; }

// Codes one row into `out`; what the coding of a row needs to see of the slice.
class RowCoder {
 public:
  RowCoder(const int32_t* distances, const uint16_t* grey, uint16_t columns, uint16_t low,
           uint16_t high)
      : distances_(distances), grey_(grey), columns_(columns), low_(low), high_(high) {}

  // Segments the plain coding of the row starting at pixel `first` needs.
  uint32_t CountPlainSegments(uint32_t first) const {
    uint32_t segments = 0;
    for (uint32_t c = 0; c < columns_;) {
      if (!InBand(distances_[first + c])) {
        ++c;
        continue;
      }
      uint32_t n = 0;
      while (c < columns_ && n < k3ddSegmentValues && InBand(distances_[first + c])) {
        ++c;
        ++n;
      }
      ++segments;
    }
    return segments;
  }

  // Appends the row's plain segments at `out` → bytes written; adds their segment count and
  // their bytes A.
  uint32_t WritePlain(uint32_t first, uint8_t* out, uint32_t& segments, uint32_t& sum) const {
    uint8_t* at = out;
    for (uint32_t c = 0; c < columns_;) {
      if (!InBand(distances_[first + c])) {
        ++c;
        continue;
      }
      uint32_t end = c;
      while (end < columns_ && end - c < uint32_t(k3ddSegmentValues) &&
             InBand(distances_[first + end])) {
        ++end;
      }
      at = WriteSegment(first, c, end, at, sum);
      ++segments;
      c = end;
    }
    return uint32_t(at - out);
  }

  // Appends the row's densest coding, at most k3ddRowSegments segments → bytes written; adds
  // the segments and their bytes A. `cut` tells whether band pixels were left out.
  uint32_t WriteDense(uint32_t first, uint8_t* out, uint32_t& segments, uint32_t& sum,
                      bool& cut) const {
    uint8_t* at = out;
    uint32_t written = 0;
    cut = false;
    for (uint32_t c = 0; c < columns_;) {
      if (!InBand(distances_[first + c])) {
        ++c;
        continue;
      }
      if (written == uint32_t(k3ddRowSegments)) {
        cut = true;
        break;
      }
      const uint32_t limit = c + k3ddSegmentValues < columns_ ? c + k3ddSegmentValues : columns_;
      uint32_t end = c + 1;
      for (uint32_t k = c + 1; k < limit; ++k) {
        if (InBand(distances_[first + k])) end = k + 1;
      }
      at = WriteSegment(first, c, end, at, sum);
      ++written;
      c = end;
    }
    segments += written;
    return uint32_t(at - out);
  }

 private:
  uint8_t* WriteSegment(uint32_t first, uint32_t from, uint32_t to, uint8_t* at,
                        uint32_t& sum) const {
    const uint8_t a = uint8_t(((to - from) << 4) | (from >> 8));
    *at++ = a;
    *at++ = uint8_t(from & 0xFF);
    for (uint32_t c = from; c < to; ++c) *at++ = ValueByte(first + c);
    sum += a;
    return at;
  }

  uint8_t ValueByte(uint32_t pixel) const {
    const int32_t d = distances_[pixel];
    if (!InBand(d)) {
      return uint8_t(ThreeDdIsInside(grey_[pixel], low_, high_) ? kDenseFill : -kDenseFill);
    }
    if (d != 0) return uint8_t(d);
    // A stored 0 would read as inside (0x80 as outside) whatever the pixel's side; the smallest
    // magnitude of the pixel's own side reads back on that side.
    return ThreeDdIsInside(grey_[pixel], low_, high_) ? kSmallestInside : kSmallestOutside;
  }

  const int32_t* distances_;
  const uint16_t* grey_;
  uint16_t columns_;
  uint16_t low_;
  uint16_t high_;
};

// A cursor over the bytes of a coded slice that never reads past them.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, uint32_t length) : at_(bytes), end_(bytes + length) {}

  bool Has(uint32_t n) const { return uint32_t(end_ - at_) >= n; }
  // Callers check Has first.
  const uint8_t* Take(uint32_t n) {
    const uint8_t* taken = at_;
    at_ += n;
    return taken;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

}  // namespace

bool ThreeDdIsInside(uint16_t grey, uint16_t low, uint16_t high) {
  if (high == k3ddSingleLevel) return grey >= low;
  return grey >= low && grey <= high;
}

uint32_t ThreeDdCodeCapacity(uint16_t rows, uint16_t columns) {
  const uint32_t perRow = 1u + 2u * uint32_t(k3ddRowSegments) + columns;
  return uint32_t(rows) * perRow + kChecksumBytes;
}

uint32_t ThreeDdShortestCode(uint16_t rows) { return uint32_t(rows) + kChecksumBytes; }

bool EncodeThreeDdSlice(const MImage32& distances, const MImage16& grey, uint16_t low,
                        uint16_t high, uint8_t* out, uint32_t capacity, ThreeDdEncoding& result) {
  const uint16_t rows = distances.GetRows();
  const uint16_t columns = distances.GetColumns();
  if (distances.GetPixels() == nullptr || grey.GetPixels() == nullptr || rows == 0 ||
      columns == 0 || grey.GetRows() != rows || grey.GetColumns() != columns ||
      columns > k3ddMaxColumns || out == nullptr || capacity < ThreeDdCodeCapacity(rows, columns)) {
    return false;
  }
  const RowCoder coder(distances.GetPixels(), grey.GetPixels(), columns, low, high);
  result = ThreeDdEncoding();
  uint8_t* counts = out;
  uint8_t* at = out + rows;
  uint32_t sum = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t first = r * columns;
    uint32_t segments = 0;
    if (coder.CountPlainSegments(first) <= uint32_t(k3ddRowSegments)) {
      at += coder.WritePlain(first, at, segments, sum);
    } else {
      bool cut = false;
      at += coder.WriteDense(first, at, segments, sum, cut);
      ++result.denseRows;
      if (cut) ++result.cutRows;
    }
    counts[r] = uint8_t(segments);
  }
  for (int shift = 0; shift < 32; shift += 8) *at++ = uint8_t(sum >> shift);
  result.length = uint32_t(at - out);
  return true;
}

ThreeDdDecodeStatus DecodeThreeDdSlice(const uint8_t* bytes, uint32_t length, uint16_t rows,
                                       uint16_t columns, int32_t* distances, uint8_t* marks) {
  if (length < ThreeDdShortestCode(rows)) return ThreeDdDecodeStatus::kShortRecord;
  const uint32_t pixelCount = uint32_t(rows) * columns;
  for (uint32_t i = 0; i < pixelCount; ++i) {
    distances[i] = k3ddUnknownDistance;
    marks[i] = k3ddMarkUnknown;
  }
  ByteReader reader(bytes, length);
  const uint8_t* counts = reader.Take(rows);
  uint32_t sum = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t s = 0; s < counts[r]; ++s) {
      if (!reader.Has(2)) return ThreeDdDecodeStatus::kShortRecord;
      const uint8_t* head = reader.Take(2);
      const uint32_t n = head[0] >> 4;
      const uint32_t column = (uint32_t(head[0] & 0x0F) << 8) | head[1];
      if (column + n > columns) return ThreeDdDecodeStatus::kColumnOutside;
      if (!reader.Has(n)) return ThreeDdDecodeStatus::kShortRecord;
      const uint8_t* values = reader.Take(n);
      const uint32_t first = r * columns + column;
      for (uint32_t k = 0; k < n; ++k) {
        const uint8_t b = values[k];
        if (b == k3ddOutsideZero) {
          distances[first + k] = 0;
          marks[first + k] = k3ddMarkOutside;
        } else {
          distances[first + k] = int8_t(b);
          marks[first + k] = b < 0x80 ? k3ddMarkInside : k3ddMarkOutside;
        }
      }
      sum += head[0];
    }
  }
  if (!reader.Has(4)) return ThreeDdDecodeStatus::kShortRecord;
  const uint8_t* stored = reader.Take(4);
  const uint32_t checksum = uint32_t(stored[0]) | (uint32_t(stored[1]) << 8) |
                            (uint32_t(stored[2]) << 16) | (uint32_t(stored[3]) << 24);
  return checksum == sum ? ThreeDdDecodeStatus::kDecoded : ThreeDdDecodeStatus::kChecksumMismatch;
}

bool CompleteThreeDdDistances(MImage32& distances, uint8_t* marks, MImage32& result) {
  int32_t* d = distances.GetPixels();
  if (d == nullptr || &distances == &result) return false;
  const uint16_t rows = distances.GetRows();
  const uint16_t columns = distances.GetColumns();
  if (!result.Allocate(rows, columns)) return false;
  const uint32_t pixelCount = distances.GetPixelCount();

  uint8_t previous = k3ddMarkOutside;
  for (uint32_t i = 0; i < pixelCount; ++i) {
    if (marks[i] == k3ddMarkUnknown) marks[i] = previous;
    previous = marks[i];
  }
  int32_t* n = result.GetPixels();
  for (uint32_t i = 0; i < pixelCount; ++i) {
    n[i] = d[i] == k3ddUnknownDistance ? -k3ddUnknownDistance : d[i];
  }
  // Decoded values are signed bytes or the unknown 32000, within what the pair walk takes.
  ChamferDistancePair(distances, 100, 141, result, -100, -141);
  for (uint32_t i = 0; i < pixelCount; ++i) {
    if (marks[i] == k3ddMarkInside) n[i] = d[i];
  }
  result.SetPixelsValid(true);
  return true;
}
