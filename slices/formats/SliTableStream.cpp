/*
 * Reads SLI headers, lists layer offsets and turns crossing tables into hatch records. Two
 * routines carry the table writers: Meander reads a table without changing it, while Pass consumes
 * one, taking at most one pair per line. Pass hands its segments to a callback, which either
 * gathers them in a RecordValues for one whole record (TableLines) or writes them straight to the
 * stream (TablePass). Writers that gather reserve their space from PairCount and reach the stream
 * only when every segment has been accepted. g_tableCounter is the state shared between calls and
 * sets the order of the tables in WriteSliTableLayer.
 */
#include "slices/formats/SliTableStream.h"

#include <memory>
#include <new>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MIntList.h"
#include "foundation/MString.h"
#include "slices/hatching/HatchLineWalk.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/formats/LayerFileText.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/hatching/PointTable.h"
#include "slices/formats/SliFormat.h"
#include "slices/formats/SliStream.h"
#include "slices/SliceUnits.h"

namespace {

// Separate from the counter in SliStream.cpp, so resetting one leaves the line order of the other
// family as it was.
uint16_t g_tableCounter = 0;

// Guards the conversions as well as the stream: the resolution is the scale of every file unit.
bool CheckStream(FILE* stream, const MSliceParams& params, MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  if (!IsFileResolution(params.resolution))
    return StreamFailure(error, "An SLI file cannot have the resolution %u", params.resolution);
  return true;
}

// The values of one record, in file units, gathered before it is written.
class RecordValues {
 public:
  // Reserve must follow before the first Add, because with capacity_ still 0 every segment is
  // refused.
  explicit RecordValues(uint16_t resolution) : resolution_(resolution) {}

  // Room for n values → false, with the reason, when a record cannot count them or memory ran
  // out.
  bool Reserve(int64_t n, MString* error) {
    // The record's count is 16 bits wide. At 4 values a segment the largest table that fits has
    // 16383 pairs, or 65532 values; 16384 pairs would need 65536.
    if (n > 65535)
      return StreamFailure(error, "A hatch record of %lld values does not fit its count",
                           (long long)n);
    // At least one element is allocated, so a table without pairs still has a buffer to pass to
    // Write.
    values_.reset(new (std::nothrow) uint16_t[size_t(n > 0 ? n : 1)]);
    if (values_ == nullptr) return StreamFailure(error, "Out of memory for a hatch record");
    capacity_ = int32_t(n);
    return true;
  }
  // One segment in internal units → false when a value does not fit 16 bits of file units.
  bool Add(int64_t a, int64_t b, int64_t c, int64_t d) {
    const int64_t v[4] = {a, b, c, d};
    if (count_ + 4 > capacity_) return false;
    for (int i = 0; i < 4; ++i) {
      // The conversion is kept in 64 bits until FitsU16 has passed, so a large value is refused
      // and not cut down to a wrong one.
      const int64_t f = InternalToFileUnits(v[i], resolution_);
      if (!FitsU16(f)) return false;
      values_[count_ + i] = uint16_t(f);
    }
    // Moves on only after all four values fit. A refused segment may leave some values in the
    // buffer, but they lie past count_ and are not written.
    count_ += 4;
    return true;
  }
  // The only step of the class that touches the stream. It writes a record even when count_ is 0,
  // so an empty table still leaves one with this vector type.
  bool Write(FILE* stream, uint8_t type, MString* error) {
    LayerStreamWriter writer(stream);
    SliRecordWriter(writer.Out(), resolution_).Record(type, values_.get(), count_);
    return writer.Finish() ? true : StreamFailure(error, "The SLI stream cannot be written");
  }
  // Returns the false of StreamFailure, so that callers can report and leave in one statement.
  bool OutOfRange(MString* error) const {
    return StreamFailure(error, "A hatch line lies outside 0 to 65535 units of 1/%u mm",
                         resolution_);
  }

