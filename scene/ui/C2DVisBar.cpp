/*
 * Mirrors the state of a 2D display model on the controls of a dialog bar and turns the user's
 * actions there into hints. An incoming hint goes to the model first, and the change record it
 * returns names the controls to refresh. A user action takes the opposite path: the handler asks
 * the model, which changes its state and fills a hint for the handler to send. Handlers refresh
 * the controls themselves, because the bar's own hints are dropped when they come back.
 */
#include "scene/ui/C2DVisBar.h"

#include "app/ui/MCtrlContrast.h"
#include "objects/MUpdateInfo.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr COLORREF kMaskColour = RGB(255, 0, 255);
constexpr int kButtonLayout = 1;

}  // namespace

// The range 1220 to 1235 is exactly the sixteen ids of kButtonIds, so one handler serves all the
// buttons and finds the record from the id.
BEGIN_MESSAGE_MAP(C2DVisBar, CDialogBar)
ON_CONTROL_RANGE(BN_CLICKED, C2DVisBar::kFirstButton, C2DVisBar::kLastButton,
                 C2DVisBar::OnShowButton)
ON_CBN_SELCHANGE(C2DVisBar::kActiveMask, C2DVisBar::OnActiveMask)
ON_CBN_SELCHANGE(C2DVisBar::kShades, C2DVisBar::OnShades)
ON_CBN_SELCHANGE(C2DVisBar::kMasks, C2DVisBar::OnMasks)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

C2DVisBar::C2DVisBar() : model_(this) {}

BOOL C2DVisBar::Create(CWnd* parent, UINT style) {
  // The layout creates the contrast control by its window class name, so the class must exist
  // before the dialog does.
  if (!MCtrlContrast::RegisterWindowClass()) return FALSE;
  if (!CDialogBar::Create(parent, kTemplate, style, kBarId)) return FALSE;
  SetWindowText("2D Visualization Properties");
  // This first exchange attaches the member controls to their windows, which the calls below need.
  // The contrast control takes no part in the exchange and is checked separately.
  if (!UpdateData(FALSE) || GetContrast() == nullptr) {
    DestroyWindow();
    return FALSE;
  }
  active_.CreateImageList(kPictures, kPictureWidth, kMaskColour);
  for (CImageButton& button : buttons_) {
    button.CreateImageList(kPictures, kPictureWidth, kMaskColour);
    button.SetLayout(kButtonLayout);
    button.ShowWindow(SW_HIDE);
  }
  return TRUE;
}

MCtrlContrast* C2DVisBar::GetContrast() const {
  CWnd* item = IsWindow() ? GetDlgItem(kContrast) : nullptr;
  return item != nullptr ? dynamic_cast<MCtrlContrast*>(CWnd::FromHandlePermanent(item->m_hWnd))
                         : nullptr;
}

void C2DVisBar::DoDataExchange(CDataExchange* exchange) {
  CDialogBar::DoDataExchange(exchange);
  for (size_t k = 0; k < buttons_.size(); ++k) DDX_Control(exchange, kButtonIds[k], buttons_[k]);
  DDX_Control(exchange, kActiveMask, active_);
  DDX_Control(exchange, kShades, shades_);
  DDX_Control(exchange, kMasks, masks_);
  DDX_CBIndex(exchange, kMasks, masksMode_);
  DDX_CBIndex(exchange, kShades, shadesMode_);
  DDX_Text(exchange, kLow, low_);
  DDX_Text(exchange, kHigh, high_);
}

void C2DVisBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  CDialogBar::OnUpdateCmdUI(target, FALSE);
}

