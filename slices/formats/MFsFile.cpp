/*
 * Reads, writes and indexes F&S layer files, in which each layer is one self-contained block.
 * Writing makes two passes over a layer, one that counts and checks and one that writes, because
 * the counts stand ahead of the records. Reading goes through ReadFsBlock, which hands the decoded
 * points and lines to a sink: LayerSink builds polylines and hatch nodes for ReadLayer, BoxSink
 * keeps just the extent for Scan. Scan stores the byte offset of each block, and ReadLayer expects
 * the file to stand at such an offset.
 */
#include "slices/formats/MFsFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/NodeChain.h"
#include "slices/SliceUnits.h"

namespace {

// A line coordinate in F&S units: truncated along x, rounded along y.
int32_t LineValue(int32_t v, float factor, bool alongX) {
  // With a scale of 10000 the factor is 0.004, so a coordinate of 10200 gives 40.8: 40 along x, 41
  // along y. WriteLayer calls this in both passes, so the value it checks is the value it writes.
  const float f = float(v) * factor;
  return alongX ? TruncateToInt(double(f)) : RoundToIntCopy(f);
}

// Guards the narrowing to int16_t in WriteLayer; the limit is symmetrical, so -32768 is refused
// too.
bool IsLineValue(int32_t v) { return v >= -kFsMaxLineValue && v <= kFsMaxLineValue; }

// The three values a line record keeps of a segment x1, y1, x2, y2.
void LineOf(const int32_t* s, bool alongX, int32_t (&abc)[3]) {
  // The fourth coordinate is dropped, which takes a line along x to keep its y and any other line
  // to keep its x: 0, 400, 900, 400 along x becomes 0, 400, 900, and 300, 0, 300, 800 along y
  // becomes 300, 0, 800.
  abc[0] = s[0];
  abc[1] = s[1];
  abc[2] = alongX ? s[2] : s[3];
}

// The layer read from a block, given to the layer once the whole block was read.
class LayerSink final : public FsBlockSink {
 public:
  LayerSink() = default;
  // Nodes still held here belong to a block that failed, since MoveInto clears the head.
  ~LayerSink() { DeleteChain(hatchHead_); }

  bool Points(uint8_t code, const int32_t* xy, int32_t n) override {
    if (code <= kFsOuterContour) {
      std::unique_ptr<MPolyline> p(new (std::nothrow) MPolyline);
      if (p == nullptr || !p->SetPoints(xy, n)) return false;
      p->outer = code == kFsOuterContour ? kPolylineOuter : kPolylineInner;
      p->orientation =
          MPolyline::IsPositive(p.get()) ? kPolylineClockwise : kPolylineCounterClockwise;
      p->kind = kPolylineClosed;
      p->typeCode = code == kFsOuterContour ? kTypeCodeFsOuter : kTypeCodeFsInner;
      polylines_.AddHead(p.release());
      return true;
    }
    // A chain: its n - 1 segments.
    std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[4 * size_t(n - 1) + 1]);
    if (values == nullptr) return false;
    // Sixteen bytes are two points of two int32_t, so each inner point is copied twice: points A,
    // B, C become A B, B C, eight values.
    for (int32_t i = 0; i + 1 < n; ++i) std::memcpy(&values[4 * i], xy + 2 * i, 16);
    return AddHatch(FsKindOfCode(code), values.get(), 4 * (n - 1));
  }
  bool Lines(uint8_t code, const int32_t* segments, int32_t n) override {
    return AddHatch(FsKindOfCode(code), segments, 4 * n);
  }
  void MoveInto(MSliceLayer& layer) {
    // The layer's own polylines are taken into the block's list first, so the assignment that
    // follows loses none of them.
    polylines_.TakeAll(layer.polylines);
    layer.polylines = std::move(polylines_);
    MHatchList read;
    read.head = hatchHead_;
    read.count = hatchCount_;
    // The layer owns the nodes from here on; with the head left set, the destructor would delete
    // them again. The tail is not reset, so MoveInto has to be the last call on a sink.
    hatchHead_ = nullptr;
    layer.hatches.TakeAll(read);
  }

