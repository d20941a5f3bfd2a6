#include "rapid/MHistoryFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "rapid/MPyloParams.h"
#include "rapid/SupportPath.h"
#include "rapid/SupportTables.h"
#include "slices/MSliceLayer.h"
#include "slices/MSliceParams.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/contours/LayerFilters.h"
#include "slices/hatching/HatchCrossings.h"
#include "slices/hatching/SupportHatching.h"

MHistoryFile::MHistoryFile() { MakeScratchFile(); }

MHistoryFile::~MHistoryFile() {
  for (uint16_t s = 0; s < Count(); ++s) ResetSlot(s);
  RemoveScratchFile();
}

bool MHistoryFile::Fail(const MString& why) {
  error_ = why;
  return false;
}

const MHistoryFile::Slot* MHistoryFile::SlotAt(uint16_t slot) const {
  return slot < slots_.size() ? &slots_[slot] : nullptr;
}

void MHistoryFile::MakeScratchFile() {
  char directory[4096];
  if (!vx::platform::GetTempDirectory(directory, sizeof directory)) return;
  std::string pattern = std::string(directory) + "vx-history-XXXXXX";
  // The store writes its header line and opens the file again for reading and writing, which
  // empties it: the file stays empty for the store's life, nothing is written to it or read.
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) return;
  ::close(descriptor);
  scratch_ = pattern;
}

void MHistoryFile::RemoveScratchFile() {
  if (!scratch_.empty()) std::remove(scratch_.c_str());
  scratch_.clear();
}

bool MHistoryFile::AddInputFile(const MFileName& path, uint16_t type) {
  return AddInputFile(path.IsEmpty() ? "" : path.GetPath(), type);
}

bool MHistoryFile::AddInputFile(const char* path, uint16_t type) {
  if (slots_.size() >= kMaxSlots)
    return Fail(MString("%s: a support job reads at most %u files", path, unsigned(kMaxSlots)));
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
  if (file == nullptr) return Fail(MString("%s: layer files of type %u are unknown", path, type));
  if (!file->OpenRead(MFileName(path))) return Fail(MString("%s cannot be opened", path));
  const uint16_t s = Count();
  ZeroQuad header;
  if (!file->Scan(header, layers_, s)) {
    MString why("%s cannot be read: ", path);
    why += file->GetError();
    file->Close();
    ForgetLayersOf(s);
    return Fail(why);
  }
  Slot slot;
  // The heights of the file's two lowest layers give its thickness; its lowest and highest
  // layers its z range.
  const MSliceScanInfo* lowest = nullptr;
  const MSliceScanInfo* second = nullptr;
  for (const MSliceScanInfo* r = layers_.First(); r != nullptr && second == nullptr;
       r = MSortedList::Next(r)) {
    if (!r->HasLayer(s)) continue;
    (lowest == nullptr ? lowest : second) = r;
  }
  if (lowest == nullptr) {
    file->Close();
    ForgetLayersOf(s);
    return Fail(MString("%s holds no layer", path));
  }
  const MSliceScanInfo* highest = layers_.Last();
  while (!highest->HasLayer(s)) highest = MSortedList::Previous(highest);
  slot.thickness =
      second != nullptr ? int32_t(int64_t(second->z) - lowest->z) : kSingleLayerThickness;
  slot.minZ = lowest->z;
  slot.maxZ = highest->z;
  slot.box.minX = header.value[0];
  slot.box.minY = header.value[1];
  slot.box.maxX = header.value[2];
  slot.box.maxY = header.value[3];
  MSliceParams params(MSliceParams::kPartKind);
  file->GetParameters(params);
  slot.hatchSpacingX = params.hatchSpacingX;
  slot.hatchSpacingY = params.hatchSpacingY;
  slot.resolution = params.resolution;
  slot.path = MFileName(path);
  slot.type = type;
  slot.inUse = 1;
  slot.file = std::move(file);
  slots_.push_back(std::move(slot));
  Recount();
  return true;
}

