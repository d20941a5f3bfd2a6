#pragma once
// MLabelPlacement: the label state of one slice conversion run. For each slice it finds the
// labels whose slab contains the slice, keeps the frames that fit the label image and draws
// them into it as rectangle distance images (SliceImageHelpers.h), which the conversion merges
// into the slice so that the labels are engraved or embossed.
//
// A label whose frame leaves the label image is not drawn on that slice; the first slice on
// which a label fails reports it once with "Failed placing label %s". The failure counters
// add one for each side outside the image on every failing slice and are never reset during
// the run, so a frame crossing two borders on its first failing slice counts 2 and is not
// reported.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/MImage.h"
#include "surface/labels/MLabelSet.h"

class MLabelPlacement {
 public:
  // A placed frame: minX, minY, maxX, maxY in pixels.
  using Box = std::array<int32_t, 4>;

  MLabelPlacement() = default;
  MLabelPlacement(const MLabelPlacement&) = delete;
  MLabelPlacement& operator=(const MLabelPlacement&) = delete;

  // A new 16-bit label image of width × height pixels replaces the previous one → false, with
  // no label image, for a zero size or when memory ran out.
  bool CreateImage(uint16_t width, uint16_t height);
  // For each used slot whose slab contains z (zBottom ≤ z ≤ zTop) takes the frame layer's box;
  // each side outside the label image adds 1 to the slot's failure counter, a box with no side
  // outside is placed. Slots whose counter became exactly 1 on this call are reported. The
  // placed boxes replace the previous ones and, when there are any, the label image becomes
  // the per-pixel maximum of their distance images. changed is set to true. → true when at
  // least one box was placed; false without any, also when there is no label image, and when
  // memory for drawing a second box ran out.
  bool PlaceLabels(const MLabelSet& set, float z, bool& changed);
  // The number of frames placed on the last slice.
  int32_t GetCount() const { return static_cast<int32_t>(boxes_.size()); }
  const std::vector<Box>& GetBoxes() const { return boxes_; }
  // Frees the boxes; the count becomes 0.
  void FreeBoxes();
  // The label image; null before CreateImage.
  MImage16* GetLabelImage() const { return image_.get(); }
  int32_t GetFailureCount(int32_t slot) const;

 private:
  std::vector<Box> boxes_;
  std::unique_ptr<MImage16> image_;
  int32_t failures_[kLabelSlots] = {};
};
