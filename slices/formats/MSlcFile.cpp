/*
 * Reads and writes SLC layer files, whose header holds the extents and sampling table of the whole
 * file and so has to wait for the last layer. WriteLayer therefore appends bare records and
 * gathers heights and extents; Finish reverses records and heights together, WriteEnd derives the
 * end height from them, and Close puts the header in front. That order matters, since WriteEnd and
 * the sampling table read the heights in file order. Reading starts with ReadHeader, which sets
 * the scale that ReadLayer and Scan use to turn the file's values into internal units.
 */
#include "slices/formats/MSlcFile.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/formats/LayerFileText.h"
#include "slices/LayerSegments.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/formats/SlcFormat.h"
#include "slices/SliceUnits.h"

MSlcFile::MSlcFile() : MSliceFile("SLC") {}

MSlcFile::~MSlcFile() = default;

bool MSlcFile::OpenWrite(const MFileName& name) {
  heights_.Free();
  // The limits start inverted, so the first layer with points replaces all six. They and the
  // heights are reset for each file, as both end up in its header.
  extents_[0] = extents_[1] = extents_[2] = INT32_MAX;
  extents_[3] = extents_[4] = extents_[5] = INT32_MIN;
  return MSliceFile::OpenWrite(name);
}

bool MSlcFile::WriteClosedFile() {
  SlcSamplingEntry entries[kSlcMaxSamplingEntries];
  const int32_t count = SlcSamplingEntries(heights_.GetData(), int32_t(heights_.GetCount()),
                                           params_.layerThickness, entries);
  if (count < 0)
    return Fail(
        "The layers of %s change their thickness too often: an SLC sampling table holds "
        "at most %d entries",
        file_.GetName(), kSlcMaxSamplingEntries);
  const double scale = double(scale_);
  std::string header = "-SLCVER 2.0 ";
  header += scale_ == 10000 ? "-UNIT MM " : "-UNIT INCH ";
  header += "-TYPE WEB -PACKAGE QUORVANDEEL PAVLET -EXTENTS ";
  // The array holds three minima and then three maxima, while the text wants a pair for each axis:
  // with a scale of 10000, x from 10000 to 250000 is written as 1 and 25.
  for (int axis = 0; axis < 3; ++axis) {
    AppendFixed(header, double(extents_[axis]) / scale, 6);
    header += ',';
    AppendFixed(header, double(extents_[axis + 3]) / scale, 6);
    header += ' ';
  }
  return ReplaceWorkFile(
      [&](MBinaryFile& target) {
        {
          LayerFileWriter out(target);
          out.Text(header.c_str());
          WriteSlcReservedBlock(out);
          WriteSlcSamplingEntries(out, entries, count, scale);
          // The header must have reached the target before CopyBytes writes to it directly, or the
          // records would not stand behind it.
          if (!out.Flush()) return Fail("The SLC header cannot be written");
        }
        // The copy takes the whole work file from byte 0, since that file holds records and no
        // header of its own.
        const int32_t length = file_.GetLength();
        if (length < 0 || !file_.Seek(0, 0) || target.CopyBytes(file_, length) != length)
          return Fail("The layers of %s cannot be copied behind the SLC header", file_.GetName());
        return true;
      },
      FinishPosition::kClosed);
}

bool MSlcFile::Close() {
  if (!file_.IsOpen()) return Fail("The SLC file is not open");
  bool ok = true;
  if (writing_ != 0 && file_.IsWritable()) ok = WriteClosedFile();
  // Runs on both outcomes, so the file is closed even when the finished file could not be written;
  // ok carries that failure along.
  return CloseFile(ok);
}

bool MSlcFile::WriteHeader() {
  return file_.IsWritable() ? true : Fail("The SLC file is not open for writing");
}

// Finish just reorders the records; the header is left to WriteClosedFile, so there is nothing to
// put in front here.
bool MSlcFile::WriteFinishedHeader(MBinaryFile&) { return true; }

bool MSlcFile::ReadHeader() {
  if (!file_.IsReadable()) return Fail("The SLC file is not open for reading");
  if (!file_.Seek(0, 0)) return Fail("Cannot seek to the start of the SLC file");
  if (!file_.FindText("\r\n\x1A ", -1, true))
    return Fail("The SLC file %s has no header terminator", file_.GetName());
  const int32_t end = file_.Tell();
  const int32_t length = file_.GetLength();
  // The count byte of the sampling table follows the reserved block, which the terminator's
  // search took the first space of.
  const int64_t table = int64_t(end) + kSlcReservedBytes - 1;
  // If the terminator's space is byte 100, end is 101 and the table starts at 100 +
  // kSlcReservedBytes. The count byte itself must exist there, hence >= and not >.
  if (table >= length)
    return Fail("The SLC file %s ends inside its reserved block", file_.GetName());
  std::unique_ptr<char[]> header(new (std::nothrow) char[size_t(end)]);
  if (header == nullptr) return Fail("Out of memory for the SLC header");
  if (!file_.Seek(0, 0) || file_.Read8(header.get(), end) != end || !file_.Seek(int32_t(table), 0))
    return Fail("The SLC header cannot be read");
  // An inch is 25.4 mm of 10000 units each, so 254000. Set as the last step, so a header that
  // cannot be read leaves the scale as it was.
  scale_ = SlcHeaderIsInInches(header.get(), end) ? 254000 : 10000;
  return true;
}

