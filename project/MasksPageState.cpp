/*
 * Holds the list state of a page of masks and turns user actions into mask hints. A mask hint from
 * elsewhere supplies the document and the shared segmentation handle, on which Rows and the
 * actions then work. Actions change the mask table or the shown set first and announce it through
 * SendMask, except that creating and deleting masks is left to whoever receives the hint. Since
 * the page ignores hints it sent itself, its own state must already be right when a hint goes out.
 */
#include "project/MasksPageState.h"

#include "foundation/MessageBoxes.h"
#include "imaging/MSegmentation.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "project/MDocument.h"
#include "project/PageSelection.h"

namespace {

constexpr int32_t kMaskSwatch = 4;
// An upper threshold at the top of the grey range counts as no upper limit, and Rows leaves its
// cell empty.
constexpr uint16_t kNoHigh = 4095;

// Clamps to 0..4095 before narrowing, so -3 becomes 0 and 5000 becomes 4095 instead of wrapping in
// 16 bits.
uint16_t Grey(int32_t value) { return uint16_t(value < 0 ? 0 : value > 4095 ? 4095 : value); }

}  // namespace

// Returns null while the handle is empty, so callers test the result before they use the mask
// table.
MSegmentation* MasksPageState::GetSegmentation() const {
  auto* body = segmentation_.GetPtr();
  return body != nullptr ? &body->GetPayload() : nullptr;
}

void MasksPageState::Drop() {
  document_ = nullptr;
  segmentation_.Release();
}

bool MasksPageState::OnHint(MUpdateBase& hint) {
  // This test comes first because SendMask names the page as sender; the methods that send have
  // already updated the state themselves.
  if (hint.IsSentBy(page_)) return false;
  if (auto* mouse = static_cast<MUpdateMouse*>(hint.Cast(&MUpdateMouse::classMUpdateMouse))) {
    thresholding_ = mouse->modeId == kThresholdingMode;
    return false;
  }
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  if (info->GetCode() == MUpdateInfo::kMask) {
    document_ = hint.GetDocument();
    // The old handle is released even when the new document has no segmentation, so the page
    // cannot go on listing masks of the previous one.
    segmentation_.Release();
    // The segmentation is the document's: the state shares its handle.
    auto* document = dynamic_cast<MDocument*>(document_);
    if (document != nullptr && document->GetProject().FindSegmentation() != nullptr)
      segmentation_ = document->GetProject().Segmentation();
    // The sub-code is tested as a bit set, so the shown set is also taken when other bits
    // accompany this one. Without the bit, visible_ keeps its value.
    if ((info->GetSubCode() & MUpdateInfo::kMaskDisplaySet) != 0)
      visible_ = uint32_t(info->GetInt(2));
    return true;
  }
  if (document_ == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kThreshold: {
      if (info->GetSubCode() != 1) return false;
      MSegmentation* segmentation = GetSegmentation();
      MMask* mask =
          segmentation != nullptr ? segmentation->GetMask(segmentation->GetCurrent()) : nullptr;
      if (mask != nullptr) mask->SetThreshold(Grey(info->GetInt(0)), Grey(info->GetInt(1)), 0, 1);
      return true;
    }
    case MUpdateInfo::kDocumentClosing:
      // Another document's closing must not empty this page.
      if (hint.GetDocument() != document_) return false;
      Drop();
      return true;
    // Nothing stored changes for these codes; the true result just makes the list read the mask
    // table again.
    case MUpdateInfo::kObjectDeleted:
    case MUpdateInfo::kImageOrientation:
      return true;
    default:
      return false;
  }
}

std::vector<ProjectPageRow> MasksPageState::Rows() const {
  std::vector<ProjectPageRow> rows;
  const MSegmentation* segmentation = GetSegmentation();
  if (document_ == nullptr || segmentation == nullptr) return rows;
  for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) {
    const MMask* mask = segmentation->GetMask(i);
    // Unused slots are skipped, so a row's position can differ from its mask index; row.data
    // carries the index the other methods expect.
    if (!mask->IsUsed()) continue;
    ProjectPageRow& row = rows.emplace_back();
    row.data = i;
    ProjectPageCell& name = row.Add(mask->GetName().c_str(), kMaskSwatch);
    name.hasColour = true;
    name.colour = mask->GetColor().GetColorRef();
    row.AddCheck(i == segmentation->GetCurrent());
    // Bit i stands for mask i: with visible_ equal to 5, masks 0 and 2 are checked.
    row.AddCheck((visible_ >> i & 1u) != 0);
    // A mask with a zero flag has no range to show and gets two empty cells, which keeps the
    // columns aligned.
    if (mask->GetFlag() != 0) {
      row.Add(MString(static_cast<unsigned long>(mask->GetLow(0))).c_str());
      const uint16_t high = mask->GetHigh(0);
      row.Add(high < kNoHigh ? MString(static_cast<unsigned long>(high)).c_str() : "");
    } else {
      row.Add("");
      row.Add("");
    }
  }
  return rows;
}

bool MasksPageState::VetoCheck(uint32_t mask, int column, bool on) const {
  const MSegmentation* segmentation = GetSegmentation();
  const bool current = segmentation != nullptr && mask == segmentation->GetCurrent();
  // `on` is the state before the click. A checked Active cell is refused because a mask stops
  // being current when another one is activated, not by being unchecked.
  if (column == kActive) return on || thresholding_;
  if (column == kVisible) return on && current;
  return false;
}

