/*
 * Writes and reads binary CLI layer files: a text header of fixed length, then records that start
 * with a 16-bit command code. CliUnits converts between internal coordinates and file units for
 * both directions. CliRecordWriter emits each polyline or segment in a 16-bit form or a wider form
 * with float coordinates. On the way in, ReadCliRecord takes only the leading fields of a record
 * and leaves the reader at its items, which the caller must read or skip before the next call.
 * ReadCliLayerRecords drives this for one layer, gathers the results in LayerParts and hands them
 * to the layer at the end.
 */
#include "slices/formats/CliFormat.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "foundation/NumericHelpers.h"
#include "slices/formats/ContourWriteOrder.h"
#include "slices/formats/LayerFileText.h"
#include "slices/MHatchList.h"
#include "slices/MPolyline.h"
#include "slices/MSliceLayer.h"
#include "slices/NodeChain.h"
#include "slices/SliceUnits.h"

namespace {

// The unit 1 / R as the header states it, in single precision.
double CliUnitOf(uint32_t resolution) { return double(float(1.0 / double(resolution))); }

// Appends `v` as "%015f" would. Values here are at most 214748.3648 in magnitude.
char* PutFixed15(char* out, double v) {
  // The longest value, -214748.364800, has 14 characters, so zero padding always yields exactly
  // 15. No terminator is written.
  std::string text;
  AppendZeroPadded(text, v, 15, 6);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutText(char* out, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// `v` in exactly `width` decimal digits (v is non-negative and fits).
char* PutDigits(char* out, int32_t v, int32_t width) {
  // Filled from the right, so 42 in width 6 becomes 000042. Digits beyond the width would be
  // dropped without notice.
  for (int32_t i = width - 1; i >= 0; --i) {
    out[i] = char('0' + v % 10);
    v /= 10;
  }
  return out + width;
}

// std::from_chars skips no leading white space, so the parsers below do it here, with a fixed set
// that does not depend on the locale.
const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
         *text == '\f')
    ++text;
  return text;
}

}  // namespace

// If localtime_r fails, the date keeps the values CliDate starts with.
CliDate CliToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  CliDate date;
  if (localtime_r(&now, &local) != nullptr) {
    date.day = local.tm_mday;
    date.month = local.tm_mon + 1;
    date.year = local.tm_year + 1900;
  }
  return date;
}

bool CliResolutionFromUnit(double unit, uint16_t& resolution) {
  // A unit of 0 gives infinity, and a negative or NaN unit fails the negated test as well. The
  // accepted range rounds to 1 to 65535, so the cast cannot wrap; 0.003333 gives 300.03 and thus
  // 300.
  const double q = 1.0 / unit;
  if (!(q >= 0.5 && q < 65535.5)) return false;
  resolution = uint16_t(q + 0.5);
  return true;
}

// Sends the resolution through the header text and back. 300 is written as 0.003333 and returns as
// 300, but 3000 is written as 0.000333, which reads as 3003, so it is refused.
bool CliResolutionIsExact(uint32_t resolution) {
  if (resolution < 1 || resolution > 65535) return false;
  char text[32];
  *PutFixed15(text, CliUnitOf(resolution)) = '\0';
  double unit = 0.0;
  uint16_t back = 0;
  return ParseCliReal(text, unit) && CliResolutionFromUnit(unit, back) && back == resolution;
}

void FormatCliUnit(uint32_t resolution, char (&text)[32]) {
  // std::to_chars writes no terminator, so one byte is held back for it. Resolution 0 is treated
  // as 1 to avoid dividing by zero, and the longest result, 1.000000, fits easily.
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text - 1, CliUnitOf(resolution < 1 ? 1 : resolution),
                    std::chars_format::fixed, 6);
  *r.ptr = '\0';
}

