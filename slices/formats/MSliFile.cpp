/*
 * Reads, writes and indexes SLI layer files, where coordinates and heights are 16-bit counts of
 * 1/resolution mm. The resolution comes from the header, so ReadHeader has to run before
 * ReadLayer. A layer is a start record with its height, then contour and hatch records up to the
 * next start or the end of the file, with no total given. ReadLayer therefore walks a layer twice,
 * to size and to fill, while Scan passes through the file once and stores the offset and box of
 * each layer. After Finish, finished_ bars further layers until the next open.
 */
#include "slices/formats/MSliFile.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/formats/LayerFileText.h"
#include "slices/LayerSegments.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/NodeChain.h"
#include "slices/formats/SliFormat.h"
#include "slices/SliceUnits.h"

namespace {

// Scan shows the user one of these two texts; the exact reason, where there is one, goes to Fail.
constexpr const char* kHeaderWarning = "Error scanning header";
constexpr const char* kVectorWarning = "Unknown vector type";

// The hatch nodes of a layer being read, chained at a kept tail in file order.
class HatchChain {
 public:
  HatchChain() = default;
  ~HatchChain() { DeleteChain(head_); }
  // Copying is ruled out because a copy's tail_ would still point into the original and both
  // destructors would delete the same nodes.
  HatchChain(const HatchChain&) = delete;
  HatchChain& operator=(const HatchChain&) = delete;

  // Takes ownership of the node, which must come with a null next, since it becomes the end of the
  // chain.
  void Add(MHatch* hatch) {
    *tail_ = hatch;
    tail_ = &hatch->next;
    ++count_;
  }
  // Appends the chain to `list` and leaves it empty.
  void MoveTo(MHatchList& list) {
    MHatchList chain;
    chain.head = head_;
    chain.count = count_;
    // Cleared so that the destructor does not delete nodes the list now owns; the tail goes back
    // to the head, so the chain can be filled again.
    head_ = nullptr;
    tail_ = &head_;
    count_ = 0;
    list.TakeAll(chain);
  }

 private:
  MHatch* head_ = nullptr;
  MHatch** tail_ = &head_;
  int32_t count_ = 0;
};

}  // namespace

MSliFile::MSliFile() : MSliceFile("SLI") {}

MSliFile::~MSliFile() = default;

bool MSliFile::OpenRead(const MFileName& name) {
  finished_ = false;
  return MSliceFile::OpenRead(name);
}

bool MSliFile::OpenWrite(const MFileName& name) {
  // A flag left over from an earlier file would make WriteLayer and Finish refuse this one.
  finished_ = false;
  return MSliceFile::OpenWrite(name);
}

bool MSliFile::Close() {
  finished_ = false;
  return MSliceFile::Close();
}

bool MSliFile::WriteHeaderTo(MBinaryFile& target, bool millimetres) {
  std::string text;
  MString reason;
  // The whole text is formed first, so parameters that cannot be put into a header fail before a
  // byte is written.
  if (!FormatSliHeader(params_, millimetres, text, reason)) return Fail("%s", reason.c_str());
  if (target.Write8(text.data(), int32_t(text.size())) != int32_t(text.size()))
    return Fail("The SLI header cannot be written");
  return true;
}

// The finished file gets the millimetre form whatever millimetreFlag says, while WriteHeader
// follows the flag.
bool MSliFile::WriteFinishedHeader(MBinaryFile& target) { return WriteHeaderTo(target, true); }

bool MSliFile::WriteHeader() {
  if (!file_.IsWritable()) return Fail("The SLI file is not open for writing");
  return WriteHeaderTo(file_, params_.millimetreFlag != 0);
}

