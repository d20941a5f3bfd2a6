/*
 * Writes F&S blocks straight to an open C stream, one layer at a time. WriteFsHeader puts down the
 * block start and the contours, the hatch writers append line records, and WriteFsEnd adds the end
 * mark and fills in the counts. The calls must come in that order with the same FsBlockCounters,
 * which carries the running counts and the file position where they belong. The stream therefore
 * has to be seekable.
 */
#include "slices/formats/FsStream.h"

#include <memory>
#include <new>

#include "foundation/MString.h"
#include "foundation/NumericHelpers.h"
#include "slices/hatching/HatchLineWalk.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/SliceUnits.h"

namespace {

// Held per process, not per FsBlockCounters, so its value carries over from one file to the next
// until ResetFsLayerCounter.
uint16_t g_layerCounter = 0;

// An internal unit is 1/10000 mm and an F&S unit 1/40 mm, so 2500 internal units become 10.
constexpr float kFactor = 0.004f;  // F&S units per internal unit

bool Written(LayerStreamWriter& writer, MString* error) {
  return writer.Finish() ? true : StreamFailure(error, "The F&S stream cannot be written");
}

// Writes one record of `lines` lines from the buffer (four values a segment, in F&S units):
// x-keyed tables keep x, y1, y2, y-keyed ones x1, y, x2.
void PutLines(LayerFileWriter& out, uint8_t code, const int16_t* values, int32_t lines,
              bool keyIsX) {
  // Each segment holds its constant coordinate twice and the record keeps it once. A full buffer
  // of 7500 lines makes 45000 bytes, within the 16-bit length.
  WriteFsRecordHeader(out, code, uint32_t(6 * lines), uint16_t(lines));
  for (int32_t i = 0; i < lines; ++i) {
    const int16_t* s = values + 4 * i;
    out.I16(s[0]);
    out.I16(s[1]);
    out.I16(keyIsX ? s[3] : s[2]);
  }
}

// Collects the segments of the nearest walk in a buffer and writes one record whenever it is full,
// then a last one for the rest. On failure the records already flushed remain in the stream and in
// the counts, while the buffered lines are dropped.
bool WriteHatches(FsBlockCounters& counters, MSortedIntList* table, FILE* stream, bool backward,
                  uint8_t code, bool keyIsX, MString* error) {
  if (stream == nullptr || table == nullptr) return StreamFailure(error, "Nothing to write");
  if (code >= kFsCodes) return StreamFailure(error, "There is no F&S record code %u", code);
  // A table without crossings is a success that adds no record.
  if (FirstLineWithCrossings(table, backward) == nullptr) return true;
  std::unique_ptr<int16_t[]> values(new (std::nothrow) int16_t[kFsLineChunkValues]);
  if (values == nullptr) return StreamFailure(error, "Out of memory for the hatch lines");
  LayerStreamWriter writer(stream);
  int32_t k = 0;
  bool full = false;
  auto flush = [&]() {
    // Counting comes first, so a record the block has no room for is never written. `full` lets
    // the code after the walk tell this stop from a coordinate out of range.
    if (!counters.counts.Add(code, uint32_t(k / 4))) {
      full = true;
      return false;
    }
    PutLines(writer.Out(), code, values.get(), k / 4, keyIsX);
    k = 0;
    return true;
  };
  const HatchWalkEnd end = WalkNearestSegments(table, backward, [&](const HatchSegment& s) {
    // With key 2500 and a segment from 0 to 10000, an x-keyed table gives 10, 0, 10, 40 after
    // scaling and a y-keyed one 0, 10, 40, 10.
    const int32_t v[4] = {keyIsX ? s.key : s.from, keyIsX ? s.from : s.key, keyIsX ? s.key : s.to,
                          keyIsX ? s.to : s.key};
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t f = RoundToIntCopy(float(double(v[i]) * kFactor));
      // Tested before narrowing to int16_t, which could otherwise wrap. The limit of 32767 units
      // is 819.175 mm either side of zero; returning false ends the walk.
      if (f < -kFsMaxLineValue || f > kFsMaxLineValue) return false;
      values[k + i] = int16_t(f);
    }
    k += 4;
    return k < kFsLineChunkValues || flush();
  });
  if (end == HatchWalkEnd::kStopped) {
    writer.Finish();
    return full ? StreamFailure(error, "A layer needs more than %d F&S records", kFsMaxRecords)
                : StreamFailure(error, "A hatch line lies beyond %d F&S units", kFsMaxLineValue);
  }
  if (end == HatchWalkEnd::kOddCount) {
    writer.Finish();
    return StreamFailure(error, "A hatch table has a crossing without partner");
  }
  // If the walk ended just as the buffer was flushed, k is 0 and this adds a counted record
  // without lines, which ReadFsBlock passes over.
  if (!flush()) {
    writer.Finish();
    return StreamFailure(error, "A layer needs more than %d F&S records", kFsMaxRecords);
  }
  return Written(writer, error);
}

}  // namespace