bool FormatCliHeader(char (&text)[kCliHeaderLength + 1], uint32_t resolution, int32_t layerCount,
                     const int32_t box[6], const CliDate& date, MString& error) {
  // Both checks come before the first write, so a refused header leaves text untouched.
  if (!CliResolutionIsExact(resolution)) {
    error.Format("A CLI file cannot state the resolution %u exactly", resolution);
    return false;
  }
  // The count gets six digits below and PutDigits cannot show more, so kCliMaxLayerCount must stay
  // under 1000000.
  if (layerCount < 0 || layerCount > kCliMaxLayerCount) {
    error.Format("A CLI file holds at most %d layers, not %d", kCliMaxLayerCount, layerCount);
    return false;
  }
  // The second modulo keeps a negative value in 0 to 99: −5 becomes 95.
  auto twoDigits = [](int v) { return (v % 100 + 100) % 100; };
  // Day, month and year as two digits each: 7 March 2024 gives 70324, which PutDigits pads to
  // 070324.
  const int32_t dateValue =
      twoDigits(date.day) * 10000 + twoDigits(date.month) * 100 + twoDigits(date.year);
  char* out = text;
  out = PutText(out, "$$HEADERSTART\n$$BINARY\n$$UNITS/");
  out = PutFixed15(out, CliUnitOf(resolution));
  out = PutText(out, "\n$$VERSION/200\n$$LABEL/1,part1\n$$DATE/");
  out = PutDigits(out, dateValue, 6);
  out = PutText(out, "\n$$DIMENSION/");
  for (int i = 0; i < 6; ++i) {
    if (i > 0) *out++ = ',';
    // The largest int32 magnitude divided by 10000 is 214748.3648, which is the bound PutFixed15
    // relies on.
    out = PutFixed15(out, double(box[i]) / 10000.0);
  }
  out = PutText(out, "\n$$LAYERS/");
  out = PutDigits(out, layerCount, 6);
  out = PutText(out, "\n$$HEADEREND");
  *out = '\0';
  // Every field has its fixed width.
  assert(out - text == kCliHeaderLength);
  return true;
}

// Text after the number is ignored. On failure value stays as it was.
bool ParseCliReal(const char* text, double& value) {
  const char* at = SkipBlanks(text);
  if (*at == '+') ++at;
  const char* end = at + std::strlen(at);
  const std::from_chars_result r = std::from_chars(at, end, value, std::chars_format::general);
  return r.ec == std::errc();
}

// Missing digits and overflow both give 0, so a caller cannot tell them from a written 0. Reading
// stops at the first other character: 12.7 gives 12.
int32_t ParseCliInteger(const char* text) {
  const char* at = SkipBlanks(text);
  if (*at == '+') ++at;
  int32_t value = 0;
  const std::from_chars_result r = std::from_chars(at, at + std::strlen(at), value);
  return r.ec == std::errc() ? value : 0;
}

// With scale 10000 and r = 200 the factor is 50, and FromReal turns 2.5 into 125. A zero r counts
// as 1 in the factor but is stored unchanged, so FromShort guards against it again.
CliUnits::CliUnits(uint16_t r, int32_t scale)
    : resolution(r), factor(float(double(scale) / double(r < 1 ? 1 : r))) {}

// The result is 64 bits wide so that callers can test it with FitsU16 before narrowing it.
int64_t CliUnits::ToFile(int32_t v) const { return InternalToFileUnits(v, resolution); }

int32_t CliUnits::FromShort(uint16_t v) const {
  return int32_t(FileUnitsToInternal(v, resolution < 1 ? 1 : resolution));
}

bool CliUnits::FromReal(float r, int32_t& v) const {
  const double x = double(r) * double(factor);
  // The bounds are those whose rounded value still fits int32. NaN is refused too, and v is then
  // left alone.
  if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
  v = RoundDoubleToInt(x);
  return true;
}

void CliRecordWriter::LayerStartLong(float z) {
  out_.U16(kCliLayerStartLong);
  out_.F32(z);
}

void CliRecordWriter::LayerStartShort(uint16_t z) {
  out_.U16(kCliLayerStartShort);
  out_.U16(z);
}