// Slot 2 carries the whole shown set whatever the sub-code, so visible_ has to be updated before
// this call.
void MasksPageState::SendMask(int32_t subCode, int32_t mask) {
  MUpdateInfo hint(page_, document_);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(subCode);
  hint.SetPointer(0, GetSegmentation());
  hint.SetInt(1, mask);
  hint.SetInt(2, int32_t(visible_));
  hint.Send();
}

void MasksPageState::Rename(uint32_t index, const char* name) {
  MSegmentation* segmentation = GetSegmentation();
  MMask* mask = segmentation != nullptr ? segmentation->GetMask(uint16_t(index)) : nullptr;
  if (mask == nullptr || index >= MMaskTable::kMaskCount) return;
  mask->SetName(name);
  SendMask(MUpdateInfo::kMaskEntryEdited, int32_t(index));
}

void MasksPageState::Activate(uint32_t index) {
  MSegmentation* segmentation = GetSegmentation();
  if (segmentation == nullptr || index >= MMaskTable::kMaskCount) return;
  segmentation->SetCurrent(uint16_t(index));
  // The current mask is made visible as well, in keeping with VetoCheck, which refuses to hide it.
  // This must precede the hint that carries the set.
  visible_ |= 1u << index;
  SendMask(MUpdateInfo::kMaskActive, int32_t(index));
}

void MasksPageState::SetVisible(uint32_t index, bool visible) {
  if (index >= MMaskTable::kMaskCount) return;
  if (visible) {
    visible_ |= 1u << index;
  } else {
    visible_ &= ~(1u << index);
  }
  SendMask(MUpdateInfo::kMaskDisplaySet, int32_t(index));
}

bool MasksPageState::New() {
  MSegmentation* segmentation = GetSegmentation();
  if (segmentation == nullptr) return false;
  // The slot is looked up before the create hint, because afterwards it may be in use and
  // FindFreeMask would no longer return it.
  const uint16_t free = segmentation->FindFreeMask();
  if (free == MMaskTable::kNoMask) {
    InfoBox("%s", "Sorry, no more free masks available.");
    return false;
  }
  if (!MDocument::IsImageDataAvailable()) {
    InfoBox("%s",
            "Impossible to create a new mask while the image files have been unloaed.\n"
            "Please de-activate all 3D views.");
    return false;
  }
  SendMask(MUpdateInfo::kMaskCreate, 1);
  // The document may have refused (a failed threshold): only a mask it made becomes current.
  if (!segmentation->GetMask(free)->IsUsed()) return true;
  segmentation->SetCurrent(free);
  SendMask(MUpdateInfo::kMaskActive, free);
  return true;
}

bool MasksPageState::Delete(const std::vector<uint32_t>& selected) {
  MSegmentation* segmentation = GetSegmentation();
  if (segmentation == nullptr) return false;
  if (selected.empty()) {
    WarningBox("%s", "Please select a mask first.");
    return false;
  }
  if (MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s",
                  "Are you sure you want to delete the selected mask(s) ?") != IDYES)
    return false;
  for (uint32_t index : selected) {
    if (index == segmentation->GetCurrent()) {
      WarningBox("%s", "The active mask cannot be deleted.");
      // Just the current mask is skipped; the rest of the selection is still deleted, and the
      // result stays true.
      continue;
    }
    SendMask(MUpdateInfo::kMaskDelete, int32_t(index));
  }
  return true;
}

bool MasksPageState::Duplicate(const std::vector<uint32_t>& selected) {
  MSegmentation* segmentation = GetSegmentation();
  if (segmentation == nullptr) return false;
  uint32_t source = 0;
  if (!SelectOne(selected, "Please select a mask to duplicate.",
                 "Please select only one mask to duplicate.", source))
    return false;
  const uint16_t free = segmentation->FindFreeMask();
  if (free == MMaskTable::kNoMask) {
    InfoBox("%s", "Sorry, no more free masks available.");
    return false;
  }
  SendMask(MUpdateInfo::kMaskCreate, 0);
  MMask* target = segmentation->GetMask(free);
  const MMask* from = segmentation->GetMask(uint16_t(source));
  // An unused target means that no mask was created in the slot, so nothing is copied, but the
  // list is still refilled.
  if (from == nullptr || !target->IsUsed()) return true;
  // CopyFrom would replace the name and colour given to the new mask, so both are saved here and
  // put back after it.
  const MString name = target->GetName();
  const MColor colour = target->GetColor();
  target->CopyFrom(*from);
  target->SetName(name);
  target->SetColor(colour);
  // The mask record and the voxels are copied separately: CopyFrom handles the record, and this
  // call copies from the source's mask bit to the target's.
  segmentation->CopyMask(segmentation->GetMaskBit(uint16_t(source)),
                         segmentation->GetMaskBit(free));
  SendMask(MUpdateInfo::kMaskContents, free);
  return true;
}

bool MasksPageState::Preselect(const std::vector<uint32_t>& selected) {
  MSegmentation* segmentation = GetSegmentation();
  if (segmentation == nullptr) return false;
  // Marks from an earlier selection are cleared first, so that just the masks in `selected` end up
  // marked.
  for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) segmentation->GetMask(i)->SetCheckFlag(0);
  for (uint32_t index : selected)
    if (index < MMaskTable::kMaskCount) segmentation->GetMask(uint16_t(index))->SetCheckFlag(1);
  return true;
}

void MasksPageState::ClearPreselection() {
  if (MSegmentation* segmentation = GetSegmentation())
    for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) segmentation->GetMask(i)->SetCheckFlag(0);
}