 private:
  uint16_t resolution_;
  std::unique_ptr<uint16_t[]> values_;
  // Set by Reserve, in values and not in segments; count_ uses the same measure and never passes
  // it.
  int32_t capacity_ = 0;
  int32_t count_ = 0;
};

// Pairs over the real lines of a table.
int64_t PairCount(const MSortedIntList* table) {
  // Halving each line's count drops a last crossing without partner, so a line of 5 crossings adds
  // 2 pairs. The sum has to cover whatever the writers add, since it fixes the size of their
  // buffer.
  int64_t pairs = 0;
  if (table->low == nullptr) return 0;
  for (const MSortedIntLine* line = table->low->next; line != nullptr && !line->IsSentinel();
       line = line->next)
    pairs += line->crossings.count / 2;
  return pairs;
}

// Gathers the whole table into one record, turning the direction at each line so that the end of
// one line lies near the start of the next. The table stays intact because the pairs are copied
// out and not removed.
bool Meander(FILE* stream, const MSortedIntList* table, const MSliceParams& params, uint8_t type,
             bool keyIsX, bool backward, MString* error) {
  if (!CheckStream(stream, params, error)) return false;
  if (table == nullptr) return StreamFailure(error, "No crossing table to write");
  RecordValues values(params.resolution);
  if (!values.Reserve(4 * PairCount(table), error)) return false;
  const int64_t shortening = params.hatchShortening;
  // `shortening` is widened to 64 bits first, so the product is not formed from two narrow
  // integers.
  const int64_t threshold = shortening * params.shorteningFactor;
  bool ascending = true;
  auto visit = [&](const MSortedIntLine* line) {
    // Rounds down to whole pairs: 5 crossings give n = 4, and the fifth is never copied.
    const uint32_t n = line->crossings.count / 2 * 2;
    std::unique_ptr<int32_t[]> c(new (std::nothrow) int32_t[n > 0 ? n : 1]);
    if (c == nullptr) return StreamFailure(error, "Out of memory for a hatch line");
    uint32_t got = 0;
    // The copy allows a descending line to fetch its pairs by index from the back. `got` and not
    // `n` bounds the later loop, in case the list is shorter than its count.
    for (const MIntNode* node = line->crossings.head; node != nullptr && got < n; node = node->next)
      c[got++] = node->value;
    const int64_t key = line->key;
    for (uint32_t k = 0; k < got / 2; ++k) {
      // Take key 100, crossings 10, 50, 70, 90, shortening 2 and factor 10, so a threshold of 20.
      // Ascending gives (100, 12, 100, 50) and (100, 70, 100, 90); descending gives (100, 90, 100,
      // 70) and (100, 48, 100, 10). The pair of length 20 is not shortened, as it must exceed the
      // threshold.
      const uint32_t pair = ascending ? k : got / 2 - 1 - k;
      int64_t c1 = c[2 * pair], c2 = c[2 * pair + 1];
      const bool shorten = (c2 > c1 ? c2 - c1 : c1 - c2) > threshold;
      bool fits;
      if (ascending) {
        // Only the end written first is moved, which is c1 here and c2 on a descending line.
        if (shorten) c1 += shortening;
        fits = keyIsX ? values.Add(key, c1, key, c2) : values.Add(c1, key, c2, key);
      } else {
        if (shorten) c2 -= shortening;
        fits = keyIsX ? values.Add(key, c2, key, c1) : values.Add(c2, key, c1, key);
      }
      if (!fits) return values.OutOfRange(error);
    }
    return true;
  };
  if (backward) {
    for (const MSortedIntLine* line = table->high; line != nullptr && line->prev != nullptr;
         line = line->prev) {
      // The closing sentinel is passed over but still switches the direction, which is why the
      // last real line runs descending. The loop ends at the opening sentinel, the line without a
      // predecessor.
      if (!line->IsSentinel() && !visit(line)) return false;
      ascending = !ascending;
    }
  } else {
    for (const MSortedIntLine* line = table->first; line != nullptr && !line->IsSentinel();
         line = line->next) {
      if (!visit(line)) return false;
      ascending = !ascending;
    }
  }
  return values.Write(stream, type, error);
}

// One pass of the table writers; `take(a, b, c, d)` gets each segment in internal units
// → false to stop.
template <class Take>
bool Pass(MSortedIntList* table, MSortedIntLine* line, bool backward, char axis,
          const MSliceParams& params, int32_t& count, Take&& take) {
  const int64_t shortening = params.hatchShortening;
  const int64_t threshold = shortening * params.shorteningFactor;
  // With no limit at the start, the first line visited either gives a pair or is unlinked. Each
  // pass therefore makes the table smaller, which TableLines relies on to end its loop.
  int32_t limit = INT32_MAX;
  bool ascending = true;
  while (line != nullptr && (backward ? line->prev : line->next) != nullptr) {
    // Taken before the line can be removed.
    MSortedIntLine* following = backward ? line->prev : line->next;
    int32_t first = 0, second = 0;
    // A result of 2 falls through both branches: the line keeps its pair for a later pass, and
    // neither limit nor direction changes.
    const int taken = TakePairUpTo(line, limit, first, second);
    if (taken == 0) {
      // Reached for a line with a single crossing too, which TakePairUpTo has just cleared.
      MSortedIntList::Unlink(table, line);
    } else if (taken == 1) {
      int64_t c1 = first, c2 = second;
      // The y case keeps the sign, so a pair with c2 below c1 counts as short there, while the x
      // case measures its absolute length.
      const int64_t length = axis == 'x' ? (c2 > c1 ? c2 - c1 : c1 - c2) : c2 - c1;
      if (length > threshold) {
        if (ascending) {
          c1 += shortening;
        } else {
          c2 -= shortening;
        }
      }
      const int64_t key = line->key;
      bool kept;
      if (axis == 'x') {
        kept = ascending ? take(key, c1, key, c2) : take(key, c2, key, c1);
      } else {
        kept = ascending ? take(c1, key, c2, key) : take(c2, key, c1, key);
      }
      // The pair has already left its line at this point, so a refusal by `take` ends the pass
      // with the table partly consumed.
      if (!kept) return false;
      count += 4;
      // Replaces the key that TakePairUpTo stored in `limit`. With no shortening and first pairs
      // (0, 50), (60, 90), (40, 80) on three lines, the first sets the limit to 50, the second is
      // left because 60 > 50, and the third is taken, descending, and sets it to 80. The clamp
      // keeps a shortened c2 inside int32 range.
      limit = int32_t(c2 < INT32_MIN ? INT32_MIN : c2 > INT32_MAX ? INT32_MAX : c2);
      ascending = !ascending;
    }
    line = following;
  }
  return true;
}

bool TableLines(FILE* stream, MSortedIntList* table, const MSliceParams& params, uint8_t type,
                char axis, bool backward, MString* error) {
  // Tested before the stream and the table, so a spacing of 0 succeeds with both untouched; the
  // table is then not consumed.
  if ((axis == 'x' && params.hatchSpacingX == 0) || (axis == 'y' && params.hatchSpacingY == 0))
    return true;
  if (!CheckStream(stream, params, error)) return false;
  if (table == nullptr) return StreamFailure(error, "No crossing table to write");
  RecordValues values(params.resolution);
  // Must come before the first pass, which removes the pairs that PairCount counts.
  if (!values.Reserve(4 * PairCount(table), error)) return false;
  int32_t count = 0;
  auto take = [&](int64_t a, int64_t b, int64_t c, int64_t d) { return values.Add(a, b, c, d); };
  while (table->low != nullptr) {
    // Fetched anew for every pass, since the last one may have unlinked the line it began with.
    MSortedIntLine* line = backward ? table->high->prev : table->low->next;
    if (line == nullptr || line->IsSentinel()) break;
    if (!Pass(table, line, backward, axis, params, count, take)) return values.OutOfRange(error);
  }
  // Clears what is left of the table before the write, so it is empty even if the write then
  // fails.
  MSortedIntList::Free(table);
  return values.Write(stream, type, error);
}

// Writes bare values with no record type or count in front; `count` tells the caller how many were
// added. Segments go out one by one, so those before a failure stay in the stream.
bool TablePass(MSortedIntList* table, MSortedIntLine* line, FILE* stream, int32_t& count, char axis,
               const MSliceParams& params, bool backward, MString* error) {
  if (!CheckStream(stream, params, error)) return false;
  if (table == nullptr || line == nullptr)
    return StreamFailure(error, "No crossing table to write");
  const uint16_t r = params.resolution;
  return Pass(
      table, line, backward, axis, params, count, [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        if (WriteSliSegment(InternalToFileUnits(a, r), InternalToFileUnits(b, r),
                            InternalToFileUnits(c, r), InternalToFileUnits(d, r), stream))
          return true;
        return StreamFailure(error, "A hatch line does not fit 16 bits or cannot be written");
      });
}

}  // namespace

