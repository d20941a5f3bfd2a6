// The document's reactions to the segmentation hints (contrast, threshold, masks, region
// growing, cavity fill) and the default thresholding of a mask.
#include <cmath>

#include "app/AppSettings.h"
#include "app/MProgress.h"
#include "foundation/MImageOrder.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "imaging/MSegmentation.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"

namespace {

// One counter for the whole process, not one per document. Callers change it through the reference
// that ViewsIn3D returns.
int32_t viewsIn3D = 0;

// The seed coordinate of a hint slot: rounded to the nearest voxel, saturated to 16 bits.
uint16_t SeedCoordinate(float value) {
  // Adding a half before truncating rounds to the nearest voxel: 41.6 becomes 42.1 and then 42.
  // The next line turns a negative result into 0 and 70000 into 65535, where a bare cast would
  // wrap around.
  const int32_t rounded = TruncateToInt(value + 0.5f);
  return static_cast<uint16_t>(rounded < 0 ? 0 : rounded > 0xFFFF ? 0xFFFF : rounded);
}

}  // namespace

int32_t& MDocument::ViewsIn3D() { return viewsIn3D; }

// The data count as gone when both conditions hold: a 3D view is counted and the unload setting is
// on. Either one alone leaves them available.
bool MDocument::IsImageDataAvailable() { return !(viewsIn3D > 0 && GetUnload2D()); }

bool MDocument::ThresholdDefault(uint16_t index) {
  MSegmentation* segmentation = project_.FindSegmentation();
  MMask* mask = segmentation != nullptr ? segmentation->GetMask(index) : nullptr;
  if (mask == nullptr) return false;
  uint16_t low = mask->GetLow(0);
  const uint16_t high = mask->GetHigh(0);
  // A low bound above storedHigh is replaced by half of storedHigh: with storedHigh at 1000, a low
  // of 1250 becomes 500. The high bound is kept.
  if (low > project_.storedHigh) low = project_.storedHigh / 2;
  // The mask keeps its old flag during the calculation and gets 1 after success. ChecksOf3DD and
  // Open read 0 as not thresholded, so a failed run must not set it.
  const uint8_t flag = mask->GetFlag();
  mask->SetThreshold(low, high, 0, flag);
  if (!project_.CalculateThresholds(index, nullptr, 0)) {
    WarningBox("Mask %s could not be thresholded.", mask->GetName().c_str());
    return false;
  }
  mask->SetThreshold(low, high, 0, 1);
  return true;
}

// Works on the current mask, with the bounds taken from slots 0 and 1 of the hint.
void MDocument::OnThreshold(MUpdateInfo& hint) {
  MSegmentation* segmentation = project_.FindSegmentation();
  if (segmentation == nullptr) return;
  const uint16_t index = segmentation->GetCurrent();
  MMask* mask = segmentation->GetMask(index);
  if (mask == nullptr) return;
  const int32_t low = hint.GetInt(0), high = hint.GetInt(1);
  // Bounds are clamped to 0..4095 before they are narrowed to 16 bits: -20 becomes 0 and 5000
  // becomes 4095.
  const auto grey = [](int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 4095 ? 4095 : v); };
  const uint8_t flag = mask->GetFlag();
  mask->SetThreshold(grey(low), grey(high), 0, flag);
  ProgressBegin("Thresholding all slices", false);
  const bool done = project_.CalculateThresholds(index, nullptr, 0);
  ProgressEnd();
  if (!done) {
    WarningBox("Mask %s could not be thresholded.", mask->GetName().c_str());
    return;
  }
  mask->SetThreshold(grey(low), grey(high), 0, 1);
  modified_ = true;
}

void MDocument::OnMask(MUpdateInfo& hint) {
  MSegmentation* segmentation = project_.FindSegmentation();
  if (segmentation == nullptr) return;
  switch (hint.GetSubCode()) {
    case MUpdateInfo::kMaskCreate: {
      // A 1 in slot 1 asks for default thresholding, which needs the image data. The test stands
      // before AllocateMask, so a refusal takes up no mask.
      const bool thresholds = hint.GetInt(1) == 1;
      if (thresholds && !IsImageDataAvailable()) {
        InfoBox("%s",
                "Impossible to create a new mask while the image files have been unloaed.\n"
                "Please de-activate all 3D views.");
        return;
      }
      const uint16_t index = segmentation->AllocateMask();
      // An index at or beyond kMaskCount is how a full table is reported.
      if (!(index < MMaskTable::kMaskCount)) {
        InfoBox("%s", "Sorry, no more free masks available.");
        return;
      }
      if (thresholds) {
        ProgressBegin("Thresholding new mask with default values.", false);
        ThresholdDefault(index);
        ProgressEnd();
      }
      modified_ = true;
      break;
    }
    case MUpdateInfo::kMaskActive:
      modified_ = true;
      break;
    case MUpdateInfo::kMaskDelete: {
      const int32_t index = hint.GetInt(1);
      // The range is tested before the cast, since 65536 narrowed to 16 bits would be 0 and reset
      // the wrong mask.
      if (index >= 0 && index <= 0xFFFF && segmentation->ResetMask(static_cast<uint16_t>(index)))
        modified_ = true;
      break;
    }
    // kMaskContents, which OnGrowOrFill sends, ends here and changes nothing in the document.
    default:
      break;
  }
}

