#include "surface/ui/CPolylineSelectorBar.h"

#include "cad/MCadModel.h"
#include "foundation/MessageBoxes.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr COLORREF kMaskColour = RGB(255, 0, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CPolylineSelectorBar, CDialogBar)
ON_NOTIFY(UDN_DELTAPOS, CPolylineSelectorBar::kSpin, CPolylineSelectorBar::OnSpinDelta)
ON_EN_CHANGE(CPolylineSelectorBar::kCorrelation, CPolylineSelectorBar::OnCorrelationChange)
ON_CBN_SELCHANGE(CPolylineSelectorBar::kSource, CPolylineSelectorBar::OnSourceChange)
ON_CBN_SELCHANGE(CPolylineSelectorBar::kTarget, CPolylineSelectorBar::OnTargetChange)
ON_BN_CLICKED(CPolylineSelectorBar::kAutoMultiSelect, CPolylineSelectorBar::OnAutoMultiSelect)
ON_BN_CLICKED(CPolylineSelectorBar::kClose, CPolylineSelectorBar::OnClose)
END_MESSAGE_MAP()

CPolylineSelectorBar::CPolylineSelectorBar() : model_(this) {}

BOOL CPolylineSelectorBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, kTemplate, style | kExtraStyle, kBarId)) return FALSE;
  source_.CreateImageList(kPictures, kPictureWidth, kMaskColour);
  target_.CreateImageList(kPictures, kPictureWidth, kMaskColour);
  if (!UpdateData(FALSE)) {
    DestroyWindow();
    return FALSE;
  }
  SetWindowText("Polyline Selector");
  spin_.SetRange32(0, PolylineSelectorModel::kSpinMaximum);
  return TRUE;
}

void CPolylineSelectorBar::DoDataExchange(CDataExchange* exchange) {
  CDialogBar::DoDataExchange(exchange);
  DDX_Control(exchange, kSource, source_);
  DDX_Control(exchange, kTarget, target_);
  DDX_Control(exchange, kCorrelation, edit_);
  DDX_Control(exchange, kSpin, spin_);
  DDX_Check(exchange, kAutoMultiSelect, autoMultiSelect_);
}

void CPolylineSelectorBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  CDialogBar::OnUpdateCmdUI(target, FALSE);
}

void CPolylineSelectorBar::OnUpdate(MUpdateBase& hint) {
  if (hint.IsSentBy(this)) return;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info != nullptr && info->GetCode() == MUpdateInfo::kProjectOpened) {
    const auto* store = static_cast<const MCadModel*>(info->GetPointer(0));
    model_.OpenProject(hint.GetDocument(),
                       store != nullptr ? store->GetPolylineDatabase() : MObjectRef());
    Refresh();
    return;
  }
  if (model_.OnHint(hint)) Refresh();
}

void CPolylineSelectorBar::Fill(CImageCombo& combo,
                                const std::vector<PolylineSelectorModel::Item>& items,
                                int32_t selected) {
  combo.ResetContent();
  for (const PolylineSelectorModel::Item& entry : items) {
    const int item = combo.AddItem(entry.name.c_str());
    if (item < 0) continue;
    combo.SetItemColor(item, entry.colour);
    combo.SetItemHasColor(item, entry.hasColour);
    combo.SetItemImage(item, PolylineSelectorModel::kSetPicture);
    combo.SetItemValue(item, entry.value);
  }
  if (selected >= 0) combo.SetCurSel(selected);
}

void CPolylineSelectorBar::Refresh() {
  if (!IsWindow()) return;
  PolylineSelectorModel::Shown shown;
  bool refused = false;
  if (!model_.Refresh(shown, refused)) return;
  Fill(source_, shown.sources, shown.sourceItem);
  Fill(target_, shown.targets, shown.targetItem);
  edit_.SetWindowText(shown.correlationText.c_str());
  autoMultiSelect_ = shown.autoMultiSelect ? 1 : 0;
  UpdateData(FALSE);
  if (refused) WarningBox("%s", PolylineSelectorModel::kRefused);
}

void CPolylineSelectorBar::OnSpinDelta(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
  MString text;
  if (!model_.StepSpin(change->iPos, change->iDelta, text)) {
    *result = 1;
    return;
  }
  *result = 0;
  edit_.SetWindowText(text.c_str());
}

void CPolylineSelectorBar::OnCorrelationChange() {
  CString text;
  edit_.GetWindowText(text);
  const PolylineSelectorModel::Typed typed = model_.TypeCorrelation(text.GetString());
  spin_.SetPos(typed.spinPosition);
  if (!typed.replace) return;
  // The replaced text comes back through this handler once more, in range and kept.
  edit_.SetWindowText(typed.text.c_str());
  edit_.SetSel(0, -1);
}

void CPolylineSelectorBar::OnSourceChange() {
  const int item = source_.GetCurSel();
  if (item < 0) return;
  if (!model_.ChooseSource(source_.GetItemValue(item)))
    WarningBox("%s", PolylineSelectorModel::kRefused);
}

void CPolylineSelectorBar::OnTargetChange() {
  const int item = target_.GetCurSel();
  if (item < 0) return;
  model_.ChooseTarget(target_.GetItemValue(item));
}

void CPolylineSelectorBar::OnAutoMultiSelect() {
  UpdateData(TRUE);
  model_.SetAutoMultiSelect(autoMultiSelect_ != 0);
}

void CPolylineSelectorBar::OnClose() {
  MUpdateMouse hint;
  model_.MakeCloseHint(hint);
  hint.Send();
}