bool ReadSliHeader(MSliceParams& params, FILE* stream, MString* error) {
  // The search leaves the stream right behind the marker, so the position read next is the
  // header's length. The later seek to 0 requires the header to stand at the very start of the
  // stream.
  if (!FindSliHeaderEnd(stream)) return StreamFailure(error, "The SLI header has no marker");
  const long length = std::ftell(stream);
  std::unique_ptr<char[]> header(new (std::nothrow) char[size_t(length > 0 ? length : 1)]);
  if (length <= 0 || header == nullptr)
    return StreamFailure(error, "The SLI header cannot be read");
  if (std::fseek(stream, 0, SEEK_SET) != 0 ||
      std::fread(header.get(), 1, size_t(length), stream) != size_t(length))
    return StreamFailure(error, "The SLI header cannot be read");
  const char* text = header.get();
  // Stays 200 when the header names no resolution.
  int64_t value = 200;
  ReadSliKeywordValue(
      text, length, FindHeaderKeyword(text, length, "-RES", KeywordCase::kCapitalsOrSmall), value);
  if (!IsFileResolution(value))
    return StreamFailure(error, "The SLI header's resolution %lld is not 1 to 65535",
                         (long long)value);
  // Needed before the lengths, which are counts of its units: at resolution 200 a value of 20
  // stands for 1000 internal units, since 200 × 1000 / 10000 = 20.
  const uint16_t resolution = uint16_t(value);
  // Holds each length until the whole header is accepted. It starts from the value in `params`, so
  // a missing keyword writes the old value back.
  struct Optional {
    const char* keyword;
    int32_t* target;
    int32_t value;
  } lengths[3] = {{"-HX", &params.hatchSpacingX, params.hatchSpacingX},
                  {"-HY", &params.hatchSpacingY, params.hatchSpacingY},
                  {"-ZS", &params.layerThickness, params.layerThickness}};
  for (Optional& item : lengths) {
    if (!ReadSliKeywordValue(
            text, length,
            FindHeaderKeyword(text, length, item.keyword, KeywordCase::kCapitalsOrSmall), value))
      continue;
    if (!SliLengthFromFile(value, resolution, item.value))
      return StreamFailure(error, "The SLI header's \"%s\" gives no length", item.keyword);
  }
  // Done before `params` is assigned, so a failed seek leaves the record unchanged as well.
  if (std::fseek(stream, length, SEEK_SET) != 0)
    return StreamFailure(error, "Cannot seek to the layers of the SLI file");
  params.resolution = resolution;
  for (const Optional& item : lengths) *item.target = item.value;
  return true;
}