void CliRecordWriter::Polyline(const MPolyline& polyline, bool closed, int32_t id, Form form,
                               MSliceBox* extent) {
  const int32_t count = polyline.count;
  // An empty closed contour has no first point to repeat and writes nothing; an open polyline
  // without points still writes a record with n = 0.
  if (count < 0 || (closed && count == 0)) return;
  const ContourWriteOrder order(polyline, closed, ContourWriteOrder::ClassSide(polyline));
  const int32_t distinct = order.Count();
  const bool inner = polyline.outer == kPolylineInner;
  // A closed contour of 4 distinct points is written as 5, where at(4) returns to the first. The
  // 64-bit type keeps the added point from overflowing.
  const int64_t n = closed ? int64_t(distinct) + 1 : count;
  const int32_t dir = !closed ? kCliDirOpen : inner ? kCliDirInner : kCliDirOuter;
  // The index of the i-th point written; a closed contour ends with its first point again.
  auto at = [&](int64_t i) -> int32_t { return order.Index(i < distinct ? int32_t(i) : 0); };
  if (extent != nullptr) extent->ExtendPairs(polyline.points, count);

  // One form serves the whole record: a single coordinate that does not fit 16 unsigned bits, or a
  // count above 65535, makes all of it long.
  bool useShort = form == Form::kShortWhereItFits && n <= 65535;
  for (int32_t i = 0; useShort && i < count; ++i)
    useShort = FitsU16(units_.ToFile(polyline.X(i))) && FitsU16(units_.ToFile(polyline.Y(i)));
  if (useShort) {
    out_.U16(kCliPolylineShort);
    out_.U16(uint16_t(id));
    out_.U16(uint16_t(dir));
    out_.U16(uint16_t(n));
    for (int64_t i = 0; i < n; ++i) {
      const int32_t k = at(i);
      out_.U16(uint16_t(units_.ToFile(polyline.X(k))));
      out_.U16(uint16_t(units_.ToFile(polyline.Y(k))));
    }
    return;
  }
  out_.U16(kCliPolylineLong);
  out_.I32(id);
  out_.I32(dir);
  out_.I32(int32_t(n));
  for (int64_t i = 0; i < n; ++i) {
    const int32_t k = at(i);
    out_.F32(units_.ToReal(polyline.X(k)));
    out_.F32(units_.ToReal(polyline.Y(k)));
  }
}

// Writes a segment either as an open polyline of 2 points or as 1 hatch, which has no direction
// field. The casts do not check, so callers must have tested all four values with FitsU16.
void CliRecordWriter::SegmentShort(uint16_t shortCode, int32_t id, const int64_t f[4]) {
  out_.U16(shortCode);
  out_.U16(uint16_t(id));
  if (shortCode == kCliPolylineShort) {
    out_.U16(uint16_t(kCliDirOpen));
    out_.U16(2);
  } else {
    out_.U16(1);
  }
  for (int k = 0; k < 4; ++k) out_.U16(uint16_t(f[k]));
}

// Relies on each long code being its short code plus one. The caller must write the four floats
// straight afterwards.
void CliRecordWriter::SegmentLongHeader(uint16_t shortCode, int32_t id) {
  out_.U16(uint16_t(shortCode + 1));
  out_.I32(id);
  if (shortCode == kCliPolylineShort) {
    out_.I32(kCliDirOpen);
    out_.I32(2);
  } else {
    out_.I32(1);
  }
}

void CliRecordWriter::SegmentFromInternal(uint16_t shortCode, int32_t id, const int32_t v[4],
                                          Form form, MSliceBox* extent) {
  if (extent != nullptr) extent->ExtendPairs(v, 2);
  int64_t f[4];
  bool useShort = form == Form::kShortWhereItFits;
  for (int k = 0; k < 4; ++k) {
    f[k] = units_.ToFile(v[k]);
    useShort = useShort && FitsU16(f[k]);
  }
  if (useShort) {
    SegmentShort(shortCode, id, f);
    return;
  }
  SegmentLongHeader(shortCode, id);
  // f holds whole file units only, so the floats are formed again from the internal values.
  for (int k = 0; k < 4; ++k) out_.F32(units_.ToReal(v[k]));
}

// Takes coordinates already in file units and picks the short form whenever all four fit. In the
// long form, whole numbers above 16777216 may be rounded by the float.
void CliRecordWriter::SegmentInFileUnits(uint16_t shortCode, int32_t id, const int64_t f[4]) {
  if (FitsU16(f[0]) && FitsU16(f[1]) && FitsU16(f[2]) && FitsU16(f[3])) {
    SegmentShort(shortCode, id, f);
    return;
  }
  SegmentLongHeader(shortCode, id);
  for (int k = 0; k < 4; ++k) out_.F32(float(f[k]));
}