bool MHistoryFile::GetLayer(const MSliceScanInfo* entry, uint16_t slot, MSliceLayer* layer) {
  Slot* at = slot < slots_.size() ? &slots_[slot] : nullptr;
  if (at == nullptr || at->file == nullptr)
    return Fail(MString("Slot %u of the input layers is not in use", unsigned(slot)));
  if (entry == nullptr || !entry->HasLayer(slot))
    return Fail(MString("%s has no layer at that height", at->path.GetPath()));
  layer->z = entry->z;
  MSliceFile& file = *at->file;
  if (!file.File().Seek(entry->Slot(slot).offset, 0) || !file.ReadLayer(*layer, true)) {
    MString why("The layer at z = %d of %s can no longer be read", entry->z, at->path.GetPath());
    if (*file.GetError() != '\0') {
      why += ": ";
      why += file.GetError();
    }
    return Fail(why);
  }
  return true;
}

uint16_t MHistoryFile::GetResolution(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->resolution : kEmptyResolution;
}

int32_t MHistoryFile::GetThickness(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->thickness : kEmptyThickness;
}

uint16_t MHistoryFile::GetType(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->type : kEmptyType;
}

int32_t MHistoryFile::GetHatchSpacingX(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->hatchSpacingX : -1;
}

int32_t MHistoryFile::GetHatchSpacingY(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->hatchSpacingY : -1;
}

MSliceBox MHistoryFile::GetBox(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->box : MSliceBox();
}

int32_t MHistoryFile::GetMinZ(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->minZ : INT32_MAX;
}

int32_t MHistoryFile::GetMaxZ(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->maxZ : INT32_MIN;
}

uint8_t MHistoryFile::GetSlotFlag(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->inUse : 0;
}

MFileName MHistoryFile::GetSlotName(uint16_t slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->path : MFileName();
}

bool MHistoryFile::SetSlotName(uint16_t slot, const char* path) {
  if (slot >= slots_.size()) return false;
  slots_[slot].path = MFileName(path);
  return true;
}

void MHistoryFile::ForgetLayersOf(uint16_t slot) {
  MSliceScanInfo* r = layers_.First();
  while (r != nullptr) {
    MSliceScanInfo* next = MSortedList::Next(r);
    r->ResetSlot(slot);
    if (r->IsEmpty()) layers_.Remove(r);
    r = next;
  }
}

void MHistoryFile::Recount() {
  box_ = MSliceBox();
  minZ_ = INT32_MAX;
  maxZ_ = INT32_MIN;
  for (const Slot& s : slots_) {
    if (!s.inUse) continue;
    box_.Unite(s.box);
    minZ_ = std::min(minZ_, s.minZ);
    maxZ_ = std::max(maxZ_, s.maxZ);
  }
}

void MHistoryFile::ResetSlot(uint16_t slot) {
  if (slot >= slots_.size()) return;
  Slot& s = slots_[slot];
  if (s.file != nullptr) s.file->Close();
  s = Slot();
  ForgetLayersOf(slot);
  Recount();
}

bool MHistoryFile::CloseSlot(uint16_t slot) {
  if (slot >= slots_.size() || slots_[slot].file == nullptr) return false;
  const bool closed = slots_[slot].file->Close();
  slots_[slot].file.reset();
  ResetSlot(slot);
  return closed;
}

void MHistoryFile::Reset() {
  for (Slot& s : slots_)
    if (s.file != nullptr) s.file->Close();
  slots_.clear();
  layers_.Clear();
  Recount();
  RemoveScratchFile();
  MakeScratchFile();
}

// --- Support generation ------------------------------------------------------------------

// The general path (BuildSupports) and the SSL path (BuildSupportsSsl) of
// the input layer store. Regions are support tables (SupportTables.h) on the support grid; the
// part's layers are visited from the top down and the support region is carried downwards.

namespace {

constexpr double kRadiansPerDegree = 3.14159265359 * (1.0 / 180.0);
// The lowest base layers stay solid: the perforation starts this far above the bottom.
constexpr int64_t kSolidBase = 20000;
// The most grid lines a table may have across a part.
constexpr int64_t kMaxGridLines = int64_t(1) << 20;

int32_t Clamp32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, int64_t(INT32_MIN) + 1, int64_t(INT32_MAX) - 1));
}