bool ScanSliFile(MIntList* offsets, FILE* stream, int32_t minStep, MString* error) {
  if (offsets == nullptr || stream == nullptr) return StreamFailure(error, "Nothing to scan");
  // A scratch record: the scan needs only the resolution and must not alter the caller's
  // parameters.
  MSliceParams local(MSliceParams::kPartKind);
  if (!ReadSliHeader(local, stream, error)) return false;
  const uint16_t r = local.resolution;
  MBinaryFile file;
  file.Attach(stream);
  LayerFileReader in(file);
  if (!in.IsReady()) return StreamFailure(error, "The SLI stream cannot be read");
  ProgressBeginStep(0.0, double(in.Length()), "Scanning SLI file");
  int64_t last = 0;
  bool ok = true;
  while (ok && in.BytesLeft() > 0) {
    const int64_t at = in.Position();
    uint8_t type = 0;
    uint16_t value = 0;
    // The result can be ignored, because the loop has seen at least one byte left and a record
    // that ends after it fails in ReadU16.
    in.ReadU8(type);
    if (!in.ReadU16(value)) {
      ok = StreamFailure(error, "The record at byte %lld is cut short", (long long)at);
    } else if (type == kSliLayerStart) {
      ProgressSetPosition(double(at));
      const int64_t z = FileUnitsToInternal(value, r);
      // `last` moves only when a layer is listed, so thin layers add up. With minStep 100, heights
      // 50, 100, 150 and 210 list 100 and 210.
      if (z - last >= minStep) {
        if (MIntList::PushFront(offsets, int32_t(at)) == nullptr)
          ok = StreamFailure(error, "Out of memory for the layer offsets");
        last = z;
      }
    } else if (!in.Skip(2 * int64_t(value))) {
      ok = StreamFailure(error, "The record at byte %lld is cut short", (long long)at);
    }
  }
  // Failures set `ok` and do not return from inside the loop, so the progress step is closed on
  // every way out of it.
  ProgressEndStep();
  return ok;
}