void C2DVisBar::OnHint(MUpdateBase& hint) {
  const VisBar2DModel::Change change = model_.OnHint(hint);
  // The model has already taken the hint, so its state stays current even while the bar has no
  // window.
  if (!IsWindow()) return;
  if (change.list) FillList();
  if (change.clear) ClearList();
  MCtrlContrast* contrast = GetContrast();
  if (change.range && contrast != nullptr) contrast->SetRange(0, model_.RangeMaximum());
  if (change.window && contrast != nullptr) contrast->SetWindow(model_.Low(), model_.High());
  if (change.data) {
    masksMode_ = model_.GetMasksMode();
    shadesMode_ = model_.GetShadesMode();
    low_ = model_.Low();
    high_ = model_.High();
    UpdateData(FALSE);
  }
  if (change.enableCombos || change.disableCombos) {
    for (CComboBox* combo : {static_cast<CComboBox*>(&active_), &shades_, &masks_})
      if (combo->IsWindow()) combo->EnableWindow(change.enableCombos ? TRUE : FALSE);
  }
  if (change.sendModes) {
    MUpdateInfo modes;
    model_.MakeModesHint(modes);
    modes.Send();
  }
}

void C2DVisBar::FillList() {
  active_.ResetContent();
  const std::vector<VisBar2DModel::Row>& rows = model_.Rows();
  for (size_t k = 0; k < buttons_.size(); ++k) {
    CImageButton& button = buttons_[k];
    // Row k belongs to button k; buttons past the last row are hidden, and rows past the last
    // button get no entry.
    if (k >= rows.size()) {
      button.ShowWindow(SW_HIDE);
      continue;
    }
    const VisBar2DModel::Row& row = rows[k];
    button.SetColor(row.colour, FALSE);
    button.SetHasColor(true, FALSE);
    button.ShowWindow(SW_SHOW);
    button.SetImages(row.picture, row.picture, TRUE);
    const int item = active_.AddItem(row.name.c_str());
    if (item < 0) continue;
    active_.SetItemColor(item, row.colour);
    active_.SetItemHasColor(item, true);
    active_.SetItemImage(item, kMaskPicture);
    // The item carries its mask number, which OnActiveMask reads back; with masks 0, 3 and 5 in
    // use, item 2 holds 5.
    active_.SetItemValue(item, row.mask);
  }
  if (model_.SelectedRow() >= 0) active_.SetCurSel(model_.SelectedRow());
}

void C2DVisBar::ClearList() {
  active_.ResetContent();
  for (CImageButton& button : buttons_) button.ShowWindow(SW_HIDE);
}

void C2DVisBar::OnShowButton(UINT id) {
  for (size_t k = 0; k < kButtonIds.size(); ++k) {
    if (UINT(kButtonIds[k]) != id) continue;
    MUpdateInfo hint;
    // On a refusal, such as for the active mask, nothing is sent and the list stays as it is.
    if (model_.PressShow(int(k), hint)) {
      hint.Send();
      FillList();
    }
    return;
  }
}

void C2DVisBar::OnActiveMask() {
  const int item = active_.GetCurSel();
  if (item < 0) return;
  MUpdateInfo hint;
  if (!model_.SelectActive(uint16_t(active_.GetItemValue(item)), hint)) return;
  hint.Send();
  FillList();
}

void C2DVisBar::OnShades() {
  UpdateData(TRUE);
  MUpdateInfo hint;
  model_.ChooseShades(shadesMode_, hint);
  hint.Send();
}

void C2DVisBar::OnMasks() {
  UpdateData(TRUE);
  MUpdateInfo hint;
  model_.ChooseMasks(masksMode_, hint);
  hint.Send();
}

void C2DVisBar::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  MCtrlContrast* contrast = GetContrast();
  // The control reports its moves as scroll messages, so the sender is a plain window and is
  // recognised by its handle.
  auto* source = reinterpret_cast<CWnd*>(bar);
  if (contrast == nullptr || source == nullptr || source->m_hWnd != contrast->m_hWnd) {
    CDialogBar::OnHScroll(code, position, bar);
    return;
  }
  MUpdateInfo hint;
  const bool send = model_.MoveWindow(contrast->GetLow(), contrast->GetHigh(), hint);
  low_ = model_.Low();
  high_ = model_.High();
  // Writing the two edits directly leaves the combos alone; TRUE writes the numbers as signed.
  SetDlgItemInt(kLow, low_, TRUE);
  SetDlgItemInt(kHigh, high_, TRUE);
  if (send) hint.Send();
}
