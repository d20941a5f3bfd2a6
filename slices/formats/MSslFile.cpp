/*
 * Writes and reads SSL layer files, a text in which a layer is a "Z" with height and thickness,
 * followed by runs of x, y numbers ended by "C" (contour) or "O" (hatch). ReadHeader fixes the
 * scale that later conversions use, so it has to come before ReadLayer; Scan calls it itself. Scan
 * goes through the file once and stores each layer's byte offset and box in the caller's height
 * list, while ReadLayer loads a single layer from the current position. Failures are reported
 * through Fail and a false result.
 */
#include "slices/formats/MSslFile.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/NodeChain.h"
#include "slices/SliceUnits.h"
#include "slices/formats/SslFormat.h"

namespace {

// The numbers of a run being read, in internal units, on the C heap.
class RunValues {
 public:
  RunValues() = default;
  ~RunValues() { std::free(values_); }
  RunValues(const RunValues&) = delete;
  RunValues& operator=(const RunValues&) = delete;

  // The block grows through 64, 128, 256 and so on. When realloc fails the old block stays valid
  // and owned, so the destructor still frees it.
  bool Add(int32_t v) {
    if (count_ == capacity_) {
      const int32_t grown = capacity_ < 64 ? 64 : capacity_ * 2;
      if (grown < capacity_) return false;
      void* block = std::realloc(values_, sizeof(int32_t) * size_t(grown));
      if (block == nullptr) return false;
      values_ = static_cast<int32_t*>(block);
      capacity_ = grown;
    }
    values_[count_++] = v;
    return true;
  }
  const int32_t* Data() const { return values_; }
  int32_t Count() const { return count_; }
  void Clear() { count_ = 0; }