// |dz| / tan(angle) truncated toward zero → false when it does not fit int32.
bool LeanDistance(int64_t dz, float angle, int32_t* out) {
  const double d = std::fabs(double(dz)) / std::tan(double(angle) * kRadiansPerDegree);
  if (!std::isfinite(d) || d > double(INT32_MAX)) return false;
  *out = int32_t(d);
  return true;
}

// The grid origin below a part whose box starts at `minimum`: from spacing/2 down by whole
// spacings to the first position at or below the minimum, then one spacing further.
int32_t GridOrigin(int32_t spacing, int32_t minimum) {
  int64_t start = spacing / 2;
  if (start > minimum) {
    const int64_t steps = (start - minimum + spacing - 1) / spacing;
    start -= steps * spacing;
  }
  return Clamp32(start - spacing);
}

// The clean-up of a layer read from the input.
void CleanLayer(MSliceLayer& layer) {
  RemoveDuplicatePoints(layer.polylines, 3);
  layer.polylines.ClassifyContours();
  layer.polylines.ComputeOrientations();
}

// The support grid of one direction; the alternating start of the hatch collection stays off,
// so every table of a run has the same lines.
MHatchGrid SupportGrid(int32_t origin, int32_t spacing) {
  MHatchGrid grid;
  grid.spacing = spacing;
  grid.offset = origin;
  grid.alternateStart = false;
  return grid;
}

// The crossing tables of a polyline list on the support grid.
bool TableX(const MPolylineList& list, MSortedIntList* table, int32_t origin, int32_t spacing,
            const MIntList* extra) {
  MSortedIntList::Free(table);
  return CollectHatchCrossingsX(list, table, SupportGrid(origin, spacing), extra);
}

bool TableY(const MPolylineList& list, MSortedIntList* table, int32_t origin, int32_t spacing,
            const MIntList* extra) {
  MSortedIntList::Free(table);
  return CollectHatchCrossingsY(list, table, SupportGrid(origin, spacing), extra);
}

MSupportHatchParams HatchParamsOf(const MSliceParams& params) {
  MSupportHatchParams hatch;
  hatch.alternateHatching = params.alternateSupportHatching != 0;
  hatch.shortening = params.hatchShortening;
  hatch.shorteningFactor = params.shorteningFactor;
  hatch.pathGap = params.pathGap;
  hatch.connectionDistance = params.connectionDistance;
  return hatch;
}

// The perforation pattern's sweep: it stays in place for N layers at each end and moves by the
// layer's step in between.
class PerforationSweep {
 public:
  PerforationSweep(int64_t half, int64_t straightLayers) : half_(half), n_(straightLayers) {}

  void Advance(int64_t step) {
    switch (state_) {
      case 0:
        ++counter_;
        offset_ = 0;
        if (counter_ == n_) state_ = 1, counter_ = 0;
        break;
      case 1:
        offset_ += step;
        if (offset_ >= half_) state_ = 2;
        break;
      case 2:
        ++counter_;
        offset_ = half_ + 2;
        if (counter_ == n_) state_ = 3, counter_ = 0;
        break;
      default:
        offset_ -= step;
        if (offset_ <= 0) offset_ = 0, state_ = 0;
        break;
    }
  }
  int32_t Offset() const { return Clamp32(offset_); }

 private:
  const int64_t half_;
  const int64_t n_;
  int state_ = 0;
  int64_t counter_ = 0;
  int64_t offset_ = 0;
};

// The output of one support run: a work file beside the output, which takes the output's place
// only once it is complete. Destroyed before Commit, it leaves no file behind.
class SupportOutput {
 public:
  ~SupportOutput() {
    if (file_ != nullptr) file_->Close();
    if (!work_.empty()) std::remove(work_.c_str());
  }

  bool Open(const MPyloParams& params, const MFileName& output, MString* why) {
    target_ = output.GetPath();
    std::string pattern = target_ + ".work-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return Refuse(why, "cannot be created");
    ::close(descriptor);
    work_ = pattern;
    file_ = MSliceFile::Create(params.outputType);
    if (file_ == nullptr) return Refuse(why, "has no layer format");
    file_->SetParameters(params);
    if (!file_->OpenWrite(MFileName(work_.c_str())) || !file_->WriteHeader()) {
      return Refuse(why, file_->GetError());
    }
    return true;
  }

