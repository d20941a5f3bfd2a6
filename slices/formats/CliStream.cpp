/*
 * Writes and reads binary CLI headers and layers on a stream the caller has opened. A
 * record-writing call builds its own StreamWriter, sends contours, hatches or hatch table segments
 * through its CliRecordWriter and reports the outcome of Finish. Hatch tables go out either as a
 * nearest-segment walk, gathered in a SegmentBatch, or as a meander whose lines alternate in
 * direction. Between calls, only the stream position, the caller's MSliceParams and the counters
 * carry state. To read a file, call ReadCliUnits first: it puts the resolution into the parameters
 * and leaves the stream behind the header, where layer reads start.
 */
#include "slices/formats/CliStream.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MString.h"
#include "slices/hatching/HatchLineWalk.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/SliceUnits.h"

namespace {

// One set for the whole process: the four writers that take an X and a Y table pass their own
// member of it on, and ResetCliHatchCounters clears all of them together.
CliHatchCounters g_counters;

// The caller's stream with CLI records written through it at the resolution of the slice
// parameters; not ready for a resolution a CLI header cannot state.
class StreamWriter {
 public:
  // The units are built even for a resolution that is then refused, so a caller must test IsReady
  // before it converts or writes anything.
  explicit StreamWriter(FILE* stream, const MSliceParams& params)
      : units_(params.resolution),
        ready_(stream != nullptr && CliResolutionIsExact(params.resolution)),
        stream_(stream) {}
  // Also turns false once the stream has failed, not just for a null stream or a resolution whose
  // header entry would read back as another one.
  bool IsReady() const { return ready_ && !stream_.Failed(); }
  CliRecordWriter& Records() { return records_; }
  const CliUnits& Units() const { return units_; }
  // → true when every byte reached the system.
  bool Finish() { return stream_.Finish(); }

 private:
  // records_ keeps a reference to units_ and is built from stream_.Out(). Members are constructed
  // in the order of declaration, so both must stay declared above records_. For the same reason a
  // copied StreamWriter would write through the members of its source.
  CliUnits units_;
  bool ready_;
  LayerStreamWriter stream_;
  CliRecordWriter records_{stream_.Out(), units_};
};

void PutPolylines(CliRecordWriter& records, const MPolylineList& polylines, int32_t id,
                  CliRecordWriter::Form form) {
  for (const MPolyline* p = polylines.head; p != nullptr; p = p->next) {
    // Nodes of any other kind are passed over without an error, so the result of the calling
    // writer does not tell that they were left out.
    if (p->kind != kPolylineClosed && p->kind != kPolylineOpen) continue;
    records.Polyline(*p, p->kind == kPolylineClosed, id, form, nullptr);
  }
}

// Hatches are written as open two-point polylines (129 or 130 with dir 2), not as hatch records.
// ReadCliLayerRecords therefore takes them for hatch nodes of kind 23, not 24.
void PutHatchGroups(CliRecordWriter& records, const MHatchList& hatches, int32_t id,
                    CliRecordWriter::Form form) {
  for (const MHatch* h = hatches.head; h != nullptr; h = h->next)
    for (int32_t i = 0; i + 4 <= h->count; i += 4)
      records.SegmentFromInternal(kCliPolylineShort, id, h->values + i, form, nullptr);
}

// Reads one layer from the current stream position, which must be at a layer start. On failure the
// layer keeps the records read whole before the error; `error` is touched only on failure and may
// be null.
bool ReadLayerFromStream(MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                         bool loadHatches, MString* error) {
  MString reason;
  bool ok = false;
  if (stream == nullptr) {
    reason = "No stream to read from";
  } else if (!IsFileResolution(params.resolution)) {
    reason.Format("The resolution %u is no resolution of a CLI file", params.resolution);
  } else {
    MBinaryFile file;
    file.Attach(stream);
    LayerFileReader in(file);
    CliLayerOptions options;
    options.loadHatches = loadHatches;
    options.hatchesInFileOrder = false;
    if (!in.IsReady()) {
      reason = "The stream cannot be read";
    } else {
      // The unit comes from the parameters, not from the stream. If they do not hold the
      // resolution of the file's header, every coordinate and height is scaled wrongly without an
      // error.
      ok = ReadCliLayerRecords(in, CliUnits(params.resolution), options, layer, reason);
      // ReadCliLayerRecords leaves the boxes alone. They are brought up to date after a failure
      // too, because the layer may have gained records by then.
      layer.polylines.UpdateBox();
      layer.hatches.UpdateBox();
    }
  }
  if (!ok && error != nullptr) *error = reason;
  return ok;
}

// The segments of one walk, gathered in file units and written 15000 at a time.
class SegmentBatch {
 public:
  static constexpr int32_t kSegments = 15000;