bool WriteSliTableLayer(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                        const MSortedIntList* yTable, const MSliceParams& params, MString* error) {
  if (!CheckStream(stream, params, error)) return false;
  const uint16_t r = params.resolution;
  // Only the low byte decides: a path gap of 256 has low byte 0 and writes no contours.
  const bool contours = (params.pathGap & 0xFF) != 0;
  if (!FitsU16(InternalToFileUnits(layer.z, r)))
    return StreamFailure(error, "The layer at z = %.4f mm lies outside 0 to 65535 units of 1/%u mm",
                         ToMillimetres(float(layer.z)), r);
  // Checked here although WriteSliContours checks again, because by then the start record has been
  // written. Hatch lines are checked later still, when Meander gathers them.
  for (const MPolyline* p = layer.polylines.head; contours && p != nullptr; p = p->next)
    if (!SliValuesFit(p->points, 2 * p->count, r))
      return StreamFailure(error,
                           "The layer at z = %.4f mm has a contour point outside 0 to "
                           "65535 units of 1/%u mm",
                           ToMillimetres(float(layer.z)), r);
  {
    // The block ends this writer before the next function opens its own on the same stream, which
    // keeps the start record ahead of the contours.
    LayerStreamWriter writer(stream);
    SliRecordWriter(writer.Out(), r).LayerStart(layer.z);
    if (!writer.Finish()) return StreamFailure(error, "The SLI stream cannot be written");
  }
  if (contours && !WriteSliContours(stream, layer.polylines, params, error)) return false;
  return WriteMeanders(params, g_tableCounter, [&](bool isX, bool backward) {
    return Meander(stream, isX ? xTable : yTable, params, kSliContourType, isX, backward, error);
  });
}

bool WriteSliMeanderLinesXForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                  uint8_t type, MString* error) {
  return Meander(stream, table, params, type, true, false, error);
}
bool WriteSliMeanderLinesXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                   uint8_t type, MString* error) {
  return Meander(stream, table, params, type, true, true, error);
}
bool WriteSliMeanderLinesYForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                  uint8_t type, MString* error) {
  return Meander(stream, table, params, type, false, false, error);
}
bool WriteSliMeanderLinesYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                   uint8_t type, MString* error) {
  return Meander(stream, table, params, type, false, true, error);
}

bool WriteSliLinesXByPasses(FILE* stream, MSortedIntList* xTable, MSliceParams params, uint8_t type,
                            MString* error) {
  if (!CheckStream(stream, params, error)) return false;
  if (xTable == nullptr) return StreamFailure(error, "No crossing table to write");
  RecordValues values(params.resolution);
  if (!values.Reserve(4 * PairCount(xTable), error)) return false;
  for (bool took = true; took;) {
    took = false;
    for (MSortedIntLine* line = xTable->first; line != nullptr && !line->IsSentinel();
         line = line->next) {
      MIntNode* head = line->crossings.head;
      // Such a line is passed over but stays in the table, together with a crossing that has no
      // partner.
      if (head == nullptr || head->next == nullptr) continue;
      if (!values.Add(line->key, head->value, line->key, head->next->value))
        return values.OutOfRange(error);
      // Removed only after Add has accepted it, so a refused pair is still in its line, though the
      // earlier ones are gone. Each removal shortens a list, so the outer loop ends.
      RemoveCrossingPair(line, head);
      took = true;
    }
  }
  return values.Write(stream, type, error);
}