  bool Write(const MSliceLayer& layer, MString* why) {
    return file_->WriteLayer(layer, true, true) || Refuse(why, file_->GetError());
  }

  // Finish, trailer and close, then the work file replaces the output → false, the output as it
  // was, when a step failed.
  bool Commit(MString* why, bool* finishFailed) {
    *finishFailed = !file_->Finish();
    if (*finishFailed) return Refuse(why, file_->GetError());
    const bool ended = file_->WriteEnd();
    const bool closed = file_->Close();
    file_.reset();
    if (!ended || !closed) return Refuse(why, "cannot be completed");
    return Replace(why);
  }

 private:
  // A reason that is a sentence of its own (the layer writer's) follows one that names the file.
  bool Refuse(MString* why, const char* reason) {
    if (reason != nullptr && *reason >= 'A' && *reason <= 'Z')
      why->Format("The support file %s cannot be written. %s", target_.c_str(), reason);
    else
      why->Format("The support file %s %s", target_.c_str(), reason ? reason : "");
    return false;
  }

  bool Replace(MString* why) {
    FILE* in = std::fopen(work_.c_str(), "rb");
    if (in == nullptr) return Refuse(why, "cannot be read back");
    vx::platform::ReplacingFile out;
    bool copied =
        out.Open(target_.c_str(), true, 0666, vx::platform::ReplacingFile::SpecialTarget::kRefuse);
    char buffer[65536];
    while (copied) {
      const size_t n = std::fread(buffer, 1, sizeof buffer, in);
      if (n > 0 && std::fwrite(buffer, 1, n, out.Stream()) != n) copied = false;
      if (n < sizeof buffer) {
        copied = copied && std::ferror(in) == 0;
        break;
      }
    }
    std::fclose(in);
    if (!copied || !out.Commit()) {
      out.Abandon();
      return Refuse(why, "cannot be written");
    }
    return true;
  }

  std::string target_;
  std::string work_;
  std::unique_ptr<MSliceFile> file_;
};

// Ends the progress step on every way out.
struct ProgressStep {
  ProgressStep(double low, double high) { ProgressBeginStep(low, high, "Support building"); }
  ~ProgressStep() { ProgressEndStep(); }
  ProgressStep(const ProgressStep&) = delete;
  ProgressStep& operator=(const ProgressStep&) = delete;
};

// The first record at or above `from` (walking up) in which `slot` has a layer with
// z ≤ endHeight, or null; with `down` the walk goes down.
const MSliceScanInfo* FindLayer(const MSliceScanInfo* from, uint16_t slot, int32_t endHeight,
                                bool down) {
  for (const MSliceScanInfo* r = from; r != nullptr;
       r = down ? MSortedList::Previous(r) : MSortedList::Next(r)) {
    if (r->HasLayer(slot) && r->z <= endHeight) return r;
  }
  return nullptr;
}

}  // namespace