// Bytes per item: a point is two values and a hatch four, at 2 bytes each in short records and 4
// in long ones. Other codes give 0, so a caller must rule them out before dividing.
int32_t CliItemSize(uint16_t code) {
  switch (code) {
    case kCliPolylineShort:
      return 4;
    case kCliPolylineLong:
    case kCliHatchesShort:
      return 8;
    case kCliHatchesLong:
      return 16;
    default:
      return 0;
  }
}

CliReadResult ReadCliRecord(LayerFileReader& in, const CliUnits& units, CliRecord& record,
                            MString& error) {
  record = CliRecord();
  record.position = in.Position();
  // Only a file that stops exactly between records ends normally; one stray byte fails in ReadU16
  // and is reported as cut short.
  if (in.BytesLeft() == 0) return CliReadResult::kEnd;
  auto cut = [&]() {
    error.Format("The record at byte %lld is cut short", (long long)record.position);
    return CliReadResult::kFailed;
  };
  if (!in.ReadU16(record.code)) return cut();
  switch (record.code) {
    case kCliLayerStartLong: {
      float z = 0.0f;
      if (!in.ReadF32(z)) return cut();
      if (!units.FromReal(z, record.z)) {
        error.Format("The layer height at byte %lld is out of range", (long long)record.position);
        return CliReadResult::kFailed;
      }
      return CliReadResult::kRecord;
    }
    case kCliLayerStartShort: {
      uint16_t z = 0;
      if (!in.ReadU16(z)) return cut();
      record.z = units.FromShort(z);
      return CliReadResult::kRecord;
    }
    case kCliPolylineShort:
    case kCliHatchesShort: {
      uint16_t id = 0, dir = 0, n = 0;
      if (!in.ReadU16(id)) return cut();
      // Hatch records carry no direction, so reading one here would shift every later field.
      if (record.code == kCliPolylineShort && !in.ReadU16(dir)) return cut();
      if (!in.ReadU16(n)) return cut();
      record.id = id;
      record.dir = dir;
      record.n = n;
      break;
    }
    case kCliPolylineLong:
    case kCliHatchesLong: {
      if (!in.ReadI32(record.id)) return cut();
      if (record.code == kCliPolylineLong && !in.ReadI32(record.dir)) return cut();
      if (!in.ReadI32(record.n)) return cut();
      if (record.n < 0) {
        error.Format("The record at byte %lld has the negative count %d",
                     (long long)record.position, record.n);
        return CliReadResult::kFailed;
      }
      break;
    }
    default:
      // The length of an unknown record is not known, so reading cannot resume behind it.
      error.Format("Unknown command %u at byte %lld", record.code, (long long)record.position);
      return CliReadResult::kFailed;
  }
  // Checked before anyone allocates by n. With 3999 bytes left, short points allow 3999 / 4 = 999,
  // so a count of 1000 is refused. Dividing avoids an overflowing product, and the divisor is
  // never 0 because the other codes have returned above.
  if (record.n > in.BytesLeft() / CliItemSize(record.code)) {
    error.Format("The record at byte %lld counts %d items, more than the file holds",
                 (long long)record.position, record.n);
    return CliReadResult::kFailed;
  }
  return CliReadResult::kRecord;
}

bool ReadCliPoint(LayerFileReader& in, const CliUnits& units, uint16_t code, int32_t& x, int32_t& y,
                  MString& error) {
  const int64_t position = in.Position();
  if (code == kCliPolylineShort) {
    uint16_t u = 0, v = 0;
    if (!in.ReadU16(u) || !in.ReadU16(v)) {
      error.Format("The point at byte %lld is cut short", (long long)position);
      return false;
    }
    x = units.FromShort(u);
    y = units.FromShort(v);
    return true;
  }
  float u = 0.0f, v = 0.0f;
  if (!in.ReadF32(u) || !in.ReadF32(v)) {
    error.Format("The point at byte %lld is cut short", (long long)position);
    return false;
  }
  // x may already be changed when y turns out to be out of range, so callers must discard the
  // point on failure.
  if (units.FromReal(u, x) && units.FromReal(v, y)) return true;
  error.Format("A coordinate at byte %lld is out of range", (long long)position);
  return false;
}