bool MSliFile::ReadHeader() {
  if (!file_.IsReadable()) return Fail("The SLI file is not open for reading");
  if (!file_.Seek(0, 0)) return Fail("Cannot seek to the start of the SLI file");
  if (!file_.FindText(kSliMarker, -1, true))
    return Fail("The SLI file %s has no header marker", file_.GetName());
  // The search leaves the file behind the marker, so this is both the length of the header and the
  // byte where the layers start.
  const int32_t length = file_.Tell();
  std::unique_ptr<char[]> header(new (std::nothrow) char[size_t(length)]);
  if (header == nullptr) return Fail("Out of memory for the SLI header");
  if (!file_.Seek(0, 0) || file_.Read8(header.get(), length) != length)
    return Fail("The SLI header cannot be read");

  const char* text = header.get();
  int64_t value = 0;
  // The resolution is required and comes first, because the lengths below are converted with it.
  // Its range check also makes the cast to uint16_t lossless.
  const int64_t res = FindHeaderKeyword(text, length, "-RES", KeywordCase::kAnyCase);
  if (res < 0) return Fail("The SLI header has no \"-RES\"");
  if (!ReadSliKeywordValue(text, length, res, value) || !IsFileResolution(value))
    return Fail("The SLI header's \"-RES\" gives no resolution of 1 to 65535 points per mm");
  const uint16_t resolution = uint16_t(value);
  // The optional lengths, each kept as it was when its keyword is missing.
  struct Optional {
    const char* keyword;
    int32_t* target;
    int32_t value;
  } lengths[3] = {{"-HX", &params_.hatchSpacingX, params_.hatchSpacingX},
                  {"-HY", &params_.hatchSpacingY, params_.hatchSpacingY},
                  {"-ZS", &params_.layerThickness, params_.layerThickness}};
  for (Optional& item : lengths) {
    const int64_t at = FindHeaderKeyword(text, length, item.keyword, KeywordCase::kAnyCase);
    if (at < 0) continue;
    if (!ReadSliKeywordValue(text, length, at, value) ||
        !SliLengthFromFile(value, resolution, item.value))
      return Fail("The SLI header's \"%s\" gives no length", item.keyword);
  }
  if (!file_.Seek(length, 0)) return Fail("Cannot seek to the layers of the SLI file");
  // The parameters change here, after the last step that can fail, so a refused header leaves all
  // four as they were.
  params_.resolution = resolution;
  for (const Optional& item : lengths) *item.target = item.value;
  return true;
}

bool MSliFile::WriteLayer(const MSliceLayer& layer, bool contoursFirst, bool startRecord) {
  if (!file_.IsWritable()) return Fail("The SLI file is not open for writing");
  if (finished_) return Fail("The SLI file %s is finished; no layer can follow", file_.GetName());
  const uint16_t r = params_.resolution;
  if (!IsFileResolution(r)) return Fail("An SLI file cannot have the resolution %u", r);
  const MString where("The layer at z = %.4f mm", ToMillimetres(float(layer.z)));
  // The height is one unsigned 16-bit count, so at 100 units per mm the range ends at 655.35 mm.
  // Without a start record no height is written, so none is checked.
  if (startRecord && !FitsU16(InternalToFileUnits(layer.z, r)))
    return Fail("%s lies outside 0 to 65535 units of 1/%u mm", where.c_str(), r);
  MString reason;
  bool unknownKind = false;
  // Contours and hatches are checked before the start is marked and the first record written, so a
  // refused layer leaves the file alone. An unknown hatch kind is shown to the user as well as
  // returned as an error.
  if (!CheckSliValues(layer.polylines, layer.hatches, r, where.c_str(), reason, &unknownKind)) {
    if (unknownKind) WarningBox("%s", kSliUnknownKindText);
    return Fail("%s", reason.c_str());
  }
  if (!MarkLayerStart()) return false;

  LayerFileWriter out(file_);
  SliRecordWriter records(out, r);
  if (startRecord) records.LayerStart(layer.z);
  // The flag decides just the order of contours and hatches; ReadLayer preserves that order when
  // it chains the hatch nodes.
  if (contoursFirst) records.Contours(layer.polylines, SliRecordWriter::ContourCuts::kPerPolyline);
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next)
    records.HatchNode(*h, SliVectorTypeOfKind(h->kind), SliRecordWriter::HatchCuts::kAlways);
  if (!contoursFirst) records.Contours(layer.polylines, SliRecordWriter::ContourCuts::kPerPolyline);
  if (!out.Flush()) return Fail("%s cannot be written to %s", where.c_str(), file_.GetName());
  return true;
}

