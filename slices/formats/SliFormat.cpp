/*
 * Builds the SLI header text, maps hatch kinds to vector types, converts lengths and writes
 * contours and hatches as records with 16-bit counts and values. Writing takes two steps:
 * CheckSliValues goes over the lists first, then SliRecordWriter converts and narrows the values
 * without testing them again. For reading there are the reverse kind mapping, the keyword and
 * length parsers and a scan for the end of the header. No state is kept between calls.
 */
#include "slices/formats/SliFormat.h"

#include <cstring>

#include "slices/formats/ContourWriteOrder.h"
#include "slices/formats/LayerFileText.h"
#include "slices/MHatchList.h"
#include "slices/MPolylineList.h"
#include "slices/MSliceParams.h"
#include "slices/SliceUnits.h"

namespace {

// Vector types by hatch kind 0 .. 11.
constexpr uint8_t kTypeOfKind[12] = {0, 1, 2, 12, 14, 9, 11, 3, 5, 6, 7, 8};

// The keyword brings its own blank and another follows the value, so calls can be chained: "-RES "
// with 200 adds "-RES 200 ".
void AppendKeyword(std::string& text, const char* keyword, int64_t value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", (long long)value);
  text += keyword;
  text += digits;
  text += ' ';
}

}  // namespace

uint8_t SliVectorTypeOfKind(int32_t kind) {
  if (kind >= 21 && kind <= 23) return kSliContourType;
  // The range test also guards the table index, as a kind may be any int32.
  return kind >= 1 && kind <= 11 ? kTypeOfKind[kind] : 0;
}

int16_t SliKindOfVectorType(uint8_t type) {
  // Starts at 1 so that type 0, the layer start, finds no kind. Kinds 21 to 23 don't survive a
  // round trip: they are written as type 1 and read back as kind 1.
  for (int16_t kind = 1; kind <= 11; ++kind)
    if (kTypeOfKind[kind] == type) return kind;
  return 0;
}

bool FormatSliHeader(const MSliceParams& params, bool millimetres, std::string& text,
                     MString& error) {
  const uint16_t r = params.resolution;
  // Checked before `text` is assigned, so a refusal leaves the caller's string as it was.
  if (!IsFileResolution(r)) {
    error.Format("An SLI file cannot have the resolution %u", r);
    return false;
  }
  text = "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg ";
  AppendKeyword(text, "-RES ", r);
  text += "-SCL 1.000000 -Z ";
  AppendKeyword(text, "-ZS ", InternalToFileUnits(params.layerThickness, r));
  text += "-MSA 40 -CURE 0.100000 -DELTA 0.05 ";
  AppendKeyword(text, "-HX ", InternalToFileUnits(params.hatchSpacingX, r));
  AppendKeyword(text, "-HY ", InternalToFileUnits(params.hatchSpacingY, r));
  text += "-HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 -ALT 1 ";
  if (millimetres) text += "-MM ";
  text += "-SLA 250\r\n\x1A";
  text.append(kSliMarker, kSliMarkerLength);
  return true;
}

bool ReadSliKeywordValue(const char* header, int64_t length, int64_t keywordEnd, int64_t& value) {
  // The sign test must come first, since -1 would put the start of the parse before the header.
  return keywordEnd >= 0 && ParseLeadingInteger(header + keywordEnd, header + length, value);
}

bool SliLengthFromFile(int64_t v, uint16_t resolution, int32_t& internal) {
  // Bounds the input ahead of the conversion, whose 64-bit result is then tested for int32. On
  // failure `internal` is not changed.
  if (!IsFileResolution(resolution) || v <= -(int64_t(1) << 40) || v >= (int64_t(1) << 40))
    return false;
  const int64_t x = FileUnitsToInternal(v, resolution);
  if (!FitsInt32(x)) return false;
  internal = int32_t(x);
  return true;
}

// At a resolution of 200 the largest value that fits is 65535 units, or 327.675 mm. An empty array
// passes.
bool SliValuesFit(const int32_t* values, int32_t n, uint16_t resolution) {
  for (int32_t i = 0; i < n; ++i)
    if (!FitsU16(InternalToFileUnits(values[i], resolution))) return false;
  return true;
}

// Stops at the first problem, contours before hatches, so a contour out of range hides an unknown
// hatch kind. The layer's height is not looked at and needs its own test before LayerStart.
bool CheckSliValues(const MPolylineList& polylines, const MHatchList& hatches, uint16_t resolution,
                    const char* where, MString& error, bool* unknownKind) {
  // Cleared first, so that after a failure the caller can tell an unknown kind from a value out of
  // range.
  if (unknownKind != nullptr) *unknownKind = false;
  auto fits = [&](const int32_t* v, int32_t n) { return SliValuesFit(v, n, resolution); };
  for (const MPolyline* p = polylines.head; p != nullptr; p = p->next) {
    if (!fits(p->points, 2 * p->count)) {
      error.Format("%s has a contour point outside 0 to 65535 units of 1/%u mm", where, resolution);
      return false;
    }
  }
  for (const MHatch* h = hatches.head; h != nullptr; h = h->next) {
    if (SliVectorTypeOfKind(h->kind) == 0) {
      if (unknownKind != nullptr) *unknownKind = true;
      error.Format("%s has hatches of kind %d, which SLI cannot store", where, h->kind);
      return false;
    }
    if (!fits(h->values, h->count)) {
      error.Format("%s has a hatch point outside 0 to 65535 units of 1/%u mm", where, resolution);
      return false;
    }
  }
  return true;
}

