/*
 * Reads and writes SLC headers, layer records and end records on an open C stream. The writers
 * send values through a LayerStreamWriter, and its Finish decides their result. A record states
 * its number of boundaries before the boundaries themselves, so both layer writers count in a
 * first pass and write in a second. The readers share one chain of helpers that consumes the
 * header text, the reserved block and the sampling count in that order. The only state kept
 * between calls is the support counter.
 */
#include "slices/formats/SlcStream.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/MBinaryFile.h"
#include "foundation/MString.h"
#include "foundation/NumericHelpers.h"
#include "slices/hatching/HatchLineWalk.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/formats/LayerFileText.h"
#include "slices/LayerSegments.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/NodeChain.h"

namespace {

// Outlives each call because the table order of a support layer depends on it, so a job that needs
// a repeatable order starts with ResetSlcSupportCounter.
uint16_t g_supportCounter = 0;

constexpr int32_t kMaxHeaderText = 2048;

ContourWriteOrder::Side OlderSide(const MPolyline& p) {
  if (p.outer == kPolylineOuter) return ContourWriteOrder::Side::kOuter;
  if (p.outer == kPolylineInner) return ContourWriteOrder::Side::kInner;
  return ContourWriteOrder::Side::kAsStored;
}

// Reads the header text up to and including its SUB byte from the stream's position.
bool SkipHeaderText(FILE* stream) {
  // The limit counts text bytes only: with <= the loop may read 2049 bytes, so a SUB right after
  // 2048 bytes of text is still accepted.
  for (int32_t read = 0; read <= kMaxHeaderText; ++read) {
    const int c = std::getc(stream);
    if (c == EOF) return false;
    if (c == 0x1A) return true;
  }
  return false;
}

// Reads the bytes instead of seeking over them, since a seek past the end of a file can succeed
// and would hide a header cut short. Zero bytes is a success.
bool SkipBytes(FILE* stream, int32_t n) {
  char block[kSlcReservedBytes];
  while (n > 0) {
    const int32_t piece = n < int32_t(sizeof block) ? n : int32_t(sizeof block);
    if (std::fread(block, 1, size_t(piece), stream) != size_t(piece)) return false;
    n -= piece;
  }
  return true;
}

// The header text, the reserved block and the sampling table's count byte → the count, -1 on
// failure.
int32_t SkipToSamplingCount(FILE* stream) {
  // The order matters, as each helper starts where the one before it left the stream.
  if (stream == nullptr || !SkipHeaderText(stream) || !SkipBytes(stream, kSlcReservedBytes))
    return -1;
  // getc gives 0 to 255 for a byte, so -1 can't be mistaken for a count.
  const int c = std::getc(stream);
  return c == EOF ? -1 : c;
}

// Writes the pairs of one table as boundaries of two vertices → false when memory ran out.
bool PutSupportLines(SlcBoundaryWriter& writer, const MSortedIntList* table, bool keyIsX,
                     bool backward, const MSliceParams& params, int32_t reflection) {
  if (table == nullptr) return true;
  const int64_t shortening = params.hatchShortening;
  const int64_t threshold = shortening * params.shorteningFactor;
  const bool mirror = params.flipY != 0;
  bool reverse = false;
  for (const MSortedIntLine* line = backward ? table->LastLine() : table->first;
       line != nullptr && !line->IsSentinel(); line = backward ? line->prev : line->next) {
    // An odd last crossing has no partner and is dropped: 5 crossings give 2 pairs.
    const uint32_t pairs = line->crossings.count / 2;
    // Leaving before `reverse` is toggled keeps empty rows from disturbing the alternation of the
    // rows that give segments.
    if (pairs == 0) continue;
    // Copied to an array so that a reversed row can index its pairs from the end.
    std::unique_ptr<int32_t[]> c(new (std::nothrow) int32_t[2 * size_t(pairs)]);
    if (c == nullptr) return false;
    uint32_t got = 0;
    for (const MIntNode* n = line->crossings.head; n != nullptr && got < 2 * pairs; n = n->next)
      c[got++] = n->value;
    for (uint32_t k = 0; k < got / 2; ++k) {
      // A reversed row takes its pairs from the last, each from its second end.
      const uint32_t pair = reverse ? got / 2 - 1 - k : k;
      // Crossings 10, 20, 30, 40 give 10 to 20 and 30 to 40 in a forward row, and 40 to 30 and 20
      // to 10 in a reversed one.
      int64_t from = c[2 * pair + (reverse ? 1 : 0)];
      const int64_t to = c[2 * pair + (reverse ? 0 : 1)];
      // With a shortening of 5 and a factor of 3 the threshold is 15: a pair from 10 to 30 starts
      // at 15 instead, its reverse from 30 to 10 starts at 25, and a pair exactly 15 long stays
      // whole.
      if ((to > from ? to - from : from - to) > threshold)
        from += to > from ? shortening : -shortening;
      int64_t v[4] = {line->key, from, line->key, to};
      if (!keyIsX) v[0] = from, v[1] = line->key, v[2] = to, v[3] = line->key;
      // Done after the coordinates are laid out, when v[1] and v[3] hold y for either table.
      if (mirror) {
        v[1] = int64_t(reflection) - v[1];
        v[3] = int64_t(reflection) - v[3];
      }
      // The shortening and the reflection can carry a value past 32 bits, so the sums are made in
      // 64 bits and clamped here rather than wrapped.
      int32_t segment[4];
      for (int i = 0; i < 4; ++i)
        segment[i] = int32_t(v[i] < INT32_MIN ? INT32_MIN : v[i] > INT32_MAX ? INT32_MAX : v[i]);
      writer.Segment(segment);
    }
    reverse = !reverse;
  }
  return true;
}

// Sums in 64 bits so that the caller can test the total against the 32-bit count field. The
// direction in which the rows are later walked doesn't change the sum.
int64_t PairsOf(const MSortedIntList* table) {
  int64_t pairs = 0;
  if (table == nullptr) return 0;
  for (const MSortedIntLine* line = table->first; line != nullptr && !line->IsSentinel();
       line = line->next)
    pairs += line->crossings.count / 2;
  return pairs;
}

}  // namespace