bool MSliFile::ReadLayer(MSliceLayer& layer, bool loadHatches) {
  if (!file_.IsReadable()) return Fail("The SLI file is not open for reading");
  const uint16_t r = params_.resolution;
  if (!IsFileResolution(r)) return Fail("An SLI file cannot have the resolution %u", r);
  LayerFileReader in(file_);
  if (!in.IsReady()) return Fail("The SLI file %s cannot be read", file_.GetName());
  const int64_t position = in.Position();
  uint8_t type = 0;
  uint16_t height = 0;
  // The file must stand at a layer start, such as the offset that Scan stored.
  if (!in.ReadU8(type) || type != kSliLayerStart)
    return Fail("No layer starts at byte %lld", (long long)position);
  if (!in.ReadU16(height)) return Fail("The layer at byte %lld is cut short", (long long)position);

  // The layer's records, up to the next layer start or the end of the file → false, with the
  // reason, for a type without a kind or a record cut short.
  const int64_t first = in.Position();
  // On success without `end`, the reader stands behind the count, at the record's values; the
  // caller must read or skip exactly `count` of them before the next call.
  auto nextRecord = [&](uint8_t& t, uint16_t& count, bool& end) {
    end = in.BytesLeft() == 0;
    if (end) return true;
    const int64_t at = in.Position();
    if (!in.ReadU8(t)) return Fail("The record at byte %lld is cut short", (long long)at);
    if (t == kSliLayerStart) {
      // Goes back over the type byte, so the reader stands at the next layer's start again.
      in.SeekTo(at);
      end = true;
      return true;
    }
    if (SliKindOfVectorType(t) == 0)
      return Fail("Unknown vector type %u at byte %lld", t, (long long)at);
    // The count is in 16-bit values, not bytes: 65535 of them take 131070 bytes. Once this test
    // has passed, the values are known to be there.
    if (!in.ReadU16(count) || 2 * int64_t(count) > in.BytesLeft())
      return Fail("The record at byte %lld is cut short", (long long)at);
    return true;
  };
  // First pass: the size of the layer's contour segments, spread over any number of records.
  int64_t contourValues = 0;
  for (;;) {
    uint16_t count = 0;
    bool end = false;
    if (!nextRecord(type, count, end)) return false;
    if (end) break;
    if (type == kSliContourType) contourValues += count;
    in.Skip(2 * int64_t(count));
  }
  // The fill index and the call of AddSegments use int32_t, so the sum must fit before memory is
  // asked for.
  if (contourValues > INT32_MAX)
    return Fail("The layer at byte %lld is too large", (long long)position);
  // Room for at least one value, as malloc may answer zero bytes with null, which the test below
  // would report as lack of memory for a layer without contours.
  std::unique_ptr<int32_t, decltype(&std::free)> values(
      static_cast<int32_t*>(
          std::malloc(sizeof(int32_t) * size_t(contourValues > 0 ? contourValues : 1))),
      &std::free);
  if (values == nullptr) return Fail("Out of memory for the contours of a layer");

  // Second pass: the contour values, and the hatch nodes before and after the first contour
  // record (the open runs of the contour segments stand between them).
  in.SeekTo(first);
  HatchChain before, after;
  bool contoursSeen = false;
  int32_t filled = 0;
  for (;;) {
    uint16_t count = 0;
    bool end = false;
    if (!nextRecord(type, count, end)) return false;
    if (end) break;
    const int64_t at = in.Position();
    if (type == kSliContourType) {
      contoursSeen = true;
      for (int32_t i = 0; i < count; ++i) {
        uint16_t v = 0;
        if (!in.ReadU16(v)) return Fail("The record before byte %lld is cut short", (long long)at);
        values.get()[filled++] = int32_t(FileUnitsToInternal(v, r));
      }
      continue;
    }
    // Hatch records are skipped by their length when hatches are not wanted, and an empty one
    // gives no node. Open runs of contour segments still reach the layer as hatch nodes further
    // down.
    if (!loadHatches || count == 0) {
      in.Skip(2 * int64_t(count));
      continue;
    }
    std::unique_ptr<MHatch> hatch(new (std::nothrow) MHatch);
    int32_t* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * count));
    // The values are not held by the node yet, so they are freed by hand; free accepts null, which
    // covers the failure of either allocation.
    if (hatch == nullptr || v == nullptr) {
      std::free(v);
      return Fail("Out of memory for the hatches of a layer");
    }
    hatch->values = v;
    hatch->count = count;
    hatch->kind = SliKindOfVectorType(type);
    for (int32_t i = 0; i < count; ++i) {
      uint16_t u = 0;
      if (!in.ReadU16(u)) return Fail("The record before byte %lld is cut short", (long long)at);
      v[i] = int32_t(FileUnitsToInternal(u, r));
    }
    (contoursSeen ? after : before).Add(hatch.release());
  }
  // A scratch layer keeps the open runs apart from the hatch nodes read above, so they can be
  // placed between them. It also means that a failure up to here leaves the caller's layer
  // untouched.
  MSliceLayer segments;
  if (!AddSegments(segments, values.get(), filled, 1))
    return Fail("Out of memory for the contours of a layer");
  layer.z = int32_t(FileUnitsToInternal(height, r));
  layer.polylines.TakeAll(segments.polylines);
  // Hatch A, a contour record and hatch B in the file give the nodes A, then the open runs, then
  // B.
  before.MoveTo(layer.hatches);
  layer.hatches.TakeAll(segments.hatches);
  after.MoveTo(layer.hatches);
  layer.UpdateBox();
  // The layer has been filled by now, so a false from here comes with the new height, contours and
  // hatches in place.
  if (!layer.polylines.ClassifyContours()) return Fail("Out of memory for classifying contours");
  layer.polylines.ComputeOrientations();
  return true;
}

// Nothing is written: the last layer simply ends where the file ends, which is how ReadLayer and
// Scan recognise it.
bool MSliFile::WriteEnd() { return file_.IsOpen() ? true : Fail("The SLI file is not open"); }

bool MSliFile::ReadEnd() { return file_.IsOpen() ? true : Fail("The SLI file is not open"); }