bool MHistoryFile::BuildSupports(MPyloParams& params, uint16_t slot, const MFileName& output) {
  MString why;
  if (!params.Usable(&why)) return Fail(why);
  if (slot >= Count() || slots_[slot].file == nullptr)
    return Fail(MString("Slot %u of the input layers is not in use", unsigned(slot)));
  const char* input = slots_[slot].path.GetPath();
  const int32_t xHatch = params.hatchSpacingX;
  const int32_t yHatch = params.hatchSpacingY;

  // 1. Support hatches are not shortened.
  params.hatchShortening = 0;
  params.shorteningFactor = 0;

  // 2. The two lowest part layers give the layer distance.
  const MSliceScanInfo* first = FindLayer(layers_.First(), slot, params.endHeight, false);
  const MSliceScanInfo* second =
      first ? FindLayer(MSortedList::Next(first), slot, params.endHeight, false) : nullptr;
  if (second == nullptr) {
    return Fail(MString("%s has fewer than two layers at or below %d", input, params.endHeight));
  }
  const int32_t zFirst = first->z;
  const int64_t t = int64_t(second->z) - zFirst;
  if (t > INT32_MAX) return Fail(MString("The layers of %s lie too far apart", input));
  params.layerThickness = int32_t(t);

  // 5. Grid origins below the part, 6. wall lengths.
  const MSliceBox box = slots_[slot].box;
  params.hatchOffsetX = GridOrigin(xHatch, box.minX);
  params.hatchOffsetY = GridOrigin(yHatch, box.minY);
  const int32_t startX = params.hatchOffsetX;
  const int32_t startY = params.hatchOffsetY;
  if (!box.IsEmpty() && ((int64_t(box.maxX) - startX) / xHatch > kMaxGridLines ||
                         (int64_t(box.maxY) - startY) / yHatch > kMaxGridLines)) {
    return Fail(MString("The support grid is too fine for %s", input));
  }
  if (params.connectWalls != 0) {
    if (xHatch > params.minSegmentLength) params.minSegmentLength = Clamp32(int64_t(xHatch) + 1);
    if (yHatch > params.minSegmentLength) params.minSegmentLength = Clamp32(int64_t(yHatch) + 1);
    params.minGap = params.minSegmentLength;
  }
  // 7. The kind code of the output's hatches.
  int8_t kind = 0;
  switch (params.outputType) {
    case MSliceFile::kCli:
      kind = 23;
      break;
    case MSliceFile::kSli:
      kind = 1;
      break;
    case MSliceFile::kFs:
      kind = 42;
      params.perforateBorders = 1;
      break;
    default:
      break;
  }

  // The base: k layer distances below the lowest part layer, not below 0.
  int64_t k = 0;
  if (params.supportHeight >= 0 && zFirst >= 0)
    k = std::min<int64_t>(zFirst, params.supportHeight) / t;
  if (k >= kMaxBaseLayers) {
    return Fail(MString("The support base of %s would take more than %lld layers", input,
                        static_cast<long long>(kMaxBaseLayers)));
  }
  const int64_t half = int64_t(xHatch / 2) - params.perforationLength;
  int32_t dpBase = 0;
  if (!LeanDistance(t, params.perforationAngle, &dpBase))
    return Fail(MString("PerforationAngle %g gives a distance beyond the int32 range",
                        double(params.perforationAngle)));

  // 3. The output.
  SupportOutput out;
  if (!out.Open(params, output, &why)) return Fail(why);

  // 4. The top.
  const MSliceScanInfo* upper = FindLayer(layers_.Last(), slot, params.endHeight, true);
  MSliceLayer u, c, w;
  if (!GetLayer(upper, slot, &u)) return false;
  CleanLayer(u);

  const MSupportHatchParams hatch = HatchParamsOf(params);
  auto perforate = [&](MSortedIntList* xTable, MSortedIntList* yTable, int32_t offset) {
    if (params.perforateBorders != 0) {
      return PerforateTableBorders(xTable, params.perforationLength, offset, startY, yHatch) &&
             PerforateTableBorders(yTable, params.perforationLength, offset, startX, xHatch);
    }
    return PerforateTable(xTable, params.perforationLength, offset, startY, yHatch) &&
           PerforateTable(yTable, params.perforationLength, offset, startX, xHatch);
  };
  auto connect = [&](MSortedIntList* h2, MSortedIntList* v2) {
    if (params.connectWalls == 0) return true;
    return (h2->count == 0 || ConnectCrossingWalls(*h2, v2, params)) &&
           (v2->count == 0 || ConnectCrossingWalls(*v2, h2, params));
  };
  const char* memory = "Not enough memory to build the supports";

  MIntList extraX, extraY;
  struct ExtraLists {
    MIntList* x;
    MIntList* y;
    ~ExtraLists() {
      MIntList::Clear(x);
      MIntList::Clear(y);
    }
  } extraOwner{&extraX, &extraY};
  MSortedIntList sx, sy, h0, h1, h2, v0, v1, v2;
  // 9h. The history: H2 and V2 become the union of this step's region and the two before.
  auto history = [&](const MSortedIntList& x, const MSortedIntList& y) {
    h2 = std::move(h1);
    h1 = std::move(h0);
    v2 = std::move(v1);
    v1 = std::move(v0);
    return CopyTable(&h0, x) && CopyTable(&v0, y) && UniteTables(&h1, h0) && UniteTables(&h2, h1) &&
           UniteTables(&v1, v0) && UniteTables(&v2, v1);
  };
  auto widen = [&](MSortedIntList* x, MSortedIntList* y) {
    return WidenAndCloseIntervals(x, params.minSegmentLength, params.minGap) &&
           WidenAndCloseIntervals(y, params.minSegmentLength, params.minGap);
  };

  const double zLow = layers_.First()->z;
  const double zHigh = layers_.Last()->z;
  ProgressStep step(zLow, zHigh);
  PerforationSweep sweep(half, params.numberStraightLayers);

  // 9. Every lower layer, from the top down.
  for (const MSliceScanInfo* lower = FindLayer(MSortedList::Previous(upper), slot, INT32_MAX, true);
       lower != nullptr; lower = FindLayer(MSortedList::Previous(lower), slot, INT32_MAX, true)) {
    if (!GetLayer(lower, slot, &c)) return false;
    ProgressSetPosition(zLow + zHigh - c.z);
    c.polylines.ClassifyContours();
    c.polylines.ComputeOrientations();
    CleanLayer(c);

    // a. Extra lines, b. the grown layer.
    if (!AddLinesForSmallContours(&extraX, &extraY, u.polylines, params))
      return Fail(MString("%s", memory));
    const int64_t dz = int64_t(u.z) - c.z;
    int32_t d = 0;
    int32_t dp = 0;
    if (!LeanDistance(dz, params.supportAngle, &d) ||
        !LeanDistance(dz, params.perforationAngle, &dp)) {
      return Fail(MString("The layers of %s at z = %d and %d lie too far apart for the angles",
                          input, u.z, c.z));
    }
    MPolylineList g;
    // c. The tables of the layers.
    MSortedIntList ux1, ux2, cx, gx, uy1, uy2, cy, gy;
    bool ok =
        OffsetLayer(g, c.polylines, d) && TableX(u.polylines, &ux1, startX, xHatch, &extraX) &&
        TableX(c.polylines, &cx, startX, xHatch, &extraX) &&
        TableX(g, &gx, startX, xHatch, &extraX) &&
        TableY(u.polylines, &uy1, startY, yHatch, &extraY) &&
        TableY(c.polylines, &cy, startY, yHatch, &extraY) &&
        TableY(g, &gy, startY, yHatch, &extraY) && CopyTable(&ux2, ux1) && CopyTable(&uy2, uy1);
    // d., e. What of U overhangs C further than a wall can lean joins the support region.
    ok = ok && SubtractTables(&ux1, gx) && SubtractTables(&ux2, cx) &&
         KeepTouchedIntervals(&ux2, ux1) && UniteTables(&sx, ux2);
    ok = ok && SubtractTables(&uy1, gy) && SubtractTables(&uy2, cy) &&
         KeepTouchedIntervals(&uy2, uy1) && UniteTables(&sy, uy2);
    // f. The region stops where the grown part is.
    ok = ok && SubtractTables(&sx, gx) && SubtractTables(&sy, gy);
    if (!ok) return Fail(MString("%s", memory));
    // g. Extra lines whose line holds no support go.
    if (sx.count > 0) FilterLineList(&extraX, sx);
    if (sy.count > 0) FilterLineList(&extraY, sy);
    // h., i.
    ok = history(sx, sy) && widen(&h2, &v2) && connect(&h2, &v2) && widen(&h2, &v2);
    // j. No support within xyOffset of U's walls.
    if (ok && params.xyOffset != 0) {
      MPolylineList e;
      MSortedIntList ex, ey, ux, uy;
      ok = OffsetLayer(e, u.polylines, params.xyOffset) &&
           TableX(e, &ex, startX, xHatch, &extraX) &&
           TableX(u.polylines, &ux, startX, xHatch, &extraX) &&
           TableY(e, &ey, startY, yHatch, &extraY) &&
           TableY(u.polylines, &uy, startY, yHatch, &extraY) && SubtractTables(&ex, ux) &&
           SubtractTables(&ey, uy) && SubtractTables(&h2, ex) && SubtractTables(&v2, ey);
    }
    // k., l. Perforation.
    sweep.Advance(dp);
    ok = ok && perforate(&h2, &v2, sweep.Offset());
    if (!ok) return Fail(MString("%s", memory));
    // m. The support layer at U's height.
    w.z = u.z;
    if (!SupportTablesToLayer(w, hatch, h2, v2, kind)) return Fail(MString("%s", memory));
    if (!out.Write(w, &why)) return Fail(why);
    w.Clear();
    // n. C becomes U.
    u.Clear();
    std::swap(u, c);
  }

  // 10. The whole underside of the lowest part layer needs support.
  {
    MSortedIntList ux, uy;
    bool ok = TableX(u.polylines, &ux, startX, xHatch, &extraX) &&
              TableY(u.polylines, &uy, startY, yHatch, &extraY) && UniteTables(&sx, ux) &&
              UniteTables(&sy, uy) && widen(&sx, &sy) && history(sx, sy) && connect(&h2, &v2) &&
              widen(&h2, &v2);
    if (!ok) return Fail(MString("%s", memory));
  }

  // 11. The base, from the lowest part layer down to k layer distances below it.
  for (int64_t j = 0; j <= k; ++j) {
    const int64_t z = int64_t(u.z) - j * t;
    sweep.Advance(dpBase);
    MSortedIntList tx, ty;
    bool ok = CopyTable(&tx, h2) && CopyTable(&ty, v2);
    if (ok && z > int64_t(zFirst) - k * t + kSolidBase) ok = perforate(&tx, &ty, sweep.Offset());
    w.z = int32_t(z);
    ok = ok && SupportTablesToLayer(w, hatch, tx, ty, kind);
    if (!ok) return Fail(MString("%s", memory));
    if (!out.Write(w, &why)) return Fail(why);
    w.Clear();
  }

  // 12. The finish step puts the layers into ascending order.
  bool finishFailed = false;
  if (!out.Commit(&why, &finishFailed)) {
    if (finishFailed) {
      MessageBoxF(16, "Not Enough disk space to create final Support file");
      return Fail(MString());
    }
    return Fail(why);
  }
  return true;
}