bool WriteSlcHeader(FILE* stream, float maxX, float minX, float maxY, float minY, float maxZ,
                    float minZ, float firstLayerHeight, float layerThickness, float scale,
                    MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  std::string header = "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE QUORVANDEEL LYR 3.xx -EXTENTS ";
  // The file wants each minimum before its maximum, the reverse of the parameter order.
  const float extents[6] = {minX, maxX, minY, maxY, minZ, maxZ};
  for (int i = 0; i < 6; ++i) {
    std::string number;
    // The quotient is rounded to float before it is printed. 100000 at a scale of 10000 becomes
    // 00000010.000000.
    AppendZeroPadded(number, double(float(double(extents[i]) / double(scale))), 15, 6);
    // Six decimals and the point leave eight places, one of them taken by a minus sign. The test
    // runs before the writer exists, so a refused extent leaves the stream untouched.
    if (number.size() != 15)
      return StreamFailure(error, "The SLC extent %s does not fit the header's 15 characters",
                           number.c_str());
    header += number;
    header += i % 2 == 0 ? ',' : ' ';
  }
  LayerStreamWriter writer(stream);
  writer.Out().Text(header.c_str());
  WriteSlcReservedBlock(writer.Out());
  // A table of one entry, of which only the first two of its four floats carry values.
  writer.Out().U8(1);
  writer.Out().F32(float(double(firstLayerHeight) / double(scale)));
  writer.Out().F32(float(double(layerThickness) / double(scale)));
  writer.Out().F32(0.0f);
  writer.Out().F32(0.0f);
  return writer.Finish() ? true : StreamFailure(error, "The SLC header cannot be written");
}

// Stores height and thickness as given, without the division by a scale that WriteSlcHeader does.
// The two unnamed arguments are ignored and zeros take their places.
bool WriteSlcSamplingTable(float height, float thickness, float, float, FILE* stream) {
  LayerStreamWriter writer(stream);
  writer.Out().U8(1);
  writer.Out().F32(height);
  writer.Out().F32(thickness);
  writer.Out().F32(0.0f);
  writer.Out().F32(0.0f);
  return writer.Finish();
}

bool WriteSlcLayer(FILE* stream, MSliceLayer& layer, MSliceParams /*params*/) {
  // The conversion has to come before the count, or the boundaries made from hatches would be
  // missing from it.
  if (stream == nullptr || !HatchesToPolylines(layer)) return false;
  int32_t boundaries = 0;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    boundaries += SlcBoundaryWriter::Count(*p);
  LayerStreamWriter writer(stream);
  SlcBoundaryWriter boundary(writer.Out(), SlcTimesTenThousandth, 1.0f);
  writer.Out().F32(SlcTimesTenThousandth(layer.z, 1.0f));
  writer.Out().I32(boundaries);
  // Uses the same Count as the first pass, so a polyline that added nothing to the number gets no
  // boundary either.
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    if (SlcBoundaryWriter::Count(*p) > 0)
      boundary.Polyline(*p, p->kind == kPolylineClosed, OlderSide(*p));
  return writer.Finish();
}