 private:
  int32_t* values_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace

MSslFile::MSslFile() : MSliceFile("SSL") {}

MSslFile::~MSslFile() = default;

bool MSslFile::WriteFinishedHeader(MBinaryFile& target) {
  std::string header;
  AppendSslHeader(header, fileName_.GetPath(), scale_ != 10000);
  if (!target.WriteString(header.c_str())) return Fail("The SSL header cannot be written");
  return true;
}

bool MSslFile::WriteHeader() {
  if (!file_.IsWritable()) return Fail("The SSL file is not open for writing");
  return WriteFinishedHeader(file_);
}

bool MSslFile::ReadHeader() {
  if (!file_.IsReadable()) return Fail("The SSL file is not open for reading");
  if (!file_.Seek(0, 0)) return Fail("Cannot seek to the start of the SSL file");
  if (!file_.FindText("SLICES()", -1, false))
    return Fail("The SSL file %s has no \"SLICES()\"", file_.GetName());
  const int32_t end = file_.Tell();
  // Internal units per file unit: 254000 for an inch (25.4 mm of 10000 units each), 10000 for a
  // millimetre. Inches stay in force unless a readable word other than INCH follows "UNITS(".
  int32_t scale = 254000;
  if (file_.Seek(0, 0) && file_.FindText("UNITS(", end, false)) {
    char word[257];
    if (file_.ReadUntil(word, ")", 256) >= 0 && strcasecmp(word, "INCH") != 0) scale = 10000;
  }
  int32_t layers = end;
  // Each hit moves `layers` behind a further ")" and the search resumes from there, so the last
  // one within reach wins.
  for (file_.Seek(end, 0); file_.FindText(")", 65535, false);) layers = file_.Tell();
  if (!file_.Seek(layers, 0)) return Fail("Cannot seek in the SSL file");
  if (file_.FindText("Z", -1, true)) {
    // The search ends behind the "Z", but ReadLayer and Scan need that letter as their first word,
    // so step back one byte.
    file_.Seek(file_.Tell() - 1, 0);
  } else {
    file_.Seek(layers, 0);
  }
  scale_ = scale;
  return true;
}

bool MSslFile::WriteLayer(const MSliceLayer& layer, bool /*first*/, bool startRecord) {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The SSL file is not open for writing");
  if (!MarkLayerStart()) return false;
  SslStyle style;
  style.scale = double(scale_);
  style.pointDecimals = scale_ == 10000 ? 2 : 4;
  std::string text;
  // The whole layer is put together in memory, so that its height line can be cut off by starting
  // after the first line feed.
  AppendSslLayer(text, layer, params_.layerThickness, style);
  // Without a start record the layer begins with its first contour.
  const size_t skip = startRecord ? 0 : text.find('\n') + 1;
  LayerFileWriter out(file_);
  out.Bytes(text.data() + skip, int64_t(text.size() - skip));
  if (!out.Flush())
    return Fail("The layer at z = %.4f mm cannot be written to %s", ToMillimetres(float(layer.z)),
                file_.GetName());
  return true;
}

bool MSslFile::ReadLayer(MSliceLayer& layer, bool /*loadHatches*/) {
  if (!file_.IsReadable()) return Fail("The SSL file is not open for reading");
  LayerFileReader in(file_);
  if (!in.IsReady()) return Fail("The SSL file %s cannot be read", file_.GetName());
  SslWordReader words(in);
  if (!words.Next() || !words.Is("Z"))
    return Fail("No layer starts at byte %lld", (long long)words.Position());
  double value = 0.0;
  int32_t z = 0;
  if (!words.Next() || !words.Number(value) || !SslToInternal(value, scale_, z))
    return Fail("The layer height at byte %lld is no height", (long long)words.Position());
  if (!words.Next())
    return Fail("The layer at byte %lld has no thickness", (long long)words.Position());

  MPolylineList contours;
  MHatch* head = nullptr;
  // Points at the link the next hatch goes into, so the hatches keep the file's order, unlike the
  // contours.
  MHatch** tail = &head;
  int32_t hatches = 0;
  RunValues run;
  MString reason;
  while (reason.GetLength() == 0 && words.Next()) {
    if (words.Is("Z") || words.Is("END")) {
      // Back to the start of this word, so that the next layer's "Z" or the "END" is still there
      // to be read.
      in.SeekTo(words.Position());
      break;
    }
    const bool closed = words.Is("C");
    if (closed || words.Is("O")) {
      // An odd last word has no partner.
      const int32_t points = run.Count() / 2;
      if (closed && points > 0) {
        MPolyline* polyline = new (std::nothrow) MPolyline;
        if (polyline == nullptr || !polyline->SetPoints(run.Data(), points)) {
          delete polyline;
          reason = "Out of memory for a contour";
          break;
        }
        polyline->kind = kPolylineClosed;
        contours.AddHead(polyline);
      } else if (!closed && points >= 2) {
        // An open run of n points becomes n - 1 segments of four numbers, each starting where the
        // one before ended: 3 points give 2 segments and 8 values.
        MHatch* hatch = new (std::nothrow) MHatch;
        int32_t* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(points - 1)));
        if (hatch == nullptr || v == nullptr) {
          delete hatch;
          std::free(v);
          reason = "Out of memory for hatches";
          break;
        }
        for (int32_t i = 0; i + 1 < points; ++i)
          std::memcpy(v + 4 * i, run.Data() + 2 * i, 4 * sizeof(int32_t));
        hatch->values = v;
        hatch->count = 4 * (points - 1);
        hatch->kind = 0;
        *tail = hatch;
        tail = &hatch->next;
        ++hatches;
      }
      run.Clear();
      continue;
    }
    int32_t internal = 0;
    if (!words.Number(value) || !SslToInternal(value, scale_, internal)) {
      reason.Format("The word at byte %lld is no coordinate", (long long)words.Position());
    } else if (!run.Add(internal)) {
      reason = "Out of memory for a contour";
    }
  }
  if (reason.GetLength() > 0) {
    // The layer has not been touched up to here, so a failed read leaves it as it was. The hatch
    // chain hangs on a plain pointer and has to be deleted by hand.
    DeleteChain(head);
    return Fail("%s", reason.c_str());
  }
  MHatchList read;
  read.head = head;
  read.count = hatches;
  layer.z = z;
  // The layer's own polylines are taken over first, because the move assignment would otherwise
  // replace them.
  contours.TakeAll(layer.polylines);
  layer.polylines = std::move(contours);
  layer.hatches.TakeAll(read);
  layer.UpdateBox();
  return true;
}

bool MSslFile::WriteEnd() {
  if (!file_.IsWritable()) return Fail("The SSL file is not open for writing");
  if (!file_.WriteString("END\n") || !file_.Flush())
    return Fail("The end of %s cannot be written", file_.GetName());
  return true;
}

bool MSslFile::ReadEnd() {
  if (!file_.IsReadable()) return Fail("The SSL file is not open for reading");
  return file_.FindText("END\n", -1, false) ? true : Fail("The SSL file has no \"END\"");
}

bool MSslFile::Finish() {
  if (!file_.IsWritable() || writing_ == 0) return Fail("The SSL file is not open for writing");
  return FinishWorkFile(FinishPosition::kEnd);
}