 private:
  bool AddHatch(int16_t kind, const int32_t* values, int32_t count) {
    std::unique_ptr<MHatch> hatch(new (std::nothrow) MHatch);
    // An empty record still gives a node, one without values. The node joins the chain after its
    // values are in place, so a failure leaves the chain as it was.
    if (hatch == nullptr || (count > 0 && !hatch->SetValues(values, count))) return false;
    hatch->kind = kind;
    *hatchTail_ = hatch.get();
    hatchTail_ = &hatch.release()->next;
    ++hatchCount_;
    return true;
  }

  MPolylineList polylines_;
  MHatch* hatchHead_ = nullptr;
  // The link that the next node goes into, at first the head itself, so appending needs no walk
  // and no special case for an empty chain.
  MHatch** hatchTail_ = &hatchHead_;
  int32_t hatchCount_ = 0;
};

// The box of a block's points.
class BoxSink final : public FsBlockSink {
 public:
  bool Points(uint8_t, const int32_t* xy, int32_t n) override {
    box.ExtendPairs(xy, n);
    return true;
  }
  bool Lines(uint8_t, const int32_t* segments, int32_t n) override {
    // A segment is two points, hence 2 * n pairs.
    box.ExtendPairs(segments, 2 * n);
    return true;
  }
  MSliceBox box;
};

}  // namespace

MFsFile::MFsFile() : MSliceFile("F&S") {}

MFsFile::~MFsFile() = default;

bool MFsFile::WriteHeader() { return file_.IsOpen() ? true : Fail("The F&S file is not open"); }

bool MFsFile::ReadHeader() { return file_.IsOpen() ? true : Fail("The F&S file is not open"); }

bool MFsFile::WriteFinishedHeader(MBinaryFile&) { return true; }

bool MFsFile::WriteLayer(const MSliceLayer& layer, bool /*first*/, bool startRecord) {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The F&S file is not open for writing");
  const MString where("The layer at z = %.4f mm", ToMillimetres(float(layer.z)));
  if (!startRecord)
    return Fail("%s: an F&S block cannot be written without its start", where.c_str());
  const float factor = 40.0f / float(scale_);

  // Everything is counted and checked before the first byte is written.
  FsCounts counts;
  // This pass must skip and split exactly as the writing pass below does, since the counts written
  // ahead of the records come from here.
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    const int32_t m = FsContourPoints(*p);
    if (m == 0) continue;
    if (m > kFsMaxContourPoints)
      return Fail("%s has a contour of %d points; an F&S contour holds at most %d", where.c_str(),
                  m, kFsMaxContourPoints);
    if (!counts.Add(p->outer != kPolylineInner ? kFsOuterContour : kFsInnerContour, uint32_t(m)))
      return Fail("%s needs more than %d F&S records", where.c_str(), kFsMaxRecords);
  }
  for (const bool alongX : {true, false}) {
    for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
      const int32_t code = FsCodeOfKind(h->kind);
      if (code < 0 || FsCodeIsLineAlongX(code) != alongX) continue;
      // A node longer than one chunk becomes several records, each counted on its own: 8000 lines
      // give one record of 7500 and one of 500.
      for (int32_t done = 0; done < h->count; done += kFsLineChunkValues) {
        const int32_t k =
            h->count - done < kFsLineChunkValues ? h->count - done : kFsLineChunkValues;
        if (!counts.Add(code, uint32_t(k / 4)))
          return Fail("%s needs more than %d F&S records", where.c_str(), kFsMaxRecords);
      }
      // A remainder of one to three values makes no line, neither here nor in the writing pass,
      // where k / 4 drops it.
      for (int32_t i = 0; i + 4 <= h->count; i += 4) {
        int32_t abc[3];
        LineOf(h->values + i, alongX, abc);
        for (int32_t v : abc)
          if (!IsLineValue(LineValue(v, factor, alongX)))
            return Fail("%s has a hatch line beyond %d F&S units", where.c_str(), kFsMaxLineValue);
      }
    }
  }
  // Marked once every check has passed, so a refused layer leaves neither a mark nor bytes behind.
  if (!MarkLayerStart()) return false;

  const double scale = double(scale_);
  const float box[4] = {
      float(double(layer.box.minX) / scale), float(double(layer.box.minY) / scale),
      float(double(layer.box.maxX) / scale), float(double(layer.box.maxY) / scale)};
  LayerFileWriter out(file_);
  WriteFsBlockStart(out, counts, box, float(double(layer.z) / scale));
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    if (FsContourPoints(*p) > 0)
      WriteFsContour(out, *p, p->outer != kPolylineInner ? kFsOuterContour : kFsInnerContour,
                     factor);
  for (const bool alongX : {true, false}) {
    for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
      const int32_t code = FsCodeOfKind(h->kind);
      if (code < 0 || FsCodeIsLineAlongX(code) != alongX) continue;
      for (int32_t done = 0; done < h->count; done += kFsLineChunkValues) {
        const int32_t k =
            h->count - done < kFsLineChunkValues ? h->count - done : kFsLineChunkValues;
        const int32_t lines = k / 4;
        // A line is three 16-bit values, so 6 bytes; a full chunk of 7500 lines has 45000.
        WriteFsRecordHeader(out, uint8_t(code), uint32_t(6 * lines), uint16_t(lines));
        for (int32_t i = 0; i < lines; ++i) {
          int32_t abc[3];
          LineOf(h->values + done + 4 * i, alongX, abc);
          for (int32_t v : abc) out.I16(int16_t(LineValue(v, factor, alongX)));
        }
      }
    }
  }
  WriteFsEndMark(out);
  if (!out.Flush()) return Fail("%s cannot be written to %s", where.c_str(), file_.GetName());
  // Kept after the flush succeeded, so Counts() describes the last block that was written whole.
  counts_ = counts;
  return true;
}