// Divides in double and rounds once to float: a height of 25000 at a scale of 10000 is written as
// 2.5. The count that follows takes the place of a layer's boundary count and marks the end.
bool WriteSlcEnd(const MSliceLayer& layer, FILE* stream, float scale) {
  LayerStreamWriter writer(stream);
  writer.Out().F32(float(double(layer.z) / double(scale)));
  writer.Out().I32(kSlcEndCount);
  return writer.Finish();
}

// Differs from WriteSlcEnd in its fixed factor, which doesn't depend on a scale passed in.
bool WriteSlcEndRecord(const MSliceLayer& layer, FILE* stream, MSliceParams /*params*/) {
  LayerStreamWriter writer(stream);
  writer.Out().F32(SlcTimesTenThousandth(layer.z, 1.0f));
  writer.Out().I32(kSlcEndCount);
  return writer.Finish();
}

bool SkipSlcHeader(FILE* stream) {
  const int32_t count = SkipToSamplingCount(stream);
  // The count comes from one byte, so the product stays small, and a count of 0 skips nothing and
  // succeeds.
  return count >= 0 && SkipBytes(stream, count * kSlcSamplingEntryBytes);
}

bool ReadSlcHeaderParams(MSliceParams& params, FILE* stream) {
  if (!SkipSlcHeader(stream)) return false;
  params.resolution = 1;
  return true;
}

bool ReadSlcSamplingTable(int32_t (&heights)[kSlcMaxSamplingEntries],
                          int32_t (&thicknesses)[kSlcMaxSamplingEntries], int32_t& count,
                          FILE* stream) {
  // Rewinds first, so the result doesn't depend on where the caller left the stream.
  if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return false;
  const int32_t n = SkipToSamplingCount(stream);
  if (n < 0) return false;
  MBinaryFile file;
  file.Attach(stream);
  for (int32_t i = 0; i < n; ++i) {
    float v[4];
    if (file.Read32(v, 4) != 4) return false;
    const double h = double(v[0] * 10000.0f), t = double(v[1] * 10000.0f);
    // Tested before rounding, because the result must fit int32. The comparisons are negated as a
    // whole so that a NaN, for which each of them is false, is refused too.
    if (!(h > -2147483648.5 && h < 2147483647.5 && t > -2147483648.5 && t < 2147483647.5))
      return false;
    heights[i] = RoundToInt(v[0] * 10000.0f);
    thicknesses[i] = RoundToInt(v[1] * 10000.0f);
  }
  // Set only after the last entry was read: on failure `count` keeps its old value, though the
  // arrays may already hold earlier entries.
  count = n;
  return true;
}