// Goes through the contours twice: the first pass checks sizes and counts records, the second
// writes. A layer refused in the first pass thus leaves the stream and `counters` untouched.
bool WriteFsHeader(FsBlockCounters& counters, FILE* stream, const MSliceLayer& layer,
                   MSliceParams /*params*/, MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  const MString where("The layer at z = %.4f mm", ToMillimetres(float(layer.z)));
  FsCounts counts;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    const int32_t m = FsContourPoints(*p);
    if (m == 0) continue;
    if (m > kFsMaxContourPoints)
      return StreamFailure(error, "%s has a contour of %d points; an F&S contour holds at most %d",
                           where.c_str(), m, kFsMaxContourPoints);
    if (!counts.Add(p->outer != kPolylineInner ? kFsOuterContour : kFsInnerContour, uint32_t(m)))
      return StreamFailure(error, "%s needs more than %d F&S records", where.c_str(),
                           kFsMaxRecords);
  }
  // Taken before the first byte is written, because the place of the count area is worked out from
  // the block's start.
  const long position = std::ftell(stream);
  if (position < 0) return StreamFailure(error, "The F&S stream's position cannot be told");
  const MSliceBox& a = layer.polylines.box;
  const MSliceBox& b = layer.hatches.box;
  const float box[4] = {
      float(IntMin(a.minX, b.minX)) * 0.0001f, float(IntMin(a.minY, b.minY)) * 0.0001f,
      float(IntMax(a.maxX, b.maxX)) * 0.0001f, float(IntMax(a.maxY, b.maxY)) * 0.0001f};
  LayerStreamWriter writer(stream);
  // The counts are not final until the hatches are written, so zeros hold their 68 bytes until
  // WriteFsEnd replaces them.
  WriteFsBlockStart(writer.Out(), FsCounts(), box, float(layer.z) * 0.0001f);
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    if (FsContourPoints(*p) > 0)
      WriteFsContour(writer.Out(), *p,
                     p->outer != kPolylineInner ? kFsOuterContour : kFsInnerContour, kFactor);
  // The count area begins after the tag.
  counters.position = int64_t(position) + 1 + kFsTagLength;
  // Starts with the contour records; each hatch record flushed later is added to these same
  // counts.
  counters.counts = counts;
  return Written(writer, error);
}

// WriteNearestWalks picks the table and direction for each call of the lambda. Lines from the x
// table go out under code 5, those from the y table under code 8. It belongs between WriteFsHeader
// and WriteFsEnd.
bool WriteFsLayer(FsBlockCounters& counters, MSortedIntList* xTable, MSortedIntList* yTable,
                  FILE* stream, MSliceParams params, MString* error) {
  return WriteNearestWalks(params, g_layerCounter, [&](bool isX, bool backward) {
    return isX ? WriteFsHatchesX(counters, xTable, stream, params, backward, 5, error)
               : WriteFsHatchesY(counters, yTable, stream, params, backward, 8, error);
  });
}

bool WriteFsHatchesX(FsBlockCounters& counters, MSortedIntList* table, FILE* stream,
                     MSliceParams /*params*/, bool backward, uint8_t code, MString* error) {
  return WriteHatches(counters, table, stream, backward, code, true, error);
}

bool WriteFsHatchesY(FsBlockCounters& counters, MSortedIntList* table, FILE* stream,
                     MSliceParams /*params*/, bool backward, uint8_t code, MString* error) {
  return WriteHatches(counters, table, stream, backward, code, false, error);
}

// The end mark goes to the current position, so nothing may have moved the stream since the last
// record. A negative position means no block is open.
bool WriteFsEnd(FsBlockCounters& counters, FILE* stream, MString* error) {
  if (stream == nullptr || counters.position < 0)
    return StreamFailure(error, "No F&S block to end");
  {
    LayerStreamWriter writer(stream);
    WriteFsEndMark(writer.Out());
    if (!Written(writer, error)) return false;
  }
  // The first writer has finished and gone out of scope before the seek, so the end mark does not
  // land in the count area.
  if (std::fseek(stream, long(counters.position), SEEK_SET) != 0)
    return StreamFailure(error, "Cannot seek to the F&S block's counts");
  {
    LayerStreamWriter writer(stream);
    WriteFsCounts(writer.Out(), counters.counts);
    if (!Written(writer, error)) return false;
  }
  // Back to the end, so that the next WriteFsHeader appends its block instead of overwriting this
  // one's box and records.
  if (std::fseek(stream, 0, SEEK_END) != 0)
    return StreamFailure(error, "Cannot seek in the F&S stream");
  // Marks the block as closed; another WriteFsEnd without a new header is refused.
  counters.position = -1;
  return true;
}

uint16_t GetFsLayerCounter() { return g_layerCounter; }

void ResetFsLayerCounter() { g_layerCounter = 0; }