  // The buffer takes 15000 * 4 * 8 = 480000 bytes, so it lives on the heap. A failed allocation
  // leaves it null, and IsReady must be tested before the first Add.
  SegmentBatch(StreamWriter& writer, uint16_t shortCode, int32_t id)
      : writer_(writer),
        shortCode_(shortCode),
        id_(id),
        values_(new (std::nothrow) int64_t[4 * kSegments]) {}
  bool IsReady() const { return values_ != nullptr; }
  // A full batch is written at once, so count_ is below kSegments on entry and the copy stays
  // inside the buffer. Whatever remains after the last Add needs a separate call of Write.
  void Add(const int64_t f[4]) {
    std::memcpy(values_.get() + 4 * count_, f, sizeof(int64_t) * 4);
    if (++count_ == kSegments) Write();
  }
  void Write() {
    for (int32_t i = 0; i < count_; ++i)
      writer_.Records().SegmentInFileUnits(shortCode_, id_, values_.get() + 4 * i);
    count_ = 0;
  }

 private:
  StreamWriter& writer_;
  uint16_t shortCode_;
  int32_t id_;
  std::unique_ptr<int64_t[]> values_;
  int32_t count_ = 0;
};

bool WriteNearestWalk(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                      bool backward, bool keyIsX, uint16_t shortCode, int32_t id) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady() || table == nullptr) return false;
  // A table without crossings is a success that writes nothing; a null table was already refused
  // above.
  if (FirstLineWithCrossings(table, backward) == nullptr) return true;
  SegmentBatch batch(writer, shortCode, id);
  if (!batch.IsReady()) return false;
  const CliUnits& units = writer.Units();
  const HatchWalkEnd end = WalkNearestSegments(table, backward, [&](const HatchSegment& s) {
    const int64_t key = units.ToFile(s.key);
    const int64_t a = units.ToFile(s.from);
    const int64_t b = units.ToFile(s.to);
    // The key is the coordinate all points of a line share. With key 500 and a segment from 10 to
    // 90, an x-keyed table gives 500,10 to 500,90 and a y-keyed one 10,500 to 90,500.
    const int64_t f[4] = {keyIsX ? key : a, keyIsX ? a : key, keyIsX ? key : b, keyIsX ? b : key};
    batch.Add(f);
    return true;
  });
  // A walk that did not finish drops the segments still in the batch, but full batches before it
  // have already gone to the writer. A false result can thus leave part of the hatching in the
  // stream.
  if (end != HatchWalkEnd::kDone) return false;
  batch.Write();
  return writer.Finish();
}

// How a meander writer turns a line's pairs into segments.
struct Meander {
  bool keyIsX;       // x-keyed table
  bool backward;     // lines from the last back
  bool flipVariant;  // the flip writers: no reflection, 65535 - y in file units, id 1
};

