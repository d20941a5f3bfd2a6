/*
 * Checks layer data, converts it to 16-bit file units and writes it as SLI records at the current
 * position of a C stream. The contour and hatch node writers check the resolution and then every
 * value to be written before they open a LayerStreamWriter, so a refused layer leaves the stream
 * as it was. Crossing tables go through WriteHatchLines instead, which checks each segment as the
 * walk hands it over and can therefore fail after full records are out. The header must come
 * first, then for each layer its start record before its hatch lines.
 */
#include "slices/formats/SliStream.h"

#include <memory>
#include <new>
#include <string>

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "slices/hatching/HatchLineWalk.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/SliFormat.h"
#include "slices/SliceUnits.h"

namespace {

// Outlives the single file: without ResetSliLayerCounter between two files, the second goes on
// from the count the first one left.
uint16_t g_layerCounter = 0;

// Comes before any conversion, because the resolution is the scale that every value is converted
// and range-checked with.
bool CheckResolution(FILE* stream, const MSliceParams& params, MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  if (!IsFileResolution(params.resolution))
    return StreamFailure(error, "An SLI file cannot have the resolution %u", params.resolution);
  return true;
}

// The hatch nodes that are written: those before the first one whose kind has no vector type.
const MHatch* FirstUnwritten(const MHatchList& hatches) {
  const MHatch* h = hatches.head;
  while (h != nullptr && SliVectorTypeOfKind(h->kind) != 0) h = h->next;
  // Null when every node has a vector type, so that a loop running while `h != stop` then covers
  // the whole list.
  return h;
}

// Checks the values of the contours and of the hatch nodes that are written.
bool CheckVectors(const MPolylineList& polylines, const MHatchList& hatches, uint16_t r,
                  const char* where, MString* error) {
  // Each point is two values in the array, so a contour of 5 points has 10 values to check.
  for (const MPolyline* p = polylines.head; p != nullptr; p = p->next)
    if (!SliValuesFit(p->points, 2 * p->count, r))
      return StreamFailure(error, "%s has a contour point outside 0 to 65535 units of 1/%u mm",
                           where, r);
  // The check ends at the same node as PutHatches, so a value out of range in a node that is not
  // written cannot refuse the layer.
  const MHatch* stop = FirstUnwritten(hatches);
  for (const MHatch* h = hatches.head; h != stop; h = h->next)
    if (!SliValuesFit(h->values, h->count, r))
      return StreamFailure(error, "%s has a hatch point outside 0 to 65535 units of 1/%u mm", where,
                           r);
  return true;
}

void PutHatches(SliRecordWriter& records, const MHatchList& hatches) {
  const MHatch* stop = FirstUnwritten(hatches);
  for (const MHatch* h = hatches.head; h != stop; h = h->next)
    records.HatchNode(*h, SliVectorTypeOfKind(h->kind), SliRecordWriter::HatchCuts::kLargeNodes);
  // Shown once the nodes before `stop` have been handed over; it does not reach the caller's
  // result.
  if (stop != nullptr) WarningBox("%s", kSliUnknownKindText);
}

void PutVectors(SliRecordWriter& records, const MPolylineList& polylines,
                const MHatchList& hatches) {
  records.Contours(polylines, SliRecordWriter::ContourCuts::kAcrossLayer);
  PutHatches(records, hatches);
}

// Has to be the last step of a writer, since a write that fell short is known only after the
// flush.
bool Finish(LayerStreamWriter& writer, MString* error) {
  return writer.Finish() ? true : StreamFailure(error, "The SLI stream cannot be written");
}

// Walks one table and gathers its segments, four values each, in a buffer that goes out as a
// record whenever it is full. `keyIsX` decides where the line's key stands: key 10 with a segment
// from 3 to 7 gives 10, 3, 10, 7 when true and 3, 10, 7, 10 when false. The walk takes the
// segments out of the table, so a failed call cannot be repeated with the same table.
bool WriteHatchLines(MSortedIntList* table, FILE* stream, const MSliceParams& params, bool fromLast,
                     uint8_t type, bool keyIsX, MString* error) {
  if (!CheckResolution(stream, params, error)) return false;
  if (table == nullptr) return StreamFailure(error, "No crossing table to write");
  // Returns before a writer exists, so an empty table adds no record, not even one of count 0.
  if (FirstLineWithCrossings(table, fromLast) == nullptr) return true;
  std::unique_ptr<uint16_t[]> values(new (std::nothrow) uint16_t[kSliHatchRecordValues]);
  if (values == nullptr) return StreamFailure(error, "Out of memory for the hatch lines");
  const uint16_t r = params.resolution;
  LayerStreamWriter writer(stream);
  SliRecordWriter records(writer.Out(), r);
  int32_t k = 0;
  const HatchWalkEnd end = WalkNearestSegments(table, fromLast, [&](const HatchSegment& s) {
    const int32_t v[4] = {keyIsX ? s.key : s.from, keyIsX ? s.from : s.key, keyIsX ? s.key : s.to,
                          keyIsX ? s.to : s.key};
    // Must precede the cast to uint16_t, which would wrap 65536 to 0 without notice.
    if (!SliValuesFit(v, 4, r)) return false;
    for (int32_t i = 0; i < 4; ++i) values[k++] = uint16_t(InternalToFileUnits(v[i], r));
    // The test for equality is enough because the 60000 values of a full record are a multiple of
    // the 4 added per segment; another size would have to keep this.
    if (k == kSliHatchRecordValues) {
      records.Record(type, values.get(), k);
      k = 0;
    }
    return true;
  });
  if (end == HatchWalkEnd::kStopped) {
    // Finishes the records already handed over; its result is not needed, as the call fails in any
    // case. The segments still in `values` are dropped.
    writer.Finish();
    return StreamFailure(error, "A hatch line lies outside 0 to 65535 units of 1/%u mm", r);
  }
  if (end == HatchWalkEnd::kOddCount) {
    writer.Finish();
    return StreamFailure(error, "A hatch table has a crossing without partner");
  }
  // Also runs with k = 0, when the segments filled the last record exactly: 15000 segments give a
  // record of 60000 values and then one of count 0.
  records.Record(type, values.get(), k);
  return Finish(writer, error);
}

}  // namespace

