/*
 * Holds the building blocks of SLC files: the header's unit and type words, the reserved block,
 * the sampling table, layer records and boundaries. ReadSlcRecord turns file floats into internal
 * integers through ToInternal and refuses what does not fit; SlcBoundaryWriter goes the other way
 * through the conversion function it was given. The pieces do not check their place in the file,
 * so the caller has to use them in the order of the format.
 */
#include "slices/formats/SlcFormat.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>

#include "foundation/NumericHelpers.h"
#include "slices/formats/LayerFileText.h"
#include "slices/MPolyline.h"

namespace {

bool ToInternal(float v, float scale, SlcReading reading, int32_t& out) {
  const double x = reading == SlcReading::kScale ? double(v * scale) : double(v) * 10000.0;
  // The test is negated so that NaN, which fails both comparisons, is refused too. The limits lie
  // half a unit outside int32 because rounding follows. In the millimetre reading 0.1 gives about
  // 1000.00001 and so 1000.
  if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
  out = RoundDoubleToInt(x);
  return true;
}

// Asks for at least one element, so that null means out of memory even when n is 0.
template <class T>
T* AllocateArray(int64_t n) {
  return static_cast<T*>(std::malloc(sizeof(T) * size_t(n > 0 ? n : 1)));
}

}  // namespace

void SlcRecord::FreeDeleter::operator()(void* p) const { std::free(p); }

int32_t SlcSamplingEntries(const int32_t* heights, int32_t n, int32_t thickness,
                           SlcSamplingEntry (&entries)[kSlcMaxSamplingEntries]) {
  if (n < 2) {
    entries[0] = SlcSamplingEntry{n == 1 ? heights[0] : 0, thickness};
    return 1;
  }
  int32_t count = 0;
  int64_t previous = -1;
  // Heights 0, 1000, 2000, 4000 have the distances 1000, 1000, 2000 and give the entries (0, 1000)
  // and (2000, 2000).
  for (int32_t i = 0; i + 1 < n; ++i) {
    const int64_t d = int64_t(heights[i + 1]) - heights[i];
    if (d == previous) continue;
    if (count == kSlcMaxSamplingEntries || d < INT32_MIN || d > INT32_MAX) return -1;
    entries[count++] = SlcSamplingEntry{heights[i], int32_t(d)};
    previous = d;
  }
  return count;
}

void WriteSlcReservedBlock(LayerFileWriter& out) {
  out.Bytes(kSlcTerminator, 3);
  char spaces[kSlcReservedBytes];
  std::memset(spaces, ' ', sizeof spaces);
  out.Bytes(spaces, sizeof spaces);
}

void WriteSlcSamplingEntries(LayerFileWriter& out, const SlcSamplingEntry* entries, int32_t count,
                             double scale) {
  // The count is cut to one byte, so a caller must stop at the -1 of SlcSamplingEntries before
  // coming here.
  out.U8(uint8_t(count));
  for (int32_t i = 0; i < count; ++i) {
    out.F32(float(double(entries[i].height) / scale));
    out.F32(float(double(entries[i].thickness) / scale));
    out.F32(0.0f);
    out.F32(0.0f);
  }
}

bool SlcHeaderIsInInches(const char* header, int64_t length) {
  const int64_t at = FindHeaderKeyword(header, length, "-UNIT", KeywordCase::kAnyCase);
  return strcasecmp(HeaderWordAt(header, length, at, kSlcMaxWord).c_str(), "INCH") == 0;
}

MString SlcHeaderType(const char* header, int64_t length) {
  const int64_t at = FindHeaderKeyword(header, length, "-TYPE", KeywordCase::kCapitalsOrSmall);
  MString word;
  word = HeaderWordAt(header, length, at, kSlcMaxWord).c_str();
  return word;
}