// Writes the crossings of each line as pairs, every second line in the opposite direction. Each
// segment is reflected, shortened at its start and converted to file units, in that order; the
// flip variant mirrors y only after the conversion.
bool WriteMeander(FILE* stream, const MSortedIntList* table, const MSliceParams& params,
                  const Meander& style, int32_t reflection) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady() || table == nullptr) return false;
  const CliUnits& units = writer.Units();
  const int64_t shortening = params.hatchShortening;
  // Segments no longer than this keep their full length. With a shortening of 50 and a factor of 3
  // the threshold is 150: a length of 150 stays, one of 151 becomes 101.
  const int64_t threshold = shortening * params.shorteningFactor;
  const bool flip = params.flipY != 0;
  const int32_t id = style.flipVariant ? 1 : 0;
  bool forwardLine = true;
  for (const MSortedIntLine* line = style.backward ? table->LastLine() : table->first;
       line != nullptr && !line->IsSentinel(); line = style.backward ? line->prev : line->next) {
    // An odd last crossing has no partner and is dropped: 5 crossings make 2 pairs, and the copy
    // below stops after 4 values.
    const uint32_t pairs = line->crossings.count / 2;
    std::unique_ptr<int32_t[]> crossings(new (std::nothrow) int32_t[2 * size_t(pairs) + 1]);
    if (crossings == nullptr) return false;
    uint32_t n = 0;
    // The list is copied into an array because a backward line needs its pairs from the last one
    // on.
    for (const MIntNode* c = line->crossings.head; c != nullptr && n < 2 * pairs; c = c->next)
      crossings[n++] = c->value;
    for (uint32_t k = 0; k < n / 2; ++k) {
      // A backward line writes its pairs from the last, each from its second end to its first.
      const uint32_t pair = forwardLine ? k : n / 2 - 1 - k;
      // Crossings 10, 20, 30, 40 give 10 to 20 and 30 to 40 on a forward line, and 40 to 30 and 20
      // to 10 on a backward one.
      int64_t from = crossings[2 * pair + (forwardLine ? 0 : 1)];
      int64_t to = crossings[2 * pair + (forwardLine ? 1 : 0)];
      int64_t key = line->key;
      const bool alongIsY = style.keyIsX;
      if (flip && !style.flipVariant) {
        // Only y is reflected. In an x-keyed table y runs along the line, so both ends change; in
        // a y-keyed one y is the key.
        if (alongIsY) {
          from = ReflectInt(reflection, from);
          to = ReflectInt(reflection, to);
        } else {
          key = ReflectInt(reflection, key);
        }
      }
      const int64_t length = to > from ? to - from : from - to;
      // Only the start moves, towards the end, whichever way the segment runs: with a shortening
      // of 50, 1000 to 200 becomes 950 to 200. Done after the reflection, so the start in writing
      // order is the end that is cut.
      if (length > threshold) from += to > from ? shortening : -shortening;
      int64_t f[4];
      const int64_t fileKey = units.ToFile(key);
      const int64_t fileFrom = units.ToFile(from);
      const int64_t fileTo = units.ToFile(to);
      if (style.keyIsX) {
        f[0] = fileKey, f[1] = fileFrom, f[2] = fileKey, f[3] = fileTo;
      } else {
        f[0] = fileFrom, f[1] = fileKey, f[2] = fileTo, f[3] = fileKey;
      }
      if (flip && style.flipVariant) {
        // A file y within 0 to 65535 stays within it, 1000 becoming 64535, so the short record
        // remains possible. A larger y turns negative, and SegmentInFileUnits then uses the long
        // form.
        f[1] = 65535 - f[1];
        f[3] = 65535 - f[3];
      }
      writer.Records().SegmentInFileUnits(kCliPolylineShort, id, f);
    }
    // Turns after every line, including one without a pair, so the direction depends on the
    // position of the line in the table and not on what was written.
    forwardLine = !forwardLine;
  }
  return writer.Finish();
}

}  // namespace

bool WriteCliHeader(FILE* stream, const MSliceParams& params, int32_t layerCount, int32_t xMin,
                    int32_t yMin, int32_t zMin, int32_t xMax, int32_t yMax, int32_t zMax) {
  char text[kCliHeaderLength + 1];
  const int32_t box[6] = {xMin, yMin, zMin, xMax, yMax, zMax};
  MString reason;
  if (stream == nullptr ||
      !FormatCliHeader(text, params.resolution, layerCount, box, CliToday(), reason))
    return false;
  // The terminator is left out, since the first binary command must follow the header directly.
  // Writing starts at the current position: to replace a provisional header the caller has to move
  // the stream to its start first.
  return std::fwrite(text, 1, kCliHeaderLength, stream) == size_t(kCliHeaderLength) &&
         std::fflush(stream) == 0 && !std::ferror(stream);
}

bool WriteCliHeaderShort(const MSliceParams& params, FILE* stream) {
  if (stream == nullptr || !CliResolutionIsExact(params.resolution)) return false;
  char unit[32];
  FormatCliUnit(params.resolution, unit);
  // No line feeds and no layer count, date or box: 48 characters in all. ReadCliUnits can still
  // read it, because the number ends at the next dollar sign.
  return std::fputs("$$HEADERSTART$$BINARY$$UNITS/", stream) >= 0 &&
         std::fputs(unit, stream) >= 0 && std::fputs("$$HEADEREND", stream) >= 0 &&
         std::fflush(stream) == 0 && !std::ferror(stream);
}