// Works in one pass without building polylines: a "Z" closes the layer before it and opens a new
// one, and "END" closes the last.
bool MSslFile::Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) {
  if (!CheckScan(fileIndex)) return false;
  if (!ReadHeader()) {
    WarningBox("%s", GetError());
    return false;
  }
  BeginScanStep(file_.Tell());

  // A layer's extent is kept in file values and converted when the layer ends: the conversion
  // keeps the order of values, so the box of the converted points is the converted box.
  MSliceBox fileBox;
  MSliceScanSlot* slot = nullptr;
  double low[2] = {0.0, 0.0}, high[2] = {0.0, 0.0};
  bool hasPoints = false;
  MString reason;
  // Converts just the extremes: when they fit the internal range, so do the points between them. A
  // layer without points keeps the empty box it got at its "Z".
  auto endLayer = [&]() {
    if (slot == nullptr || !hasPoints) return true;
    int32_t v[4];
    if (!SslToInternal(low[0], scale_, v[0]) || !SslToInternal(low[1], scale_, v[1]) ||
        !SslToInternal(high[0], scale_, v[2]) || !SslToInternal(high[1], scale_, v[3])) {
      reason = "A coordinate of the SSL file lies out of range";
      return false;
    }
    slot->box.Reset();
    slot->box.Extend(v[0], v[1]);
    slot->box.Extend(v[2], v[3]);
    fileBox.Unite(slot->box);
    return true;
  };
  bool ended = false;
  {
    LayerFileReader in(file_);
    SslWordReader words(in);
    double x = 0.0, value = 0.0;
    bool hasX = false;
    while (reason.GetLength() == 0) {
      if (!in.IsReady() || !words.Next()) {
        reason.Format("The SSL file %s ends before \"END\"", file_.GetName());
        break;
      }
      if (words.Is("Z")) {
        // Taken before the height is read, since Position moves on with the words.
        const int64_t at = words.Position();
        int32_t z = 0;
        if (!endLayer()) break;
        if (!words.Next() || !words.Number(value) || !SslToInternal(value, scale_, z)) {
          reason.Format("The layer at byte %lld has no height", (long long)at);
          break;
        }
        // A second layer of this file at the same height gets the same record and slot, so its
        // offset and box replace the earlier ones.
        MSliceScanInfo* record = list.FindOrInsert(z);
        slot = record != nullptr ? record->EditSlot(fileIndex) : nullptr;
        if (slot == nullptr) {
          reason = "Out of memory for the layer heights";
          break;
        }
        slot->markA = 1;
        slot->markB = 1;
        slot->offset = int32_t(at);
        slot->box.Reset();
        hasPoints = hasX = false;
        if (!words.Next()) {
          reason.Format("The layer at byte %lld has no thickness", (long long)at);
          break;
        }
        ProgressSetPosition(double(at));
        continue;
      }
      if (words.Is("END")) {
        // The last layer has no following "Z" to close it. If its box is out of range, `ended`
        // stays false and the scan fails.
        ended = endLayer();
        break;
      }
      if (words.Is("C") || words.Is("O")) {
        hasX = false;
        continue;
      }
      if (slot == nullptr) {
        reason.Format("A number at byte %lld comes before the first layer",
                      (long long)words.Position());
        break;
      }
      // value != value holds only for NaN, which the comparisons that build the box could not
      // order.
      if (!words.Number(value) || value != value) {
        reason.Format("The word at byte %lld is no coordinate", (long long)words.Position());
        break;
      }
      if (!hasX) {
        x = value;
        hasX = true;
        continue;
      }
      hasX = false;
      // The first point sets all four extremes, so the initial zeros never count: (1, 5) and then
      // (3, 2) give low (1, 2) and high (3, 5).
      if (!hasPoints) {
        low[0] = high[0] = x;
        low[1] = high[1] = value;
        hasPoints = true;
        continue;
      }
      if (x < low[0]) low[0] = x;
      if (x > high[0]) high[0] = x;
      if (value < low[1]) low[1] = value;
      if (value > high[1]) high[1] = value;
    }
  }
  // Filled after a failed pass too, with the union of the layers closed before the failure.
  box.value[0] = fileBox.minX;
  box.value[1] = fileBox.minY;
  box.value[2] = fileBox.maxX;
  box.value[3] = fileBox.maxY;
  ProgressEndStep();
  if (!ended) {
    Fail("%s", reason.c_str());
    WarningBox("%s", reason.c_str());
    return false;
  }
  return true;
}
