/*
 * Writes, reads and scans CLI layer files on the file and slice parameters kept by the base class.
 * The header comes first in the file but states a layer count and box known only after the last
 * layer, so WriteLayer gathers both in the object and Close writes the header again over the old
 * one. When reading, the header has to come before the layers, because its resolution scales their
 * coordinates; Scan reads it itself, ReadLayer relies on an earlier ReadHeader. Layer data passes
 * through a short-lived LayerFileReader or LayerFileWriter, and failures leave their reason
 * through Fail.
 */
#include "slices/formats/MCliFile.h"

#include <algorithm>
#include <cstring>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "slices/formats/CliFormat.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/SliceUnits.h"

namespace {

// The header's dimension value in internal units: mm * 10000, rounded, held to the int32
// range; a value that is no number reads as 0, as atof gives it.
int32_t DimensionValue(const char* text) {
  double mm = 0.0;
  // mm != mm holds for a NaN, which the clamp below would let through to the rounding.
  if (!ParseCliReal(text, mm) || mm != mm) return 0;
  // The clamp acts on the double, before the conversion: 12.5 mm gives 125000, while 300000 mm
  // would give 3000000000 and is held to 2147483647.
  return RoundDoubleToInt(std::clamp(mm * 10000.0, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

MCliFile::MCliFile() : MSliceFile("CLI") {}

MCliFile::~MCliFile() = default;

bool MCliFile::OpenRead(const MFileName& name) {
  finished_ = false;
  headerAtStart_ = false;
  return MSliceFile::OpenRead(name);
}

bool MCliFile::OpenWrite(const MFileName& name) {
  // The flags describe the file used before; a headerAtStart_ left over from it would make Close
  // write a header over byte 0 of the new one.
  finished_ = false;
  headerAtStart_ = false;
  return MSliceFile::OpenWrite(name);
}

bool MCliFile::Close() {
  if (!file_.IsOpen()) return Fail("The CLI file is not open");
  bool ok = true;
  if (file_.IsReadWrite() && headerAtStart_) {
    ok = file_.Seek(0, 0) && WriteHeaderTo(file_);
    // Keeps a reason that is already recorded, such as the one WriteHeaderTo gave; a failed Seek
    // may have left none.
    if (!ok && error_.GetLength() == 0) Fail("Cannot write the header of %s", file_.GetName());
  }
  headerAtStart_ = false;
  finished_ = false;
  // The file is closed even when the header could not be rewritten; ok carries that failure into
  // the result.
  return CloseFile(ok);
}

bool MCliFile::WriteHeaderTo(MBinaryFile& target) {
  char text[kCliHeaderLength + 1];
  MString reason;
  if (!FormatCliHeader(text, params_.resolution, layerCount_, dimension_, CliToday(), reason))
    return Fail("%s", reason.c_str());
  // The length is the same for any count and box, and the terminator stays out, so a rewrite at
  // byte 0 covers the old header exactly and leaves the layer behind it untouched.
  if (target.Write8(text, kCliHeaderLength) != kCliHeaderLength)
    return Fail("The CLI header cannot be written");
  return true;
}

bool MCliFile::WriteFinishedHeader(MBinaryFile& target) { return WriteHeaderTo(target); }

bool MCliFile::WriteHeader() {
  if (!file_.IsWritable()) return Fail("The CLI file is not open for writing");
  // Taken before the write, which moves the position. Close rewrites the header at byte 0, so one
  // written further on must not set headerAtStart_.
  const int32_t at = file_.Tell();
  if (!WriteHeaderTo(file_)) return false;
  if (at == 0) headerAtStart_ = true;
  return true;
}

bool MCliFile::ReadHeader() {
  if (!file_.IsReadable()) return Fail("The CLI file is not open for reading");
  if (!file_.Seek(0, 0)) return Fail("Cannot seek to the start of the CLI file");
  char token[256];
  // Reads up to one of the delimiters and passes over it; the limit of 255 leaves room in token
  // for the terminator.
  auto next = [&](const char* delimiters) { return file_.ReadUntil(token, delimiters, 255) >= 0; };
  auto expect = [&](const char* delimiters, const char* text) {
    return next(delimiters) && std::strcmp(token, text) == 0;
  };
  auto damaged = [&](const char* where) {
    return Fail("The CLI header is damaged or incomplete at %s", where);
  };
  if (!expect("\n", "$$HEADERSTART")) return damaged("$$HEADERSTART");
  if (!expect("\n", "$$BINARY")) return damaged("$$BINARY");
  if (!expect("/", "$$UNITS") || !next("\n")) return damaged("$$UNITS");
  double unit = 0.0;
  uint16_t resolution = 0;
  if (!ParseCliReal(token, unit) || !CliResolutionFromUnit(unit, resolution))
    return Fail("The CLI units \"%s\" give no resolution of 1 to 65535 points per mm", token);
  if (!expect("/", "$$VERSION") || !next("\n")) return damaged("$$VERSION");
  const int32_t version = ParseCliInteger(token);
  // Two lines between the version and the dimension are passed over without a look at their
  // content.
  if (!next("\n") || !next("\n")) return damaged("$$LABEL");
  // The values are collected in locals and stored after the last check, so a damaged header
  // changes nothing. Count and box start from the current ones, which a header without these lines
  // therefore keeps.
  int32_t count = layerCount_;
  int32_t box[6];
  std::copy(dimension_, dimension_ + 6, box);
  // Tells the two possible lines apart by the text before their first N: "$$DIMENSION" gives
  // "$$DIME" and leaves "SION", "$$HEADEREND" gives "$$HEADERE" and leaves "D".
  if (!next("N")) return damaged("$$DIMENSION");
  if (std::strcmp(token, "$$HEADERE") == 0) {
    if (!expect("D", "")) return damaged("$$HEADEREND");
  } else {
    if (!expect("/", "SION")) return damaged("$$DIMENSION");
    for (int i = 0; i < 6; ++i) {
      if (!next(i < 5 ? "," : "\n")) return damaged("$$DIMENSION");
      box[i] = DimensionValue(token);
    }
    if (!expect("/", "$$LAYERS") || !next("\n")) return damaged("$$LAYERS");
    count = ParseCliInteger(token);
    // "$$HEADEREND" is read in two pieces because it holds two D's: "$$HEA", then "EREN". Stopping
    // at the last D instead of a line end matters, since binary records may follow at once.
    if (!expect("D", "$$HEA") || !expect("D", "EREN")) return damaged("$$HEADEREND");
  }
  params_.resolution = resolution;
  version_ = version;
  layerCount_ = count;
  std::copy(box, box + 6, dimension_);
  return true;
}

bool MCliFile::WriteLayer(const MSliceLayer& layer, bool /*first*/, bool startRecord) {
  if (!file_.IsWritable()) return Fail("The CLI file is not open for writing");
  if (finished_) return Fail("The CLI file %s is finished; no layer can follow", file_.GetName());
  if (version_ != kVersion) return Fail("Layers of CLI version %d cannot be written", version_);
  if (!CliResolutionIsExact(params_.resolution))
    return Fail("A CLI file cannot state the resolution %u exactly", params_.resolution);
  if (startRecord && layerCount_ >= kCliMaxLayerCount)
    return Fail("The layer at z = %.4f mm would be layer %d; a CLI file holds at most %d",
                ToMillimetres(float(layer.z)), layerCount_ + 1, kCliMaxLayerCount);
  if (!MarkLayerStart()) return false;

  const CliUnits units(params_.resolution, scale_);
  LayerFileWriter out(file_);
  CliRecordWriter records(out, units);
  // Gathers the box of the polylines and hatches of this call, apart from dimension_ until the
  // write has succeeded.
  MSliceBox extent;
  // Without a start record the contours and hatches continue the layer begun before, and neither
  // the count nor the z range changes.
  if (startRecord) records.LayerStartLong(units.ToReal(layer.z));
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    records.Polyline(*p, p->kind != kPolylineOpen, 0, CliRecordWriter::Form::kLong, &extent);
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
    const uint16_t code = h->kind == kHatchKindHatchLines ? kCliHatchesShort : kCliPolylineShort;
    // Takes whole segments of four values: a count of 10 gives those at 0 and 4, and the last two
    // values are left out.
    for (int32_t i = 0; i + 4 <= h->count; i += 4)
      records.SegmentFromInternal(code, 0, h->values + i, CliRecordWriter::Form::kShortWhereItFits,
                                  &extent);
  }
  // The records may still sit in the buffer, so success is known only after the flush. Count and
  // box change below it, and a layer that failed does not enter the header.
  if (!out.Flush())
    return Fail("The layer at z = %.4f mm cannot be written to %s", ToMillimetres(float(layer.z)),
                file_.GetName());

  // A layer without geometry has no x and y extent to add, though its height and its start record
  // still count below.
  if (!extent.IsEmpty()) {
    dimension_[0] = IntMin(dimension_[0], extent.minX);
    dimension_[1] = IntMin(dimension_[1], extent.minY);
    dimension_[3] = IntMax(dimension_[3], extent.maxX);
    dimension_[4] = IntMax(dimension_[4], extent.maxY);
  }
  if (startRecord) {
    dimension_[2] = IntMin(dimension_[2], layer.z);
    dimension_[5] = IntMax(dimension_[5], layer.z);
    ++layerCount_;
  }
  return true;
}

bool MCliFile::ReadLayer(MSliceLayer& layer, bool loadHatches) {
  if (!file_.IsReadable()) return Fail("The CLI file is not open for reading");
  if (version_ != kVersion) return Fail("Layers of CLI version %d cannot be read", version_);
  bool ok;
  MString reason;
  {
    // The inner block ends the reader before the function returns: its destructor moves the file
    // back from the read-ahead to the first byte not used, where the next ReadLayer goes on.
    LayerFileReader in(file_);
    if (!in.IsReady()) return Fail("The CLI file %s cannot be read", file_.GetName());
    CliLayerOptions options;
    options.loadHatches = loadHatches;
    options.hatchesInFileOrder = true;
    ok = ReadCliLayerRecords(in, CliUnits(params_.resolution, scale_), options, layer, reason);
  }
  // Runs after a failed read as well, so that the box fits whatever the layer then holds.
  layer.UpdateBox();
  if (!ok) return Fail("%s", reason.c_str());
  return true;
}

bool MCliFile::WriteEnd() { return file_.IsOpen() ? true : Fail("The CLI file is not open"); }

bool MCliFile::ReadEnd() { return file_.IsOpen() ? true : Fail("The CLI file is not open"); }

bool MCliFile::Finish() {
  if (!file_.IsWritable()) return Fail("The CLI file is not open for writing");
  if (finished_) return Fail("The CLI file %s is finished already", file_.GetName());
  if (!FinishWorkFile(FinishPosition::kStart)) return false;
  finished_ = true;
  // Lets Close write the header once more, now into the finished file.
  headerAtStart_ = true;
  return true;
}

bool MCliFile::Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) {
  if (!CheckScan(fileIndex)) return false;
  BeginScanStep(file_.Tell());
  if (!ReadHeader()) {
    // The progress step is open from BeginScanStep on, so this early return has to end it too.
    ProgressEndStep();
    WarningBox("Missing information");
    return false;
  }

  const CliUnits units(params_.resolution, scale_);
  MSliceBox fileBox;
  MSliceBox layerBox;
  MSliceScanInfo* current = nullptr;
  MString reason;
  bool ok = true;
  {
    // Built after ReadHeader because it starts at the file's current position, here the first
    // record.
    LayerFileReader in(file_);
    if (!in.IsReady()) {
      reason.Format("The CLI file %s cannot be read", file_.GetName());
      ok = false;
    }
    CliRecord record;
    while (ok) {
      const CliReadResult next = ReadCliRecord(in, units, record, reason);
      if (next == CliReadResult::kEnd) break;
      if (next == CliReadResult::kFailed) {
        ok = false;
        break;
      }
      if (record.code == kCliLayerStartLong || record.code == kCliLayerStartShort) {
        current = list.FindOrInsert(record.z);
        MSliceScanSlot* slot = current != nullptr ? current->EditSlot(fileIndex) : nullptr;
        if (slot == nullptr) {
          reason = "Out of memory for the layer heights";
          ok = false;
          break;
        }
        slot->markA = 1;
        slot->markB = 1;
        // Position of the start record itself, so that a later seek to it lets ReadLayer read the
        // layer from its beginning.
        slot->offset = int32_t(record.position);
        slot->box.Reset();
        // layerBox grows over all polylines of one layer and must not carry over into the next.
        layerBox.Reset();
        ProgressSetPosition(double(record.position));
        continue;
      }
      if (current == nullptr) {
        reason.Format("A record at byte %lld comes before the first layer start",
                      (long long)record.position);
        ok = false;
        break;
      }
      // The loop goes on at the next record, so every item of this one has to be read or skipped.
      // Hatches, and polylines with a direction outside the known range, are skipped and add
      // nothing to the box.
      const int32_t itemSize = CliItemSize(record.code);
      const bool points = (record.code == kCliPolylineShort || record.code == kCliPolylineLong) &&
                          record.dir >= kCliDirInner && record.dir <= kCliDirOpen;
      if (!points) {
        in.Skip(int64_t(record.n) * itemSize);
        continue;
      }
      if (record.code == kCliPolylineShort) {
        // The conversion keeps the order, so the box of the file values gives the box.
        uint16_t low[2] = {65535, 65535};
        uint16_t high[2] = {0, 0};
        // x and y alternate, so i & 1 picks the axis: the points (5, 9) and (3, 12) give low {3,
        // 9} and high {5, 12}. Two corners are converted per record instead of every point.
        for (int32_t i = 0; i < 2 * record.n; ++i) {
          uint16_t v = 0;
          if (!in.ReadU16(v)) {
            reason.Format("The record at byte %lld is cut short", (long long)record.position);
            ok = false;
            break;
          }
          low[i & 1] = std::min(low[i & 1], v);
          high[i & 1] = std::max(high[i & 1], v);
        }
        // With no points low would still be 65535 and high 0, and the box would grow to the whole
        // 16-bit range.
        if (ok && record.n > 0) {
          layerBox.Extend(units.FromShort(low[0]), units.FromShort(low[1]));
          layerBox.Extend(units.FromShort(high[0]), units.FromShort(high[1]));
        }
      } else {
        for (int32_t i = 0; ok && i < record.n; ++i) {
          int32_t x = 0, y = 0;
          ok = ReadCliPoint(in, units, record.code, x, y, reason);
          if (ok) layerBox.Extend(x, y);
        }
      }
      if (!ok) break;
      // Stored after each polyline, so when a later record fails the slot holds the box of those
      // read completely.
      current->EditSlot(fileIndex)->box = layerBox;
      fileBox.Unite(layerBox);
    }
  }
  box.value[0] = fileBox.minX;
  box.value[1] = fileBox.minY;
  box.value[2] = fileBox.maxX;
  box.value[3] = fileBox.maxY;
  ProgressEndStep();
  if (!ok) {
    // The exact reason goes to Fail; the message box shows a general text.
    Fail("%s", reason.c_str());
    WarningBox("Error in scanning file");
    return false;
  }
  return true;
}
