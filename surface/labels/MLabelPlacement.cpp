/*
 * Selects the labels that lie on a slice and turns their frames into one distance image.
 * CreateImage has to come before PlaceLabels, since a frame is tested against that image and drawn
 * into it. PlaceLabels replaces the box list on each call, while the failure counters carry over
 * from slice to slice.
 */
#include "surface/labels/MLabelPlacement.h"

#include <new>

#include "foundation/MessageBoxes.h"
#include "surface/contours/SliceImageHelpers.h"

bool MLabelPlacement::CreateImage(uint16_t width, uint16_t height) {
  image_.reset();
  if (width == 0 || height == 0) return false;
  auto image = std::unique_ptr<MImage16>(new (std::nothrow) MImage16);
  if (!image || !image->Allocate(height, width)) return false;
  image_ = std::move(image);
  return true;
}

bool MLabelPlacement::PlaceLabels(const MLabelSet& set, float z, bool& changed) {
  changed = true;
  std::vector<Box> placed;
  if (image_) {
    const int32_t columns = image_->GetColumns();
    const int32_t rows = image_->GetRows();
    for (int32_t i = 0; i < kLabelSlots; ++i) {
      const MLabelFont& label = set.labels[i];
      if (set.IsSlotFree(i) || !(label.zBottom <= z && z <= label.zTop)) continue;
      const MSliceBox& frame = label.frameLayer.box;
      // Maxima are inclusive: with 200 columns, maxX 199 fits and 200 counts as one side outside.
      const int32_t outside =
          (frame.minX < 0) + (frame.minY < 0) + (frame.maxX >= columns) + (frame.maxY >= rows);
      const bool firstFailure = failures_[i] == 0;
      failures_[i] += outside;
      if (outside == 0)
        placed.push_back({frame.minX, frame.minY, frame.maxX, frame.maxY});
      else if (firstFailure && failures_[i] == 1)
        WarningBox("Failed placing label %s", label.text);
    }
  }
  // The list is replaced before drawing, so it holds every fitting frame even if the scratch
  // allocation below fails.
  boxes_ = std::move(placed);
  if (boxes_.empty()) return false;

  RectangleDistanceImage(image_.get(), boxes_[0][0], boxes_[0][1], boxes_[0][2], boxes_[0][3]);
  if (boxes_.size() > 1) {
    MImage16 scratch(image_->GetRows(), image_->GetColumns());
    if (!scratch.HoldsBuffer()) return false;
    for (size_t b = 1; b < boxes_.size(); ++b) {
      RectangleDistanceImage(&scratch, boxes_[b][0], boxes_[b][1], boxes_[b][2], boxes_[b][3]);
      CombineImages(image_.get(), &scratch);
    }
  }
  return true;
}

void MLabelPlacement::FreeBoxes() {
  boxes_.clear();
  boxes_.shrink_to_fit();
}

int32_t MLabelPlacement::GetFailureCount(int32_t slot) const {
  return slot >= 0 && slot < kLabelSlots ? failures_[slot] : 0;
}