namespace {

// Reads the n hatches (4 values each, in internal units) of a 131 or 132 record.
bool ReadCliHatchValues(LayerFileReader& in, const CliUnits& units, uint16_t code, int32_t* values,
                        int32_t n, MString& error) {
  for (int32_t i = 0; i < 4 * n; ++i) {
    const int64_t position = in.Position();
    bool read;
    bool inRange = true;
    if (code == kCliHatchesShort) {
      uint16_t u = 0;
      read = in.ReadU16(u);
      values[i] = units.FromShort(u);
    } else {
      float r = 0.0f;
      read = in.ReadF32(r);
      inRange = units.FromReal(r, values[i]);
    }
    // Tested before the range, so a value that could not be read is reported as cut short. Short
    // values need no range test and leave inRange true.
    if (!read) {
      error.Format("The hatch at byte %lld is cut short", (long long)position);
      return false;
    }
    if (!inRange) {
      error.Format("A hatch coordinate at byte %lld is out of range", (long long)position);
      return false;
    }
  }
  return true;
}

// The records of one layer read so far; they go to the layer whatever the outcome. Hatch nodes
// are chained at a kept tail, so a layer of many hatch records reads in linear time.
class LayerParts {
 public:
  LayerParts() = default;
  ~LayerParts() { DeleteChain(hatchHead_); }
  // hatchTail_ can point at this object's own hatchHead_, so a copied tail would refer to the
  // wrong object.
  LayerParts(const LayerParts&) = delete;
  LayerParts& operator=(const LayerParts&) = delete;

  void AddPolyline(MPolyline* polyline) { polylines_.AddHead(polyline); }
  // Takes ownership. hatch->next is not set here, so the node must arrive with a null next for the
  // chain to end properly.
  void AddHatch(MHatch* hatch) {
    *hatchTail_ = hatch;
    hatchTail_ = &hatch->next;
    ++hatchCount_;
  }
  // Polylines in front of the layer's own; hatch nodes after them in file order, or in front
  // of them reversed.
  void MoveInto(MSliceLayer& layer, bool hatchesInFileOrder) {
    polylines_.TakeAll(layer.polylines);
    layer.polylines = std::move(polylines_);
    if (!hatchesInFileOrder) ReverseChain(hatchHead_);
    MHatchList read;
    read.head = hatchHead_;
    read.count = hatchCount_;
    // The layer is about to own the nodes; without this reset the destructor would delete them as
    // well.
    hatchHead_ = nullptr;
    hatchTail_ = &hatchHead_;
    hatchCount_ = 0;
    if (hatchesInFileOrder) {
      layer.hatches.TakeAll(read);
      return;
    }
    read.TakeAll(layer.hatches);
    layer.hatches = std::move(read);
  }

 private:
  MPolylineList polylines_;  // reverse file order
  MHatch* hatchHead_ = nullptr;
  // Address of the link the next node goes into: hatchHead_ while the chain is empty, then the
  // next field of the last node.
  MHatch** hatchTail_ = &hatchHead_;
  int32_t hatchCount_ = 0;
};

bool ReadPolylineRecord(LayerFileReader& in, const CliUnits& units, const CliRecord& record,
                        LayerParts& parts, MString& error) {
  const int32_t itemSize = CliItemSize(record.code);
  // An unknown direction drops the record without failing the layer. Its items must still be
  // skipped, or they would be read as commands.
  if (record.dir != kCliDirInner && record.dir != kCliDirOuter && record.dir != kCliDirOpen) {
    in.Skip(int64_t(record.n) * itemSize);
    return true;
  }
  if (record.dir == kCliDirOpen) {
    // Fewer than two points form no segment.
    if (record.n < 2) {
      in.Skip(int64_t(record.n) * itemSize);
      return true;
    }
    std::unique_ptr<MHatch> hatch(new (std::nothrow) MHatch);
    int32_t* values =
        static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(record.n - 1)));
    if (hatch == nullptr || values == nullptr) {
      // values is not attached to the hatch yet, so it is freed by hand; free accepts null if that
      // allocation was the one that failed.
      std::free(values);
      error = "Out of memory for a polyline";
      return false;
    }
    hatch->values = values;
    hatch->count = 4 * (record.n - 1);
    hatch->kind = kHatchKindPolylinePieces;
    for (int32_t i = 0; i < record.n; ++i) {
      int32_t x = 0, y = 0;
      if (!ReadCliPoint(in, units, record.code, x, y, error)) return false;
      // Points P0, P1, P2 become the pieces P0 P1 and P1 P2, 8 values in all: each inner point
      // starts one piece and ends the one before.
      if (i + 1 < record.n) {
        values[4 * i] = x;
        values[4 * i + 1] = y;
      }
      if (i > 0) {
        values[4 * (i - 1) + 2] = x;
        values[4 * (i - 1) + 3] = y;
      }
    }
    parts.AddHatch(hatch.release());
    return true;
  }
  std::unique_ptr<MPolyline> polyline(new (std::nothrow) MPolyline);
  if (polyline == nullptr || !polyline->AllocatePoints(record.n)) {
    error = "Out of memory for a contour";
    return false;
  }
  // Points are stored as read, including a closing repeat of the first one if the record has it.
  for (int32_t i = 0; i < record.n; ++i) {
    if (!ReadCliPoint(in, units, record.code, polyline->points[2 * i], polyline->points[2 * i + 1],
                      error))
      return false;
  }
  polyline->kind = kPolylineClosed;
  // Class and orientation both follow the direction field; the points are not measured.
  const bool inner = record.dir == kCliDirInner;
  polyline->outer = inner ? kPolylineInner : kPolylineOuter;
  polyline->orientation = inner ? kPolylineClockwise : kPolylineCounterClockwise;
  polyline->typeCode = inner ? kTypeCodeCliInner : kTypeCodeCliOuter;
  parts.AddPolyline(polyline.release());
  return true;
}