bool WriteSliTableLines(FILE* stream, MSortedIntList* table, MSliceParams params, uint8_t type,
                        char axis, MString* error) {
  return TableLines(stream, table, params, type, axis, false, error);
}

bool WriteSliTableLinesBackward(FILE* stream, MSortedIntList* table, MSliceParams params,
                                uint8_t type, char axis, MString* error) {
  return TableLines(stream, table, params, type, axis, true, error);
}

// Makes a single pass; pairs above the limit and second pairs stay in the table for further calls.
// `line` must belong to `table`, as emptied lines are unlinked from it.
bool WriteSliTablePass(MSortedIntList* table, MSortedIntLine* line, FILE* stream, int32_t& count,
                       char axis, const MSliceParams& params, MString* error) {
  return TablePass(table, line, stream, count, axis, params, false, error);
}

bool WriteSliTablePassBackward(MSortedIntList* table, MSortedIntLine* line, FILE* stream,
                               int32_t& count, char axis, const MSliceParams& params,
                               MString* error) {
  return TablePass(table, line, stream, count, axis, params, true, error);
}

int TakePairUpTo(MSortedIntLine* line, int32_t& limit, int32_t& c1, int32_t& c2) {
  MIntNode* head = line->crossings.head;
  if (head == nullptr || line->crossings.count == 0) return 0;
  if (head->next == nullptr) {
    MIntList::Clear(&line->crossings);
    return 0;
  }
  // A crossing equal to the limit is still taken: with limit 50, a first crossing at 50 passes and
  // one at 51 gives 2, leaving the line and all outputs unchanged.
  if (head->value > limit) return 2;
  // Both values are copied before RemoveCrossingPair takes their nodes out of the list.
  c1 = head->value;
  c2 = head->next->value;
  limit = line->key;
  RemoveCrossingPair(line, head);
  return 1;
}

bool WriteSliSegment(int64_t a, int64_t b, int64_t c, int64_t d, FILE* stream) {
  // All four are tested before the writer is opened, so a segment is never written in part for
  // lack of range.
  if (stream == nullptr || !FitsU16(a) || !FitsU16(b) || !FitsU16(c) || !FitsU16(d)) return false;
  LayerStreamWriter writer(stream);
  writer.Out().U16(uint16_t(a));
  writer.Out().U16(uint16_t(b));
  writer.Out().U16(uint16_t(c));
  writer.Out().U16(uint16_t(d));
  return writer.Finish();
}

int TakeFirstPair(MSortedIntList* table, MSortedIntLine* line, int32_t& c1, int32_t& c2,
                  int32_t& key) {
  MIntNode* head = line->crossings.head;
  if (head == nullptr || head->next == nullptr) {
    // The line leaves the table here, so a caller that walks on must have fetched its neighbour
    // beforehand. c1, c2 and `key` keep their old values.
    MSortedIntList::Unlink(table, line);
    return 0;
  }
  c1 = head->value;
  c2 = head->next->value;
  key = line->key;
  RemoveCrossingPair(line, head);
  return 1;
}

void TakeFirstPairFlag(MSortedIntList* table, MSortedIntLine* line, int32_t& c1, int32_t& c2,
                       int32_t& key, uint16_t& result) {
  result = uint16_t(TakeFirstPair(table, line, c1, c2, key));
}

bool WriteSliHatchLinesXTyped(MSortedIntList* xTable, FILE* stream, MSliceParams params,
                              uint16_t selector, MString* error) {
  // Consumes the table and may split it over several records, unlike the one-record writers above.
  return WriteSliHatchLinesX(xTable, stream, params, true, selector == 1 ? 9 : 3, error);
}

uint16_t GetSliTableLayerCounter() { return g_tableCounter; }

void ResetSliTableLayerCounter() { g_tableCounter = 0; }