bool WriteSliHeader(MSliceParams params, FILE* stream, MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  std::string text;
  MString reason;
  if (!FormatSliHeader(params, true, text, reason))
    return StreamFailure(error, "%s", reason.c_str());
  // The flush brings out errors that buffering would hide, and ferror also catches one left on the
  // stream by an earlier call.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0 ||
      std::ferror(stream))
    return StreamFailure(error, "The SLI header cannot be written");
  return true;
}

bool WriteSliLayerStart(const MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                        MString* error) {
  if (!CheckResolution(stream, params, error)) return false;
  const uint16_t r = params.resolution;
  const MString where("The layer at z = %.4f mm", ToMillimetres(float(layer.z)));
  // The height and all vectors are checked ahead of LayerStart, since a start record already
  // written could not be taken back from the stream.
  if (!FitsU16(InternalToFileUnits(layer.z, r)))
    return StreamFailure(error, "%s lies outside 0 to 65535 units of 1/%u mm", where.c_str(), r);
  if (!CheckVectors(layer.polylines, layer.hatches, r, where.c_str(), error)) return false;
  LayerStreamWriter writer(stream);
  SliRecordWriter records(writer.Out(), r);
  records.LayerStart(layer.z);
  PutVectors(records, layer.polylines, layer.hatches);
  return Finish(writer, error);
}

bool WriteSliLayerVectors(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                          const MSliceParams& params, MString* error) {
  if (!CheckResolution(stream, params, error) ||
      !CheckVectors(polylines, hatches, params.resolution, "The layer", error))
    return false;
  LayerStreamWriter writer(stream);
  SliRecordWriter records(writer.Out(), params.resolution);
  PutVectors(records, polylines, hatches);
  return Finish(writer, error);
}

bool WriteSliContours(FILE* stream, const MPolylineList& polylines, const MSliceParams& params,
                      MString* error) {
  // An empty hatch list lets CheckVectors serve for contours alone; WriteSliHatches does the same
  // with an empty contour list.
  const MHatchList none;
  if (!CheckResolution(stream, params, error) ||
      !CheckVectors(polylines, none, params.resolution, "The layer", error))
    return false;
  LayerStreamWriter writer(stream);
  SliRecordWriter records(writer.Out(), params.resolution);
  records.Contours(polylines, SliRecordWriter::ContourCuts::kAcrossLayer);
  return Finish(writer, error);
}

bool WriteSliHatches(FILE* stream, const MHatchList& hatches, const MSliceParams& params,
                     MString* error) {
  const MPolylineList none;
  if (!CheckResolution(stream, params, error) ||
      !CheckVectors(none, hatches, params.resolution, "The layer", error))
    return false;
  LayerStreamWriter writer(stream);
  SliRecordWriter records(writer.Out(), params.resolution);
  PutHatches(records, hatches);
  return Finish(writer, error);
}

bool WriteSliLayer(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                   MSliceParams params, MString* error) {
  // WriteNearestWalks settles from the counter which table comes first and from which end each is
  // walked; the callback only maps its two flags to a writer.
  return WriteNearestWalks(params, g_layerCounter, [&](bool isX, bool backward) {
    return isX ? WriteSliHatchLinesX(xTable, stream, params, backward, 2, error)
               : WriteSliHatchLinesY(yTable, stream, params, backward, 2, error);
  });
}

bool WriteSliHatchLinesX(MSortedIntList* table, FILE* stream, MSliceParams params, bool fromLast,
                         uint8_t type, MString* error) {
  return WriteHatchLines(table, stream, params, fromLast, type, true, error);
}

bool WriteSliHatchLinesY(MSortedIntList* table, FILE* stream, MSliceParams params, bool fromLast,
                         uint8_t type, MString* error) {
  return WriteHatchLines(table, stream, params, fromLast, type, false, error);
}

uint16_t GetSliLayerCounter() { return g_layerCounter; }

void ResetSliLayerCounter() { g_layerCounter = 0; }