// Region growing and cavity filling share everything but the final call and the multi-layer
// setting they consult. The seed comes from slots 1 to 3 of the hint; slot 4 matters in
// single-layer mode alone.
void MDocument::OnGrowOrFill(MUpdateInfo& hint, bool fill) {
  MSegmentation* segmentation = project_.FindSegmentation();
  if (segmentation == nullptr || segmentation->GetZSize() == 0) return;
  const uint16_t x = SeedCoordinate(hint.GetFloat(1));
  const uint16_t y = SeedCoordinate(hint.GetFloat(2));
  uint16_t z = SeedCoordinate(hint.GetFloat(3));
  // When a slice order is set, the seed's z is translated through it; x and y are used as they
  // come.
  if (const MImageOrder* order = segmentation->GetSliceOrder().GetPtr() != nullptr
                                     ? segmentation->GetSliceOrder().Get()
                                     : nullptr)
    z = order->GetIndex(z);
  // The limits are inclusive, so 512 columns give 0..511. A z size of 0 was turned away above,
  // because 0 - 1 would wrap to 65535.
  uint16_t box[6] = {0, uint16_t(segmentation->GetXSize() - 1), 0,
                     uint16_t(segmentation->GetYSize() - 1), 0,
                     uint16_t(segmentation->GetZSize() - 1)};
  const uint8_t multiLayer =
      fill ? segmentation->GetCavityMultiLayer() : segmentation->GetGrowMultiLayer();
  // In single-layer mode the box collapses to the seed's own layer: type 1 fixes z and type 3
  // fixes y. Any other type is refused with a message.
  if (multiLayer == 0) {
    const int32_t type = hint.GetInt(4);
    if (type == 1) {
      box[4] = box[5] = z;
    } else if (type == 3) {
      box[2] = box[3] = y;
    } else {
      WarningBoxRes(61466);
      return;
    }
  }
  const uint16_t source = segmentation->GetSource() == MMaskTable::kCurrentMask
                              ? segmentation->GetCurrent()
                              : segmentation->GetSource();
  // No target: a new mask in the first free slot.
  uint16_t target = segmentation->GetTarget();
  if (target == MMaskTable::kNoMask) target = segmentation->FindFreeMask();
  // Covers a table with no free slot left as well as a source or target that names no mask.
  if (!(source < MMaskTable::kMaskCount) || !(target < MMaskTable::kMaskCount)) return;
  // Asked before the operation runs. It also holds when the caller named the first free slot as
  // target.
  const bool newTarget = target == segmentation->FindFreeMask();
  ProgressBegin(fill ? "Filling cavity" : "Performing region growing", false);
  const uint32_t sourceBit = segmentation->GetMaskBit(source);
  const uint32_t targetBit = segmentation->GetMaskBit(target);
  const bool done =
      fill ? segmentation->CavityFill(x, y, z, sourceBit, targetBit, box[0], box[1], box[2],
                                      box[3], box[4], box[5])
           : segmentation->RegionGrow(x, y, z, sourceBit, targetBit, box[0], box[1], box[2],
                                      box[3], box[4], box[5]);
  ProgressEnd();
  if (!done) return;
  if (newTarget) {
    MUpdateInfo create(this);
    create.SetCode(MUpdateInfo::kMask);
    create.SetSubCode(MUpdateInfo::kMaskCreate);
    create.SetPointer(0, segmentation);
    // With 0 here the create branch of OnMask allocates the mask but runs no default thresholding,
    // which would replace the voxels just computed.
    create.SetInt(1, 0);
    create.Send();
    const MMask* from = segmentation->GetMask(source);
    // The target takes over the bounds of its source, and flag 1 marks it as thresholded, so
    // ChecksOf3DD does not refuse it for a missing threshold.
    segmentation->GetMask(target)->SetThreshold(from->GetLow(0), from->GetHigh(0), 0, 1);
    MUpdateInfo contents(this);
    contents.SetCode(MUpdateInfo::kMask);
    contents.SetSubCode(MUpdateInfo::kMaskContents);
    contents.SetPointer(0, segmentation);
    contents.SetInt(1, target);
    contents.Send();
  }
  modified_ = true;
}