bool MFsFile::ReadLayer(MSliceLayer& layer, bool /*loadHatches*/) {
  if (!file_.IsReadable()) return Fail("The F&S file is not open for reading");
  LayerSink sink;
  MString reason;
  int32_t z = 0;
  {
    LayerFileReader in(file_);
    if (!in.IsReady()) return Fail("The F&S file %s cannot be read", file_.GetName());
    // The sink takes the whole block before the layer is touched, so a block that breaks off half
    // way leaves the layer unchanged.
    if (!ReadFsBlock(in, scale_, sink, z, reason)) return Fail("%s", reason.c_str());
  }
  layer.z = z;
  sink.MoveInto(layer);
  layer.UpdateBox();
  return true;
}

bool MFsFile::WriteEnd() {
  if (!file_.IsOpen() || !file_.Seek(0, 2)) return Fail("The F&S file is not open");
  return true;
}

// Moves the file to its end as well, so a later ReadLayer needs a seek first.
bool MFsFile::ReadEnd() { return WriteEnd(); }

bool MFsFile::Finish() {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The F&S file is not open for writing");
  return FinishWorkFile(FinishPosition::kEnd);
}

bool MFsFile::Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) {
  if (!CheckScan(fileIndex)) return false;
  BeginScanStep(file_.Tell());
  MSliceBox fileBox;
  MString reason;
  // A non-empty reason is this method's failure flag: it keeps the loop from starting or going on
  // and leads to the common exit, which ends the progress step.
  if (!file_.Seek(0, 0)) reason.Format("Cannot seek to the start of %s", file_.GetName());
  {
    LayerFileReader in(file_);
    if (reason.GetLength() == 0 && (!in.IsReady() || in.BytesLeft() == 0))
      reason.Format("The F&S file %s holds no layer", file_.GetName());
    while (reason.GetLength() == 0 && in.BytesLeft() > 0) {
      // Taken before the block is read, because the slot must hold the byte where ReadLayer has to
      // start.
      const int64_t at = in.Position();
      BoxSink sink;
      int32_t z = 0;
      if (!ReadFsBlock(in, scale_, sink, z, reason)) break;
      MSliceScanInfo* record = list.FindOrInsert(z);
      MSliceScanSlot* slot = record != nullptr ? record->EditSlot(fileIndex) : nullptr;
      if (slot == nullptr) {
        reason = "Out of memory for the layer heights";
        break;
      }
      slot->markA = 1;
      slot->markB = 1;
      slot->offset = int32_t(at);
      slot->box = sink.box;
      fileBox.Unite(sink.box);
      ProgressSetPosition(double(at));
    }
  }
  // Filled in on failure too, with the extent of the blocks indexed so far.
  box.value[0] = fileBox.minX;
  box.value[1] = fileBox.minY;
  box.value[2] = fileBox.maxX;
  box.value[3] = fileBox.maxY;
  ProgressEndStep();
  if (reason.GetLength() > 0) {
    Fail("%s", reason.c_str());
    WarningBox("%s", reason.c_str());
    return false;
  }
  return true;
}
