#include "imaging/VisBar2DModel.h"

#include <algorithm>
#include <limits>

#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

namespace {

constexpr int32_t kShadesBit = 1;
constexpr int32_t kMasksBit = 2;

int16_t Saturated16(int32_t v) {
  return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                     std::numeric_limits<int16_t>::max()));
}

bool IsMode(int32_t mode) { return mode >= 0 && mode < VisBar2DModel::kModeCount; }

}  // namespace

VisBar2DModel::Change VisBar2DModel::OnHint(MUpdateBase& hint) {
  Change change;
  if (hint.IsSentBy(bar_)) return change;
  if (auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo))) {
    const int32_t sub = info->GetSubCode();
    switch (info->GetCode()) {
      case MUpdateInfo::kMask:
        document_ = hint.GetDocument();
        if (info->IsSet(0)) segmentation_ = static_cast<MSegmentation*>(info->GetPointer(0));
        if ((sub & MUpdateInfo::kMaskDisplaySet) != 0) shown_ = uint32_t(info->GetInt(2));
        Rebuild();
        change.list = true;
        break;
      case MUpdateInfo::kGreyWindow:
        document_ = hint.GetDocument();
        rangeMaximum_ = info->GetInt(1);
        change.range = change.data = true;
        break;
      case MUpdateInfo::kContrast:
        document_ = hint.GetDocument();
        low_ = Saturated16(info->GetInt(1));
        high_ = Saturated16(info->GetInt(2));
        change.window = change.data = true;
        break;
      case MUpdateInfo::kDisplayChoices2D:
        document_ = hint.GetDocument();
        if ((sub & kShadesBit) != 0 && IsMode(info->GetInt(0))) shadesMode_ = info->GetInt(0);
        if ((sub & kMasksBit) != 0 && IsMode(info->GetInt(1))) masksMode_ = info->GetInt(1);
        change.data = true;
        break;
      case MUpdateInfo::kDocumentClosing:
        if (document_ == nullptr || hint.GetDocument() != document_) break;
        document_ = nullptr;
        segmentation_ = nullptr;
        rows_.clear();
        selectedRow_ = -1;
        change.clear = true;
        break;
      default:
        break;
    }
    return change;
  }
  auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse));
  if (mouse == nullptr || mouse->temporaryFlag != 0) return change;
  document_ = hint.GetDocument();
  if (hint.Cast(&MUpdateMouseThreshold::classMUpdateMouseThreshold) != nullptr) {
    change.disableCombos = true;
  } else {
    change.enableCombos = change.sendModes = true;
  }
  return change;
}

void VisBar2DModel::Rebuild() {
  rows_.clear();
  selectedRow_ = -1;
  if (segmentation_ == nullptr) return;
  const uint16_t current = segmentation_->GetCurrent();
  for (uint16_t i = 0; i < MMaskTable::kMaskCount && rows_.size() < size_t(kButtons); ++i) {
    const MMask* mask = segmentation_->GetMask(i);
    if (mask == nullptr || !mask->IsUsed()) continue;
    if (i == current) selectedRow_ = int32_t(rows_.size());
    rows_.push_back({i, mask->GetName(), mask->GetColor().GetColorRef(),
                     (shown_ >> i) & 1u ? kShownPicture : kHiddenPicture});
  }
}

int32_t VisBar2DModel::SelectedRow() const {
  if (rows_.empty()) return -1;
  return selectedRow_ >= 0 ? selectedRow_ : 0;
}

void VisBar2DModel::Source(MUpdateInfo& hint) const {
  hint.Clear();
  hint.SetSource(bar_, document_);
}

void VisBar2DModel::MakeMasksHint(int32_t subCode, uint16_t mask, MUpdateInfo& hint) const {
  Source(hint);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(subCode);
  hint.SetPointer(0, segmentation_);
  hint.SetInt(1, mask);
  hint.SetInt(2, int32_t(shown_));
}

bool VisBar2DModel::PressShow(int k, MUpdateInfo& hint) {
  if (segmentation_ == nullptr || k < 0 || size_t(k) >= rows_.size()) return false;
  const uint16_t mask = rows_[size_t(k)].mask;
  if (mask == segmentation_->GetCurrent()) return false;
  shown_ ^= 1u << mask;
  MakeMasksHint(MUpdateInfo::kMaskDisplaySet, mask, hint);
  Rebuild();
  return true;
}

bool VisBar2DModel::SelectActive(uint16_t mask, MUpdateInfo& hint) {
  if (segmentation_ == nullptr) return false;
  const bool listed = std::any_of(rows_.begin(), rows_.end(),
                                  [mask](const Row& row) { return row.mask == mask; });
  if (!listed || !segmentation_->SetCurrent(mask)) return false;
  shown_ |= 1u << mask;
  MakeMasksHint(MUpdateInfo::kMaskActive, mask, hint);
  Rebuild();
  return true;
}

void VisBar2DModel::ChooseShades(int32_t mode, MUpdateInfo& hint) {
  if (IsMode(mode)) shadesMode_ = mode;
  Source(hint);
  hint.SetCode(MUpdateInfo::kDisplayChoices2D);
  hint.SetSubCode(kShadesBit);
  hint.SetInt(0, shadesMode_);
}

void VisBar2DModel::ChooseMasks(int32_t mode, MUpdateInfo& hint) {
  if (IsMode(mode)) masksMode_ = mode;
  Source(hint);
  hint.SetCode(MUpdateInfo::kDisplayChoices2D);
  hint.SetSubCode(kMasksBit);
  hint.SetInt(1, masksMode_);
}

bool VisBar2DModel::MoveWindow(int16_t low, int16_t high, MUpdateInfo& hint) {
  low_ = low;
  high_ = high;
  if (document_ == nullptr) return false;
  Source(hint);
  hint.SetCode(MUpdateInfo::kContrast);
  hint.SetInt(0, 1);
  hint.SetInt(1, low);
  hint.SetInt(2, high);
  return true;
}

void VisBar2DModel::MakeModesHint(MUpdateInfo& hint) const {
  Source(hint);
  hint.SetCode(MUpdateInfo::kDisplayChoices2D);
  hint.SetSubCode(kShadesBit | kMasksBit);
  hint.SetInt(0, shadesMode_);
  hint.SetInt(1, masksMode_);
}