bool MSlcFile::WriteLayer(const MSliceLayer& layer, bool /*first*/, bool /*startRecord*/) {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The SLC file is not open for writing");
  const uint32_t n = heights_.GetCount();
  if (!MarkLayerStart()) return false;
  // Finish, WriteEnd and the sampling table rely on one height for each record, in the order of
  // the records.
  if (!heights_.Insert(layer.z, 0, n < 20 ? 20 : n)) return Fail("Out of memory for the heights");

  const float s = float(scale_);
  // The record states its number of boundaries ahead of them, so they are counted first, by the
  // rules that the writing loops follow. A node of 10 hatch values counts 10 / 4 = 2, and the loop
  // below writes two segments and leaves the last two values.
  int32_t boundaries = 0;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    boundaries += SlcBoundaryWriter::Count(*p);
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next)
    boundaries += h->count < 0 ? 0 : h->count / 4;

  MSliceBox extent;
  LayerFileWriter out(file_);
  SlcBoundaryWriter writer(out, SlcDividedByScale, s);
  // The record has its height field whatever the flag: no record stands without one.
  out.F32(SlcDividedByScale(layer.z, s));
  out.I32(boundaries);
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    if (SlcBoundaryWriter::Count(*p) == 0) continue;
    writer.Polyline(*p, p->kind != kPolylineOpen, ContourWriteOrder::ClassSide(*p));
    extent.ExtendPairs(p->points, p->count);
  }
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
    for (int32_t i = 0; i + 4 <= h->count; i += 4) {
      writer.Segment(h->values + i);
      extent.ExtendPairs(h->values + i, 2);
    }
  }
  if (!out.Flush())
    return Fail("The layer at z = %.4f mm cannot be written to %s", ToMillimetres(float(layer.z)),
                file_.GetName());
  // Merged after the flush, so a layer that could not be written does not widen the extents. A
  // layer without points leaves them alone, its height included.
  if (!extent.IsEmpty()) {
    extents_[0] = IntMin(extents_[0], extent.minX);
    extents_[1] = IntMin(extents_[1], extent.minY);
    extents_[2] = IntMin(extents_[2], layer.z);
    extents_[3] = IntMax(extents_[3], extent.maxX);
    extents_[4] = IntMax(extents_[4], extent.maxY);
    extents_[5] = IntMax(extents_[5], layer.z);
  }
  return true;
}

bool MSlcFile::ReadLayer(MSliceLayer& layer, bool /*loadHatches*/) {
  if (!file_.IsReadable()) return Fail("The SLC file is not open for reading");
  SlcRecord record;
  MString reason;
  {
    LayerFileReader in(file_);
    if (!in.IsReady()) return Fail("The SLC file %s cannot be read", file_.GetName());
    if (!ReadSlcRecord(in, float(scale_), SlcReading::kScale, record, reason))
      return Fail("%s", reason.c_str());
  }
  // The end record is well formed but carries no layer. Scan stops at it without indexing it, so
  // no offset in the list leads here.
  if (record.end)
    return Fail("The SLC record at byte %lld is the end record", (long long)record.position);
  // Sized by the rule of the copying loop below: n vertices give n - 1 segments of four values, so
  // a boundary of 5 vertices needs 16.
  int64_t segments = 0;
  for (int32_t b = 0; b < record.boundaries; ++b)
    segments += record.vertexCounts.get()[b] > 1 ? record.vertexCounts.get()[b] - 1 : 0;
  // The extra element keeps the size above zero: malloc may return null for zero bytes, and a
  // layer without segments would then be reported as lack of memory.
  std::unique_ptr<int32_t, decltype(&std::free)> values(
      static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(4 * segments + 1))), &std::free);
  if (values == nullptr) return Fail("Out of memory for an SLC layer");
  const int32_t* xy = record.points.get();
  int32_t* v = values.get();
  for (int32_t b = 0; b < record.boundaries; ++b) {
    const int32_t vertices = record.vertexCounts.get()[b];
    for (int32_t i = 0; i + 1 < vertices; ++i) {
      v[0] = xy[2 * i];
      v[1] = xy[2 * i + 1];
      v[2] = xy[2 * i + 2];
      v[3] = xy[2 * i + 3];
      v += 4;
    }
    // Steps over all vertices of the boundary, also when it gave no segment; otherwise the next
    // boundary would start at a wrong point.
    xy += 2 * vertices;
  }
  layer.z = record.z;
  if (!AddSegments(layer, values.get(), int32_t(4 * segments), 0))
    return Fail("Out of memory for an SLC layer");
  layer.UpdateBox();
  return true;
}

