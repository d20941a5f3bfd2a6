/*
 * Converts between the F&S block layout and polylines or line segments in internal units. On the
 * writing side a caller plans its records with FsCounts, then emits block start, records and end
 * mark in that order through one LayerFileWriter; these writers return nothing, so limits have to
 * be checked beforehand. ReadFsBlock runs the other way, checking each record in full before
 * passing it to the sink. The table kKindOfCode links record codes and hatch kinds in both
 * directions.
 */
#include "slices/formats/FsFormat.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/NumericHelpers.h"
#include "slices/formats/ContourWriteOrder.h"
#include "slices/MPolyline.h"

namespace {

// Kinds by code 0 .. 10.
constexpr int16_t kKindOfCode[kFsCodes] = {0, 0, 33, 34, 0, 36, 38, 37, 39, 41, 40};

// The format has closed contours only: every polyline, an open one too, is written closed and
// so in its class's direction.
ContourWriteOrder OrderOf(const MPolyline& p) {
  return ContourWriteOrder(p, true, ContourWriteOrder::ClassSide(p));
}

// The buffer in ReadFsBlock comes from malloc, so it must go back through free, not delete[].
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Multiplies in float and widens only afterwards. The test is negated so that a NaN, which fails
// both comparisons, is refused too; on false `out` stays unset.
bool ToInternal(float v, float factor, int32_t& out) {
  const double x = double(v * factor);
  if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
  out = RoundDoubleToInt(x);
  return true;
}

}  // namespace

// The search starts at 5 because the lower codes are no hatch line records: kind 38 gives 6, while
// 33 and 0 give -1 although the table holds them.
int32_t FsCodeOfKind(int32_t kind) {
  for (int32_t code = 5; code < kFsCodes; ++code)
    if (kKindOfCode[code] == kind) return code;
  return -1;
}

int16_t FsKindOfCode(uint8_t code) { return code < kFsCodes ? kKindOfCode[code] : 0; }

// Both limits are tested before anything changes, so a refused record leaves the counts intact.
// `code` must be 0 to 10, as it indexes the arrays unchecked. With n at most 65535 the element sum
// cannot overflow: 65535 * 65535 is below 2^32.
bool FsCounts::Add(int32_t code, uint32_t n) {
  if (records >= kFsMaxRecords || perCode[code] >= kFsMaxRecords) return false;
  ++records;
  ++perCode[code];
  elements[code] += n;
  return true;
}

// Takes 2 + 22 + 44 = 68 bytes whatever the counts are, which lets WriteFsEnd overwrite the area
// in place. The cast to int32_t keeps the bit pattern of the unsigned count.
void WriteFsCounts(LayerFileWriter& out, const FsCounts& counts) {
  out.U16(counts.records);
  for (uint16_t c : counts.perCode) out.U16(c);
  for (uint32_t e : counts.elements) out.I32(int32_t(e));
}

// The pieces add up to kFsBlockHeaderBytes: 7 for the tag with its length, 68 counts, 16 box, 4
// height, 33 reserved.
void WriteFsBlockStart(LayerFileWriter& out, const FsCounts& counts, const float box[4], float z) {
  out.U8(kFsTagLength);
  out.Text(kFsTag);
  WriteFsCounts(out, counts);
  for (int i = 0; i < 4; ++i) out.F32(box[i]);
  out.F32(z);
  const uint8_t reserved[33] = {};
  out.Bytes(reserved, sizeof reserved);
}

void WriteFsEndMark(LayerFileWriter& out) {
  out.U8(kFsEndMarkLength);
  out.Text(kFsEndMark);
}

// Both lengths are cut to 16 bits here, so callers must keep them in range: 8191 points give 65528
// bytes, 8192 would give 65536 and be stored as 0.
void WriteFsRecordHeader(LayerFileWriter& out, uint8_t code, uint32_t bytes, uint16_t n) {
  out.Text("XX");
  out.U8(code);
  out.U16(uint16_t(bytes));
  out.U16(n);
}

// A square stored as 4 points or as 5 with the first repeated gives 5 either way. A single point
// gets no closing copy.
int32_t FsContourPoints(const MPolyline& polyline) {
  if (polyline.count <= 0) return 0;
  return polyline.count == 1 ? 1 : OrderOf(polyline).Count() + 1;
}

void WriteFsContour(LayerFileWriter& out, const MPolyline& polyline, uint8_t code, float factor) {
  const ContourWriteOrder order = OrderOf(polyline);
  const int32_t m = FsContourPoints(polyline);
  WriteFsRecordHeader(out, code, uint32_t(8 * m), uint16_t(m));
  for (int32_t i = 0; i < m; ++i) {
    // Past the last distinct point the index falls back to the first one written, not the first
    // one stored: a reversed contour of 4 points goes out as 3, 2, 1, 0, 3.
    const int32_t k = order.Index(i < order.Count() ? i : 0);
    out.F32(float(polyline.X(k)) * factor);
    out.F32(float(polyline.Y(k)) * factor);
  }
}