bool ReadHatchRecord(LayerFileReader& in, const CliUnits& units, const CliRecord& record, bool load,
                     LayerParts& parts, MString& error) {
  // An empty record must not reach malloc, which may return null for size 0 and would look like a
  // lack of memory. Open polylines become hatch nodes even when load is false, as they do not pass
  // through here.
  if (!load || record.n == 0) {
    in.Skip(int64_t(record.n) * CliItemSize(record.code));
    return true;
  }
  std::unique_ptr<MHatch> hatch(new (std::nothrow) MHatch);
  int32_t* values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(record.n)));
  if (hatch == nullptr || values == nullptr) {
    std::free(values);
    error = "Out of memory for hatches";
    return false;
  }
  hatch->values = values;
  hatch->count = 4 * record.n;
  hatch->kind = kHatchKindHatchLines;
  if (!ReadCliHatchValues(in, units, record.code, values, record.n, error)) return false;
  parts.AddHatch(hatch.release());
  return true;
}

}  // namespace

// The reader must stand at a layer start. If a later record fails, the result is false, but the
// layer still has its height and the records read before it.
bool ReadCliLayerRecords(LayerFileReader& in, const CliUnits& units, const CliLayerOptions& options,
                         MSliceLayer& layer, MString& error) {
  CliRecord record;
  const CliReadResult first = ReadCliRecord(in, units, record, error);
  if (first == CliReadResult::kFailed) return false;
  if (first == CliReadResult::kEnd ||
      (record.code != kCliLayerStartLong && record.code != kCliLayerStartShort)) {
    error.Format("No layer starts at byte %lld", (long long)record.position);
    return false;
  }
  layer.z = record.z;
  LayerParts parts;
  bool ok = true;
  for (;;) {
    const CliReadResult next = ReadCliRecord(in, units, record, error);
    if (next == CliReadResult::kEnd) break;
    if (next == CliReadResult::kFailed) {
      ok = false;
      break;
    }
    if (record.code == kCliLayerStartLong || record.code == kCliLayerStartShort) {
      // Goes back to the start of the next layer's record, so that the next call finds it as its
      // first.
      in.SeekTo(record.position);
      break;
    }
    // ReadCliRecord lets only six codes through and the two layer starts are handled above, so
    // whatever is not a polyline is a hatch record.
    const bool polyline = record.code == kCliPolylineShort || record.code == kCliPolylineLong;
    ok = polyline ? ReadPolylineRecord(in, units, record, parts, error)
                  : ReadHatchRecord(in, units, record, options.loadHatches, parts, error);
    if (!ok) break;
  }
  parts.MoveInto(layer, options.hatchesInFileOrder);
  return ok;
}