int ReadSlcType(FILE* stream) {
  if (stream == nullptr) return 0;
  if (!SkipSlcHeader(stream)) return 0;
  // Skipping the header first yields its length. The text is then read again from byte 0 up to
  // this position.
  const long end = std::ftell(stream);
  std::unique_ptr<char[]> header(new (std::nothrow) char[size_t(end > 0 ? end : 1)]);
  if (end <= 0 || header == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return 0;
  const size_t got = std::fread(header.get(), 1, size_t(end), stream);
  // Puts the stream back after the header even when the read came up short.
  std::fseek(stream, end, SEEK_SET);
  const MString word = SlcHeaderType(header.get(), int64_t(got));
  // Compares only the first n letters, so "PARTS" counts as PART, while mixed case such as "Part"
  // matches neither spelling.
  auto starts = [&](const char* capitals, const char* small, size_t n) {
    return std::strncmp(word.c_str(), capitals, n) == 0 ||
           std::strncmp(word.c_str(), small, n) == 0;
  };
  if (starts("PART", "part", 4)) return 1;
  if (starts("WEB", "web", 3)) return 2;
  if (starts("SUPPORT", "support", 7)) return 3;
  return 0;
}

bool ReadSlcLayer(MSliceLayer& layer, FILE* stream, MSliceParams /*params*/, MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to read from");
  MBinaryFile file;
  file.Attach(stream);
  SlcRecord record;
  MString reason;
  {
    LayerFileReader in(file);
    if (!in.IsReady()) return StreamFailure(error, "The SLC stream cannot be read");
    if (!ReadSlcRecord(in, 1.0f, SlcReading::kMillimetres, record, reason))
      return StreamFailure(error, "%s", reason.c_str());
  }
  // Refused before the layer is touched, so its old contents survive an end record or a failed
  // read.
  if (record.end)
    return StreamFailure(error, "The SLC record at byte %lld is the end record",
                         (long long)record.position);
  // From here on a failure for lack of memory leaves the layer without polylines, but with its
  // former height and hatches.
  layer.polylines.Init();
  layer.box.Reset();
  MPolylineList closed;
  MHatch* head = nullptr;
  // Points at the link to fill next, at first `head` itself, so hatches are appended in file order
  // without a special case for the first.
  MHatch** tail = &head;
  int32_t hatches = 0;
  const int32_t* xy = record.points.get();
  bool ok = true;
  // The step moves `xy` past the current boundary before `b` advances, so a `continue` also skips
  // its vertices.
  for (int32_t b = 0; ok && b < record.boundaries; xy += 2 * record.vertexCounts.get()[b++]) {
    const int32_t v = record.vertexCounts.get()[b];
    if (v < 2) continue;
    // With 4 vertices the last one lies at indexes 6 and 7. Two equal vertices already count as
    // closed.
    if (xy[0] == xy[2 * v - 2] && xy[1] == xy[2 * v - 1]) {
      MPolyline* polyline = new (std::nothrow) MPolyline;
      ok = polyline != nullptr && polyline->SetPoints(xy, v);
      if (!ok) {
        delete polyline;
        break;
      }
      polyline->kind = kPolylineClosed;
      polyline->typeCode = kTypeCodeClosedRun;
      closed.AddHead(polyline);
      continue;
    }
    MHatch* hatch = new (std::nothrow) MHatch;
    int32_t* values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(v - 1)));
    // Both allocations are judged together, since neither owns the other yet and each must be
    // released separately.
    ok = hatch != nullptr && values != nullptr;
    if (!ok) {
      std::free(values);
      delete hatch;
      break;
    }
    // Copies two neighbouring vertices at a time: A, B, C become the segments A-B and B-C, 8
    // values in all.
    for (int32_t i = 0; i + 1 < v; ++i)
      std::memcpy(values + 4 * i, xy + 2 * i, 4 * sizeof(int32_t));
    hatch->values = values;
    hatch->count = 4 * (v - 1);
    hatch->kind = kSlcOpenBoundaryKind;
    *tail = hatch;
    tail = &hatch->next;
    ++hatches;
  }
  if (!ok) {
    // No list owns the chain yet, so it has to be freed by hand.
    DeleteChain(head);
    return StreamFailure(error, "Out of memory for an SLC layer");
  }
  MHatchList read;
  read.head = head;
  read.count = hatches;
  layer.hatches.TakeAll(read);
  layer.polylines = std::move(closed);
  layer.z = record.z;
  // Comes last because the box has to cover the new polylines and the hatches together.
  layer.UpdateBox();
  return true;
}

bool WriteSupportLayerSlc(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                          const MSortedIntList* yTable, MSliceParams params, int32_t reflection,
                          MString* error) {
  if (stream == nullptr) return StreamFailure(error, "No stream to write to");
  // Both totals are needed before the first byte, and a layer with too many pairs is refused with
  // nothing written.
  const int64_t boundaries = PairsOf(xTable) + PairsOf(yTable);
  if (boundaries > INT32_MAX) return StreamFailure(error, "Too many support lines for one layer");
  LayerStreamWriter writer(stream);
  SlcBoundaryWriter boundary(writer.Out(), SlcTimesTenThousandth, 1.0f);
  writer.Out().F32(SlcTimesTenThousandth(layer.z, 1.0f));
  writer.Out().I32(int32_t(boundaries));
  // WriteMeanders picks the table and the direction for each call. The flag that selects the x
  // table also tells PutSupportLines that its row keys are x values.
  const bool put = WriteMeanders(params, g_supportCounter, [&](bool isX, bool backward) {
    return PutSupportLines(boundary, isX ? xTable : yTable, isX, backward, params, reflection);
  });
  if (!put) return StreamFailure(error, "Out of memory for the support lines");
  return writer.Finish() ? true : StreamFailure(error, "The SLC stream cannot be written");
}

uint16_t GetSlcSupportCounter() { return g_supportCounter; }

void ResetSlcSupportCounter() { g_supportCounter = 0; }
