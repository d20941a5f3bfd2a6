/*
 * Keeps the source and target lists of a mask tool bar in step with a document's mask table and
 * carries the user's choices back into it. Outside changes enter through OnHint, which rebuilds
 * the lists with Refill or just moves the selections. User actions write the table first and then
 * announce it through SendSettings, so a receiver finds the new values there. The table belongs to
 * the document: the pointer is borrowed from hints and dropped when that document closes.
 */
#include "imaging/MaskToolBarModel.h"

#include <utility>

#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseCavity.h"
#include "imaging/MUpdateMouseRegGrow.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

// One code serves both for sending and for recognising settings hints, so a bar follows another
// sender of its own tool's settings and ignores those of the twin tool.
int32_t MaskToolBarModel::SettingsCode() const {
  return tool_ == Tool::kRegionGrowing ? MUpdateInfo::kRegionGrowingSettings
                                       : MUpdateInfo::kCavityFillSettings;
}

MaskToolBarModel::Reaction MaskToolBarModel::OnHint(MUpdateBase& hint, bool visible) {
  Reaction reaction;
  if (hint.IsSentBy(bar_)) return reaction;
  const MDynClass* toolClass = tool_ == Tool::kRegionGrowing
                                   ? &MUpdateMouseRegGrow::classMUpdateMouseRegGrow
                                   : &MUpdateMouseCavity::classMUpdateMouseCavity;
  if (hint.IsKindOf(toolClass)) {
    uint32_t source = 0, target = 0;
    if (tool_ == Tool::kRegionGrowing) {
      auto& tool = *static_cast<MUpdateMouseRegGrow*>(hint.Cast(toolClass));
      source = tool.source;
      target = tool.target;
    } else {
      auto& tool = *static_cast<MUpdateMouseCavity*>(hint.Cast(toolClass));
      source = tool.source;
      target = tool.target;
    }
    // The two counts differ by the "New Mask" entry: a free slot can be found as a target, but as
    // a source it gives −1.
    sourceSelection_ = PositionOf(uint16_t(source), sourceNames_.size());
    targetSelection_ = PositionOf(uint16_t(target), targetNames_.size());
    reaction.select = true;
    return reaction;
  }
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return reaction;
  const int32_t code = info->GetCode();
  if (code == MUpdateInfo::kMask) {
    document_ = hint.GetDocument();
    segmentation_ = static_cast<MSegmentation*>(info->GetPointer(0));
    Refill();
    reaction.refill = true;
  } else if (code == SettingsCode()) {
    // The document stays the one from the last mask table hint; before the first of these Refill
    // leaves the lists empty.
    segmentation_ = static_cast<MSegmentation*>(info->GetPointer(0));
    Refill();
    reaction.refill = true;
  } else if (code == MUpdateInfo::kDocumentClosing) {
    // The null test keeps a closing hint without a document from matching a bar that has none.
    if (document_ == nullptr || hint.GetDocument() != document_) return reaction;
    document_ = nullptr;
    segmentation_ = nullptr;
    Refill();
    reaction.refill = true;
  } else if (code == MUpdateInfo::kToolToggle && tool_ == Tool::kRegionGrowing && visible) {
    reaction.select = Exchange();
  }
  return reaction;
}

// Builds both lists over one index list, of which the source list covers the front part. With
// slots 0 and 2 in use and 1 the first free one, indexList_ is {0, 2, 1}: two source names, three
// target names, and target position 2 stands for slot 1. The free slot must therefore come last.
// Clearing comes before the early return, so a dropped document leaves nothing listed.
void MaskToolBarModel::Refill() {
  indexList_.clear();
  sourceNames_.clear();
  targetNames_.clear();
  sourceSelection_ = targetSelection_ = -1;
  if (document_ == nullptr || segmentation_ == nullptr) return;
  MSegmentation& table = *segmentation_;
  for (uint16_t index = 0; index < MMaskTable::kMaskCount; ++index) {
    const MMask* mask = table.GetMask(index);
    if (!mask->IsUsed()) continue;
    sourceNames_.push_back(mask->GetName());
    targetNames_.push_back(mask->GetName());
    indexList_.push_back(index);
  }
  const uint16_t free = table.FindFreeMask();
  if (free != MMaskTable::kNoMask) {
    targetNames_.push_back(MString(kNewMask));
    indexList_.push_back(free);
  }
  table.CheckSource();
  table.CheckTarget();
  SelectFromTable();
}

// `count` is the length of the list being searched, which keeps a source lookup from reaching the
// free slot's entry at the end.
int MaskToolBarModel::PositionOf(uint16_t index, size_t count) const {
  for (size_t k = 0; k < count && k < indexList_.size(); ++k)
    if (indexList_[k] == index) return int(k);
  return -1;
}

void MaskToolBarModel::SelectFromTable() {
  sourceSelection_ = PositionOf(segmentation_->GetSource(), sourceNames_.size());
  targetSelection_ = PositionOf(segmentation_->GetTarget(), targetNames_.size());
}

bool MaskToolBarModel::SelectSource(int position) {
  if (document_ == nullptr || segmentation_ == nullptr || position < 0 ||
      size_t(position) >= sourceNames_.size())
    return false;
  segmentation_->SetSource(indexList_[size_t(position)]);
  sourceSelection_ = position;
  SendSettings();
  return true;
}

bool MaskToolBarModel::SelectTarget(int position) {
  if (document_ == nullptr || segmentation_ == nullptr || position < 0 ||
      size_t(position) >= targetNames_.size())
    return false;
  // For the last entry, "New Mask", this stores the index of a slot not yet in use; CanExchange
  // refuses while the target is such a slot.
  segmentation_->SetTarget(indexList_[size_t(position)]);
  targetSelection_ = position;
  SendSettings();
  return true;
}

void MaskToolBarModel::ToggleMultiLayer() {
  // The bar's own state flips even without a document; just the write into the table and the hint
  // need one.
  multiLayer_ = multiLayer_ != 0 ? 0 : 1;
  if (document_ == nullptr || segmentation_ == nullptr) return;
  if (tool_ == Tool::kRegionGrowing) {
    segmentation_->SetGrowMultiLayer(multiLayer_);
  } else {
    segmentation_->SetCavityMultiLayer(multiLayer_);
  }
  SendSettings();
}

bool MaskToolBarModel::CanExchange() const {
  if (tool_ != Tool::kRegionGrowing || document_ == nullptr || segmentation_ == nullptr)
    return false;
  // After an exchange the target becomes the source, and the source list holds masks in use alone,
  // so a free slot could not be selected there.
  const MMask* target = segmentation_->GetMask(segmentation_->GetTarget());
  return target != nullptr && target->IsUsed();
}

bool MaskToolBarModel::Exchange() {
  if (!CanExchange()) return false;
  // A position means the same mask in both lists, so the selections can change places without a
  // new search.
  std::swap(sourceSelection_, targetSelection_);
  const uint16_t source = segmentation_->GetSource();
  segmentation_->SetSource(segmentation_->GetTarget());
  segmentation_->SetTarget(source);
  SendSettings();
  return true;
}

void MaskToolBarModel::Close() {
  MUpdateMouse hint(bar_, document_);
  hint.modeId = 0;
  hint.Send();
}

// Callers have already checked that document and table are present, since receivers take the table
// from slot 0.
void MaskToolBarModel::SendSettings() {
  MUpdateInfo hint(bar_, document_);
  hint.SetCode(SettingsCode());
  hint.SetPointer(0, segmentation_);
  hint.Send();
}