bool ReadSlcRecord(LayerFileReader& in, float scale, SlcReading reading, SlcRecord& record,
                   MString& error) {
  record = SlcRecord();
  record.position = in.Position();
  const long long at = (long long)record.position;
  float height = 0.0f;
  int32_t boundaries = 0;
  if (!in.ReadF32(height) || !in.ReadI32(boundaries)) {
    error.Format("The SLC record at byte %lld is cut short", at);
    return false;
  }
  if (!ToInternal(height, scale, reading, record.z)) {
    error.Format("The height of the SLC record at byte %lld is out of range", at);
    return false;
  }
  // Tested before the range check below, which would refuse -1 as negative.
  if (boundaries == kSlcEndCount) {
    record.end = true;
    return true;
  }
  // Every boundary takes at least its two counts.
  if (boundaries < 0 || boundaries > in.BytesLeft() / 8) {
    error.Format("The SLC record at byte %lld counts %d boundaries, more than the file holds", at,
                 boundaries);
    return false;
  }
  // The first pass checks the counts against the bytes left and adds up the vertices; the second
  // fills arrays of exactly that size. Its reads go unchecked because the first pass has already
  // covered the same bytes.
  const int64_t first = in.Position();
  int64_t points = 0;
  for (int32_t b = 0; b < boundaries; ++b) {
    int32_t vertices = 0, gaps = 0;
    if (!in.ReadI32(vertices) || !in.ReadI32(gaps)) {
      error.Format("The SLC record at byte %lld is cut short", at);
      return false;
    }
    if (vertices < 0 || vertices > in.BytesLeft() / 8) {
      error.Format("A boundary of the SLC record at byte %lld counts %d vertices", at, vertices);
      return false;
    }
    points += vertices;
    in.Skip(8 * int64_t(vertices));
  }
  in.SeekTo(first);
  record.vertexCounts.reset(AllocateArray<int32_t>(boundaries));
  record.points.reset(AllocateArray<int32_t>(2 * points));
  if (record.vertexCounts == nullptr || record.points == nullptr) {
    error = "Out of memory for an SLC layer";
    return false;
  }
  int32_t* xy = record.points.get();
  for (int32_t b = 0; b < boundaries; ++b) {
    int32_t vertices = 0, gaps = 0;
    in.ReadI32(vertices);
    in.ReadI32(gaps);
    record.vertexCounts.get()[b] = vertices;
    for (int64_t i = 0; i < 2 * int64_t(vertices); ++i) {
      float v = 0.0f;
      in.ReadF32(v);
      if (!ToInternal(v, scale, reading, *xy++)) {
        error.Format("A vertex of the SLC record at byte %lld is out of range", at);
        return false;
      }
    }
  }
  // Set last, so a record that failed keeps both counts at 0 even if its arrays are partly filled.
  record.boundaries = boundaries;
  record.pointCount = points;
  return true;
}

void SlcBoundaryWriter::Polyline(const MPolyline& polyline, bool closed,
                                 ContourWriteOrder::Side side) {
  const ContourWriteOrder order(polyline, closed, side);
  const int32_t n = order.Count();
  // A closed triangle announces 4 vertices and writes points 0, 1, 2, 0 of the write order; an
  // open line of 3 points announces and writes 3.
  out_.I32(closed ? n + 1 : n);
  out_.I32(0);
  for (int32_t i = 0; i <= n; ++i) {
    if (i == n && !closed) break;
    const int32_t k = order.Index(i < n ? i : 0);
    out_.F32(toFile_(polyline.X(k), scale_));
    out_.F32(toFile_(polyline.Y(k), scale_));
  }
}

void SlcBoundaryWriter::Segment(const int32_t v[4]) {
  out_.I32(2);
  out_.I32(0);
  for (int i = 0; i < 4; ++i) out_.F32(toFile_(v[i], scale_));
}

float SlcDividedByScale(int32_t v, float scale) { return float(double(v) / double(scale)); }

// Integer and product are both rounded to single precision, so the last bits can differ from
// SlcDividedByScale. The unused scale is there to fit ToFile.
float SlcTimesTenThousandth(int32_t v, float) { return float(v) * 0.0001f; }