bool ReadFsBlock(LayerFileReader& in, int32_t scale, FsBlockSink& sink, int32_t& z,
                 MString& error) {
  const long long at = (long long)in.Position();
  uint8_t tagLength = 0;
  char tag[kFsTagLength] = {};
  if (!in.ReadU8(tagLength) || tagLength != kFsTagLength || !in.ReadBytes(tag, kFsTagLength) ||
      std::memcmp(tag, kFsTag, kFsTagLength) != 0) {
    error.Format("No F&S block starts at byte %lld", at);
    return false;
  }
  uint16_t total = 0;
  float height = 0.0f;
  // The 82 bytes passed over are the per-code counts (22 + 44) and the box (16); only the total is
  // checked later.
  if (!in.ReadU16(total) || !in.Skip(82) || !in.ReadF32(height) || !in.Skip(33)) {
    error.Format("The F&S block at byte %lld is cut short", at);
    return false;
  }
  const double zValue = double(float(scale) * height);
  if (!(zValue > -2147483648.5 && zValue < 2147483647.5)) {
    error.Format("The height of the F&S block at byte %lld is out of range", at);
    return false;
  }
  // One F&S unit is 0.025 mm, so a scale of 10000 gives 250 internal units per F&S unit.
  const float factor = float(scale) * 0.025f;
  int32_t records = 0;
  for (;;) {
    const long long recordAt = (long long)in.Position();
    uint8_t mark[2] = {};
    if (!in.ReadU8(mark[0])) {
      error.Format("The F&S block at byte %lld ends before its end mark", at);
      return false;
    }
    // The first byte alone tells the two cases apart: 13 opens the end mark, 'X' (88) opens a
    // record.
    if (mark[0] == kFsEndMarkLength) {
      char text[kFsEndMarkLength];
      if (!in.ReadBytes(text, kFsEndMarkLength) ||
          std::memcmp(text, kFsEndMark, kFsEndMarkLength) != 0) {
        error.Format("The end mark of the F&S block at byte %lld is damaged", at);
        return false;
      }
      break;
    }
    uint8_t code = 0;
    uint16_t bytes = 0, n = 0;
    if (mark[0] != 'X' || !in.ReadU8(mark[1]) || mark[1] != 'X') {
      error.Format("The F&S record at byte %lld does not start with \"XX\"", recordAt);
      return false;
    }
    if (!in.ReadU8(code) || !in.ReadU16(bytes) || !in.ReadU16(n)) {
      error.Format("The F&S record at byte %lld is cut short", recordAt);
      return false;
    }
    if (code >= kFsCodes) {
      error.Format("The F&S record at byte %lld has the unknown code %u", recordAt, code);
      return false;
    }
    // Counted before the empty and code 4 records are passed over, since the header's total
    // includes them.
    ++records;
    const int32_t size = code <= 3 ? 8 : code == 4 ? 4 : 6;
    // Checked ahead of the allocation and the reads, so the reads below need no check of their
    // own.
    if (int64_t(n) * size > in.BytesLeft()) {
      error.Format("The F&S record at byte %lld is cut short", recordAt);
      return false;
    }
    if (n == 0) continue;
    if (code == 4) {
      in.Skip(int64_t(n) * size);
      continue;
    }
    // Points need two values each. Lines are stored as three but handed over as four, so they need
    // more room than their data takes in the file.
    std::unique_ptr<int32_t[], FreeDeleter> values(
        static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (code <= 3 ? 2 : 4) * size_t(n))));
    if (values == nullptr) {
      error = "Out of memory for an F&S record";
      return false;
    }
    int32_t* v = values.get();
    bool inRange = true;
    if (code <= 3) {
      for (int32_t i = 0; i < 2 * n; ++i) {
        float f = 0.0f;
        in.ReadF32(f);
        inRange = ToInternal(f, factor, v[i]) && inRange;
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        int16_t a = 0, b = 0, c = 0;
        in.ReadI16(a);
        in.ReadI16(b);
        in.ReadI16(c);
        // Every int16 times 250 fits.
        ToInternal(float(a), factor, v[4 * i]);
        ToInternal(float(b), factor, v[4 * i + 1]);
        ToInternal(float(c), factor, v[4 * i + 3]);
        if (FsCodeIsLineAlongY(code)) {
          v[4 * i + 2] = v[4 * i];  // (a, b, a, c)
        } else {
          // The third value was parked in the last slot and must be copied before that slot is
          // overwritten: 10, 20, 30 becomes (10, 20, 30, 20).
          v[4 * i + 2] = v[4 * i + 3];  // (a, b, c, b)
          v[4 * i + 3] = v[4 * i + 1];
        }
      }
    }
    if (!inRange) {
      error.Format("A point of the F&S record at byte %lld is out of range", recordAt);
      return false;
    }
    // A reason the sink has left in `error` is kept; the memory message only fills an empty one.
    if (!(code <= 3 ? sink.Points(code, v, n) : sink.Lines(code, v, n))) {
      if (error.GetLength() == 0) error = "Out of memory for an F&S layer";
      return false;
    }
  }
  if (records != total) {
    error.Format("The F&S block at byte %lld counts %u records but holds %d", at, total, records);
    return false;
  }
  // Set on success only. After a failure `z` is untouched, but the sink may already hold records
  // of the block, which the caller has to discard.
  z = RoundDoubleToInt(zValue);
  return true;
}