uint16_t SliRecordWriter::File(int32_t v) const {
  // The cast keeps only the low 16 bits: an unchecked 65536 would be written as 0.
  return uint16_t(InternalToFileUnits(v, resolution_));
}

void SliRecordWriter::LayerStart(int32_t z) {
  out_.U8(kSliLayerStart);
  out_.U16(File(z));
}

void SliRecordWriter::Contours(const MPolylineList& polylines, ContourCuts cuts) {
  auto orderOf = [](const MPolyline& p) {
    return ContourWriteOrder(p, p.kind != kPolylineOpen, ContourWriteOrder::ClassSide(p));
  };
  // Each record's count is known before its values: the segments of the run not yet given a
  // record are counted ahead.
  int64_t pending = 0;
  // Counts the segments the current record still has to receive.
  int32_t inRecord = 0;
  bool full = false;
  auto startRecord = [&]() {
    // With 20000 segments pending, the first record takes 15001 (60004 values, which still fits
    // the 16-bit count) and the second the other 4999.
    const int64_t segments = pending < kSliSegmentsPerRecord ? pending : kSliSegmentsPerRecord;
    out_.U8(kSliContourType);
    out_.U16(uint16_t(4 * segments));
    pending -= segments;
    inRecord = int32_t(segments);
    full = segments == kSliSegmentsPerRecord;
  };
  auto writePolyline = [&](const MPolyline& p) {
    const ContourWriteOrder order = orderOf(p);
    const int32_t n = order.Count();
    // Begins with the last vertex, so the closing segment comes first: A, B, C is written as C-A,
    // A-B, B-C.
    int32_t previous = n > 0 ? order.Index(n - 1) : 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t k = order.Index(i);
      out_.U16(File(p.X(previous)));
      out_.U16(File(p.Y(previous)));
      out_.U16(File(p.X(k)));
      out_.U16(File(p.Y(k)));
      previous = k;
      // A full record is followed by the next one, empty when the run ends with it.
      if (--inRecord == 0 && full) startRecord();
    }
  };
  if (cuts == ContourCuts::kAcrossLayer) {
    // The total over all polylines is needed up front, because a record here may run across the
    // border between two of them.
    for (const MPolyline* p = polylines.head; p != nullptr; p = p->next)
      pending += orderOf(*p).Count();
    startRecord();
    for (const MPolyline* p = polylines.head; p != nullptr; p = p->next) writePolyline(*p);
    return;
  }
  for (const MPolyline* p = polylines.head; p != nullptr; p = p->next) {
    // Each polyline has used up its own count by now, so assigning loses nothing.
    pending = orderOf(*p).Count();
    startRecord();
    writePolyline(*p);
  }
}

void SliRecordWriter::HatchNode(const MHatch& hatch, uint8_t type, HatchCuts cuts) {
  // A negative count is treated as an empty node.
  const int32_t n = hatch.count < 0 ? 0 : hatch.count;
  // For large nodes only, up to 65535 values stay in one record, the most its count can state.
  // 130000 values become 60000, 60000 and 10000. As 60000 is a multiple of 4, no segment is split
  // between records.
  const int32_t cut = cuts == HatchCuts::kAlways || n > 65535 ? kSliHatchRecordValues : n;
  if (n == 0) {
    if (cuts == HatchCuts::kLargeNodes) Record(type, nullptr, 0);
    return;
  }
  for (int32_t done = 0; done < n; done += cut) {
    const int32_t k = n - done < cut ? n - done : cut;
    out_.U8(type);
    out_.U16(uint16_t(k));
    for (int32_t i = 0; i < k; ++i) out_.U16(File(hatch.values[done + i]));
  }
}

// Doesn't cut, so `n` must itself fit 16 bits. With `n` 0 the pointer is never read, which lets
// HatchNode pass null.
void SliRecordWriter::Record(uint8_t type, const uint16_t* values, int32_t n) {
  out_.U8(type);
  out_.U16(uint16_t(n));
  for (int32_t i = 0; i < n; ++i) out_.U16(values[i]);
}

bool FindSliHeaderEnd(FILE* stream) {
  if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  // The number of bytes of the sequence matched so far.
  int state = 0;
  for (int c; (c = std::getc(stream)) != EOF;) {
    // A 01 restarts the match from any state. The full marker 01 02 01 02 03 04 7F needs this: its
    // third byte takes the state from 2 back to 1, and the rest then completes the match.
    if (c == 0x01) {
      state = 1;
    } else if ((c == 0x02 && state == 1) || (c == 0x03 && state == 2) ||
               (c == 0x04 && state == 3)) {
      ++state;
    } else if (c == 0x7F && state == 4) {
      return true;
    } else {
      state = 0;
    }
  }
  return false;
}