bool MSliFile::Finish() {
  if (!file_.IsWritable()) return Fail("The SLI file is not open for writing");
  if (finished_) return Fail("The SLI file %s is finished already", file_.GetName());
  if (!FinishWorkFile(FinishPosition::kStart)) return false;
  // Set after success alone; a failed finish does not bar another attempt.
  finished_ = true;
  return true;
}

bool MSliFile::Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) {
  if (!CheckScan(fileIndex)) return false;
  // The step begins before the header is read, so the early exit below has to end it itself.
  BeginScanStep(file_.Tell());
  if (!ReadHeader()) {
    ProgressEndStep();
    WarningBox("%s", kHeaderWarning);
    return false;
  }
  const uint16_t r = params_.resolution;
  MSliceBox fileBox;
  MSliceBox layerBox;
  MSliceScanInfo* current = nullptr;
  // Null means no failure so far; setting it ends the loop, and each place that sets it also gives
  // the reason.
  const char* warning = nullptr;
  MString reason;
  {
    LayerFileReader in(file_);
    if (!in.IsReady()) {
      reason.Format("The SLI file %s cannot be read", file_.GetName());
      warning = kVectorWarning;
    }
    while (warning == nullptr && in.BytesLeft() > 0) {
      const int64_t at = in.Position();
      uint8_t type = 0;
      uint16_t count = 0;
      // Cannot run short, as the loop is entered with at least one byte left.
      in.ReadU8(type);
      if (type == kSliLayerStart) {
        uint16_t height = 0;
        if (!in.ReadU16(height)) {
          reason.Format("The layer start at byte %lld is cut short", (long long)at);
          warning = kVectorWarning;
          break;
        }
        // Stays the target of all vector records that follow, until the next layer start replaces
        // it.
        current = list.FindOrInsert(int32_t(FileUnitsToInternal(height, r)));
        MSliceScanSlot* slot = current != nullptr ? current->EditSlot(fileIndex) : nullptr;
        if (slot == nullptr) {
          reason = "Out of memory for the layer heights";
          warning = kVectorWarning;
          break;
        }
        slot->markA = 1;
        slot->markB = 1;
        // The position of the type byte, which ReadLayer reads first.
        slot->offset = int32_t(at);
        slot->box.Reset();
        layerBox.Reset();
        ProgressSetPosition(double(at));
        continue;
      }
      if (SliKindOfVectorType(type) == 0) {
        reason.Format("Unknown vector type %u at byte %lld", type, (long long)at);
        warning = kVectorWarning;
        break;
      }
      // Without a layer start there is no height, and so no slot, that the record's extent could
      // go to.
      if (current == nullptr) {
        reason.Format("A vector record at byte %lld comes before the first layer start",
                      (long long)at);
        warning = kHeaderWarning;
        break;
      }
      if (!in.ReadU16(count) || 2 * int64_t(count) > in.BytesLeft()) {
        reason.Format("The record at byte %lld is cut short", (long long)at);
        warning = kVectorWarning;
        break;
      }
      // Exactly `count` values, in pairs x, y; a last value without its partner widens nothing.
      uint16_t low[2] = {65535, 65535};
      uint16_t high[2] = {0, 0};
      for (int32_t i = 0; i < count; ++i) {
        uint16_t v = 0;
        in.ReadU16(v);
        // The odd value has been read by now, so the reader still ends at the next record. For 10,
        // 20, 30, 5, 99 the loop stops at 99 with low 10, 5 and high 30, 20.
        if (i == count - 1 && i % 2 == 0) break;
        low[i & 1] = v < low[i & 1] ? v : low[i & 1];
        high[i & 1] = v > high[i & 1] ? v : high[i & 1];
      }
      // The extremes are gathered in file units and converted once for the record. With fewer than
      // two values they still hold their inverted start values, which must not enter the box.
      if (count >= 2) {
        layerBox.Extend(int32_t(FileUnitsToInternal(low[0], r)),
                        int32_t(FileUnitsToInternal(low[1], r)));
        layerBox.Extend(int32_t(FileUnitsToInternal(high[0], r)),
                        int32_t(FileUnitsToInternal(high[1], r)));
        // Stored again after each record, so the slot has the extent read so far even if a later
        // record stops the scan.
        current->EditSlot(fileIndex)->box = layerBox;
        fileBox.Unite(layerBox);
      }
    }
  }
  // Reached after a failure in the records too; the box then covers the records read before it.
  box.value[0] = fileBox.minX;
  box.value[1] = fileBox.minY;
  box.value[2] = fileBox.maxX;
  box.value[3] = fileBox.maxY;
  ProgressEndStep();
  if (warning != nullptr) {
    Fail("%s", reason.c_str());
    WarningBox("%s", warning);
    return false;
  }
  return true;
}