bool MHistoryFile::BuildSupportsSsl(MPyloParams& params, uint16_t slot, const MFileName& output) {
  MString why;
  if (!params.Usable(&why)) return Fail(why);
  if (slot >= Count() || slots_[slot].file == nullptr)
    return Fail(MString("Slot %u of the input layers is not in use", unsigned(slot)));
  const char* input = slots_[slot].path.GetPath();
  const int32_t xHatch = params.hatchSpacingX;

  // 1., 2. The grid lines and the halfway lines between them.
  params.hatchOffsetX = GridOrigin(xHatch, slots_[slot].box.minX);
  const int32_t startX = params.hatchOffsetX;
  const int32_t halfwayX = Clamp32(int64_t(startX) + xHatch / 2);
  if (!slots_[slot].box.IsEmpty() &&
      (int64_t(slots_[slot].box.maxX) - startX) / xHatch > kMaxGridLines) {
    return Fail(MString("The support grid is too fine for %s", input));
  }
  // 3.
  params.minSegmentLength = Clamp32(2 * int64_t(params.xyOffset));
  params.minGap = params.supConnectLen;

  // 4. The lowest and the highest part layer, and the one below the highest.
  const MSliceScanInfo* lowest = FindLayer(layers_.First(), slot, params.endHeight, false);
  const MSliceScanInfo* upper = FindLayer(layers_.Last(), slot, params.endHeight, true);
  const MSliceScanInfo* below =
      upper ? FindLayer(MSortedList::Previous(upper), slot, INT32_MAX, true) : nullptr;
  if (below == nullptr) {
    return Fail(MString("%s has fewer than two layers at or below %d", input, params.endHeight));
  }
  const int32_t zFirst = lowest->z;
  const int32_t zTop = upper->z;
  if (int64_t(zTop) - below->z > INT32_MAX)
    return Fail(MString("The layers of %s lie too far apart", input));
  params.layerThickness = zTop - below->z;
  // 7. The connection distance of the support path: 3.8 grid spacings.
  params.connectionDistance = Clamp32(int64_t(double(xHatch) * double(3.8f)));

  MSliceLayer u, c, w;
  if (!GetLayer(upper, slot, &u)) return false;
  CleanLayer(u);
  const char* memory = "Not enough memory to build the supports";
  // 5.
  MSortedIntList ux, s;
  if (!TableX(u.polylines, &ux, startX, xHatch, nullptr)) return Fail(MString("%s", memory));

  // 6. The output.
  SupportOutput out;
  if (!out.Open(params, output, &why)) return Fail(why);
  ProgressStep step(zFirst, zTop);
  const MSupportHatchParams hatch = HatchParamsOf(params);

  // 8. Every lower layer, from the second highest down.
  int64_t zLast = zTop;
  int64_t dist = params.layerThickness;
  for (const MSliceScanInfo* lower = below; lower != nullptr;
       lower = FindLayer(MSortedList::Previous(lower), slot, INT32_MAX, true)) {
    ProgressSetPosition(double(zTop) + zFirst - lower->z);
    if (!GetLayer(lower, slot, &c)) return false;
    CleanLayer(c);
    int32_t d = 0;
    if (!LeanDistance(int64_t(u.z) - c.z, params.supportAngle, &d)) {
      return Fail(MString("The layers of %s at z = %d and %d lie too far apart for the angles",
                          input, u.z, c.z));
    }
    // a. The grown layer and the clearance around the part.
    MPolylineList g, e;
    MSortedIntList cx, gx, ex, t1, t2;
    bool ok = OffsetLayer(g, c.polylines, d) && OffsetLayer(e, c.polylines, params.xyOffset) &&
              TableX(c.polylines, &cx, startX, xHatch, nullptr) &&
              TableX(g, &gx, startX, xHatch, nullptr) &&
              TableX(e, &ex, halfwayX, xHatch, nullptr) &&
              // b., c. The overhang joins the region, which stops where the grown part is.
              CopyTable(&t1, ux) && CopyTable(&t2, ux) && SubtractTables(&t1, gx) &&
              SubtractTables(&t2, cx) && KeepTouchedIntervals(&t2, t1) && UniteTables(&s, t2) &&
              SubtractTables(&s, gx) &&
              WidenAndCloseIntervals(&s, params.minSegmentLength, params.minGap) &&
              // d. What the widening pushed back into the grown part goes again.
              SubtractTables(&s, gx);
    if (!ok) return Fail(MString("%s", memory));
    // e. The support layer at C's height; the lowest part layer gets its own below.
    if (c.z != zFirst) {
      w.z = c.z;
      zLast = c.z;
      dist = int64_t(u.z) - c.z;
      MSortedIntList t3;
      // The path runs the lines from the last (reverse) and its walls along y (vertical).
      if (!CopyTable(&t3, s) || !SupportTablesToPath(w.hatches, t3, ex, hatch, true, true, 0))
        return Fail(MString("%s", memory));
      if (!out.Write(w, &why)) return Fail(why);
      w.Clear();
    }
    // f. C becomes U.
    u.Clear();
    std::swap(u, c);
    if (!TableX(u.polylines, &ux, startX, xHatch, nullptr)) return Fail(MString("%s", memory));
  }

  // 9. The underside of the lowest part layer.
  {
    MSortedIntList t3;
    const bool ok = UniteTables(&s, ux) && WidenAndCloseIntervals(&s, 0, params.supConnectLen) &&
                    CopyTable(&t3, s) &&
                    // As the support path: from the last line, walls along y, kind 0.
                    SupportTablesToHatches(w.hatches, t3, hatch, true, true, 0);
    if (!ok) return Fail(MString("%s", memory));
  }

  // 10. The base: one layer distance below the last written layer, down to supportHeight.
  const int64_t zStart = zLast - dist;
  const int64_t layers =
      zStart >= params.supportHeight ? (zStart - params.supportHeight) / dist + 1 : 0;
  if (layers > kMaxBaseLayers) {
    return Fail(MString("The support base of %s would take more than %lld layers", input,
                        static_cast<long long>(kMaxBaseLayers)));
  }
  for (int64_t j = 0; j < layers; ++j) {
    w.z = int32_t(zStart - j * dist);
    if (!out.Write(w, &why)) return Fail(why);
  }
  w.Clear();

  // 11.
  bool finishFailed = false;
  if (!out.Commit(&why, &finishFailed)) return Fail(why);
  return true;
}