// Searches from the start of the file, wherever the stream stood, and leaves it on the byte after
// the end mark. The mark is found only in all capitals or all small letters and within the first
// 2047 bytes.
bool FindCliHeaderEnd(FILE* stream) {
  if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  char bytes[2048] = {};
  const size_t n = std::fread(bytes, 1, sizeof bytes, stream);
  for (size_t start = 0; start <= 2036 && start + 11 <= n; ++start) {
    if (std::memcmp(bytes + start, "$$HEADEREND", 11) == 0 ||
        std::memcmp(bytes + start, "$$headerend", 11) == 0)
      return std::fseek(stream, long(start + 11), SEEK_SET) == 0;
  }
  return false;
}

bool ReadCliUnits(MSliceParams& params, FILE* stream) {
  if (!FindCliHeaderEnd(stream)) return false;
  const long h = std::ftell(stream);
  // FindCliHeaderEnd puts h at 2036 + 11 = 2047 at most, so the header fits and at least one zero
  // byte remains behind it to end the text for ParseCliReal.
  char header[2048] = {};
  if (h <= 0 || std::fseek(stream, 0, SEEK_SET) != 0 ||
      std::fread(header, 1, size_t(h), stream) != size_t(h))
    return false;
  // The first units entry decides: 0.005 gives a resolution of 200. A header without one still
  // succeeds and leaves params.resolution as the caller set it.
  for (long start = 0; start < h - 8; ++start) {
    if (std::memcmp(header + start, "$$UNITS/", 8) != 0 &&
        std::memcmp(header + start, "$$units/", 8) != 0)
      continue;
    double unit = 0.0;
    uint16_t resolution = 0;
    if (!ParseCliReal(header + start + 8, unit) || !CliResolutionFromUnit(unit, resolution)) {
      // Even with an unusable unit the stream is put behind the header, while params.resolution
      // stays unchanged.
      FindCliHeaderEnd(stream);
      return false;
    }
    params.resolution = resolution;
    break;
  }
  return FindCliHeaderEnd(stream);
}

int32_t RoundHalfUpDouble(double value) { return TruncateToInt(value + 0.5); }

bool WriteCliLayer(const MSliceLayer& layer, FILE* stream, const MSliceParams& params) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady()) return false;
  // 10000 / R is the number of internal units per file unit. At R = 200 that is 50, so a height of
  // 1030 is 20.6 file units and goes out as 21 in the short form.
  const int32_t z = RoundHalfUpDouble(double(layer.z) / (10000.0 / double(params.resolution)));
  // The sign is tested on the height itself because a small negative one can round to 0: -20 at R
  // = 200 is -0.4 file units, which would pass as a short 0. The long form keeps sign and
  // fraction.
  if (layer.z >= 0 && FitsU16(z)) {
    writer.Records().LayerStartShort(uint16_t(z));
  } else {
    writer.Records().LayerStartLong(writer.Units().ToReal(layer.z));
  }
  PutPolylines(writer.Records(), layer.polylines, 1, CliRecordWriter::Form::kShortWhereItFits);
  PutHatchGroups(writer.Records(), layer.hatches, 1, CliRecordWriter::Form::kShortWhereItFits);
  return writer.Finish();
}

// Writes no layer start, so the records join the layer last started in the stream; the same holds
// for WriteCliContoursLong.
bool WriteCliContours(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                      const MSliceParams& params) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady()) return false;
  PutPolylines(writer.Records(), polylines, 1, CliRecordWriter::Form::kShortWhereItFits);
  PutHatchGroups(writer.Records(), hatches, 1, CliRecordWriter::Form::kShortWhereItFits);
  return writer.Finish();
}

// Differs from WriteCliLayer in more than the record form: the id is 0 instead of 1, and the
// height is stored as a real without rounding to whole file units.
bool WriteCliLayerLong(const MSliceLayer& layer, FILE* stream, const MSliceParams& params) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady()) return false;
  writer.Records().LayerStartLong(writer.Units().ToReal(layer.z));
  PutPolylines(writer.Records(), layer.polylines, 0, CliRecordWriter::Form::kLong);
  PutHatchGroups(writer.Records(), layer.hatches, 0, CliRecordWriter::Form::kLong);
  return writer.Finish();
}

bool WriteCliContoursLong(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                          const MSliceParams& params) {
  StreamWriter writer(stream, params);
  if (!writer.IsReady()) return false;
  PutPolylines(writer.Records(), polylines, 0, CliRecordWriter::Form::kLong);
  PutHatchGroups(writer.Records(), hatches, 0, CliRecordWriter::Form::kLong);
  return writer.Finish();
}

bool ReadCliLayer(MSliceLayer& layer, FILE* stream, const MSliceParams& params, MString* error) {
  return ReadLayerFromStream(layer, stream, params, true, error);
}