bool MSlcFile::WriteEnd() {
  if (!file_.IsWritable()) return Fail("The SLC file is not open for writing");
  const int32_t n = int32_t(heights_.GetCount());
  const int32_t* z = heights_.GetData();
  // Heights 10000 and 12000 give 14000, one more step of the same thickness. This needs ascending
  // heights, so layers written from the top down need Finish first: 12000, 10000 would give 8000.
  // The sum is formed in 64 bits because doubling a height can leave the int32 range.
  const int64_t end = n >= 2   ? 2 * int64_t(z[n - 1]) - z[n - 2]
                      : n == 1 ? int64_t(z[0]) + params_.layerThickness
                               : 0;
  if (!FitsInt32(end))
    return Fail("The end height of %s lies beyond the int32 range", file_.GetName());
  LayerFileWriter out(file_);
  out.F32(SlcDividedByScale(int32_t(end), float(scale_)));
  out.I32(kSlcEndCount);
  if (!out.Flush()) return Fail("The end record cannot be written to %s", file_.GetName());
  if (n > 0) extents_[5] = IntMax(extents_[5], int32_t(end));
  return true;
}

bool MSlcFile::ReadEnd() { return file_.IsOpen() ? true : Fail("The SLC file is not open"); }

bool MSlcFile::Finish() {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The SLC file is not open for writing");
  if (!FinishWorkFile(FinishPosition::kEnd)) return false;
  // Reversed after the records were, so that heights and file keep matching even when the finish
  // fails. For no height or a single one the loop does not run.
  int32_t* z = heights_.GetData();
  for (uint32_t i = 0, j = heights_.GetCount(); i + 1 < j; ++i, --j) {
    const int32_t t = z[i];
    z[i] = z[j - 1];
    z[j - 1] = t;
  }
  return true;
}

bool MSlcFile::Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) {
  if (!CheckScan(fileIndex)) return false;
  // Taken before ReadHeader moves the file.
  const int32_t start = file_.Tell();
  // The header is read before the progress step begins, so this exit has no step to end.
  if (!ReadHeader()) {
    WarningBox("%s", GetError());
    return false;
  }
  BeginScanStep(start);
  MSliceBox fileBox;
  MString reason;
  bool ok = true;
  {
    LayerFileReader in(file_);
    uint8_t entries = 0;
    // ReadHeader left the file at the count byte. The entries themselves are skipped, since each
    // record carries its own height.
    if (!in.IsReady() || !in.ReadU8(entries) ||
        !in.Skip(int64_t(entries) * kSlcSamplingEntryBytes)) {
      reason.Format("The sampling table of %s is cut short", file_.GetName());
      ok = false;
    }
    SlcRecord record;
    while (ok) {
      // Running out of bytes is a failure here: a complete file leaves the loop through the end
      // record below.
      if (in.BytesLeft() == 0) {
        reason.Format("The SLC file %s ends before its end record", file_.GetName());
        ok = false;
        break;
      }
      if (!ReadSlcRecord(in, float(scale_), SlcReading::kScale, record, reason)) {
        ok = false;
        break;
      }
      if (record.end) break;
      MSliceScanInfo* current = list.FindOrInsert(record.z);
      MSliceScanSlot* slot = current != nullptr ? current->EditSlot(fileIndex) : nullptr;
      if (slot == nullptr) {
        reason = "Out of memory for the layer heights";
        ok = false;
        break;
      }
      slot->markA = 1;
      slot->markB = 1;
      // The byte where the record begins, which is where ReadLayer must start.
      slot->offset = int32_t(record.position);
      slot->box.Reset();
      slot->box.ExtendPairs(record.points.get(), int32_t(record.pointCount));
      fileBox.Unite(slot->box);
      ProgressSetPosition(double(record.position));
    }
  }
  // Also filled in after a failure, with the extent of the records indexed so far.
  box.value[0] = fileBox.minX;
  box.value[1] = fileBox.minY;
  box.value[2] = fileBox.maxX;
  box.value[3] = fileBox.maxY;
  ProgressEndStep();
  if (!ok) {
    Fail("%s", reason.c_str());
    WarningBox("%s", reason.c_str());
    return false;
  }
  return true;
}