// Passes over hatch records (131, 132) only. Open polylines still become hatch nodes, and these
// include the hatches that WriteCliLayer writes.
bool ReadCliLayerContours(MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                          MString* error) {
  return ReadLayerFromStream(layer, stream, params, false, error);
}

bool WriteCliHatchesX(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                      bool backward) {
  return WriteNearestWalk(table, stream, params, backward, true, kCliPolylineShort, 1);
}
bool WriteCliHatchesY(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                      bool backward) {
  return WriteNearestWalk(table, stream, params, backward, false, kCliPolylineShort, 1);
}
// Same walk as WriteCliHatchesX, but as hatch records with id 0 instead of open polylines with id
// 1.
bool WriteCliHatchRecordsX(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                           bool backward) {
  return WriteNearestWalk(table, stream, params, backward, true, kCliHatchesShort, 0);
}
bool WriteCliHatchRecordsY(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                           bool backward) {
  return WriteNearestWalk(table, stream, params, backward, false, kCliHatchesShort, 0);
}

bool WriteCliMeanderXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                              int32_t reflection) {
  return WriteMeander(stream, table, params, Meander{true, true, false}, reflection);
}
bool WriteCliMeanderXForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                             int32_t reflection) {
  return WriteMeander(stream, table, params, Meander{true, false, false}, reflection);
}
bool WriteCliMeanderYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                              int32_t reflection) {
  return WriteMeander(stream, table, params, Meander{false, true, false}, reflection);
}
bool WriteCliMeanderYForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                             int32_t reflection) {
  return WriteMeander(stream, table, params, Meander{false, false, false}, reflection);
}
// The reflection of 0 is not used: the flip variant skips that step and mirrors y in file units,
// and only when params.flipY is set.
bool WriteCliMeanderFlipXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params) {
  return WriteMeander(stream, table, params, Meander{true, true, true}, 0);
}
bool WriteCliMeanderFlipXForward(FILE* stream, const MSortedIntList* table, MSliceParams params) {
  return WriteMeander(stream, table, params, Meander{true, false, true}, 0);
}
bool WriteCliMeanderFlipYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params) {
  return WriteMeander(stream, table, params, Meander{false, true, true}, 0);
}
bool WriteCliMeanderFlipYForward(FILE* stream, const MSortedIntList* table, MSliceParams params) {
  return WriteMeander(stream, table, params, Meander{false, false, true}, 0);
}

bool WriteCliHatchTables(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                         const MSliceParams& params) {
  return WriteNearestWalks(params, g_counters.hatchTables, [&](bool isX, bool backward) {
    return isX ? WriteCliHatchesX(xTable, stream, params, backward)
               : WriteCliHatchesY(yTable, stream, params, backward);
  });
}

bool WriteCliHatchRecordTables(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                               const MSliceParams& params) {
  return WriteNearestWalks(params, g_counters.hatchRecordTables, [&](bool isX, bool backward) {
    return isX ? WriteCliHatchRecordsX(xTable, stream, params, backward)
               : WriteCliHatchRecordsY(yTable, stream, params, backward);
  });
}

bool WriteCliLayerMeander(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                          const MSortedIntList* yTable, const MSliceParams& params,
                          int32_t reflection) {
  const bool ok = WriteCliLayer(layer, stream, params);
  // The meanders stand before `ok` so that they are written even when the layer failed; the other
  // way round the && would skip them. The result is true only when both succeed.
  return WriteMeanders(params, g_counters.layerMeander,
                       [&](bool isX, bool backward) {
                         return WriteMeander(stream, isX ? xTable : yTable, params,
                                             Meander{isX, backward, false}, reflection);
                       }) &&
         ok;
}

bool WriteCliLayerMeanderLong(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                              const MSortedIntList* yTable, const MSliceParams& params) {
  const bool ok = WriteCliLayerLong(layer, stream, params);
  return WriteMeanders(params, g_counters.layerMeanderLong,
                       [&](bool isX, bool backward) {
                         // The segments use the flip variant with id 1 and go out as short records
                         // where they fit, so they can follow the long records of the layer in the
                         // same stream.
                         return WriteMeander(stream, isX ? xTable : yTable, params,
                                             Meander{isX, backward, true}, 0);
                       }) &&
         ok;
}

// Returns a copy, which later writes and resets do not change.
CliHatchCounters GetCliHatchCounters() { return g_counters; }

void ResetCliHatchCounters() { g_counters = CliHatchCounters(); }
