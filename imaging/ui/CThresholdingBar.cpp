/*
 * Keeps the edits, the spins and the range control showing one low and high pair, held by model_.
 * Each input has its own way in: Apply validates the edits, a spin passes its step, a loss of
 * focus passes both texts and a scroll message announces a moved marker. The model settles the
 * pair, which is then written back to the controls. ShowValues uses control_ without a test, so it
 * needs a bar that Create has completed.
 */
#include "imaging/ui/CThresholdingBar.h"

#include <string>

#include "imaging/ui/MCtrlThreshold.h"
#include "objects/MUpdateBase.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CThresholdingBar, CDialogBar)
ON_BN_CLICKED(CThresholdingBar::kApply, OnApply)
ON_BN_CLICKED(CThresholdingBar::kCancel, OnCancelOperation)
ON_NOTIFY(UDN_DELTAPOS, CThresholdingBar::kMinSpin, OnMinSpin)
ON_NOTIFY(UDN_DELTAPOS, CThresholdingBar::kMaxSpin, OnMaxSpin)
ON_EN_KILLFOCUS(CThresholdingBar::kMin, OnEditKillFocus)
ON_EN_KILLFOCUS(CThresholdingBar::kMax, OnEditKillFocus)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CThresholdingBar::Create(CWnd* parent, UINT style) {
  // The layout contains the range control, so its window class must exist before the dialog is
  // made from it.
  if (!MCtrlThreshold::RegisterWindowClass()) return FALSE;
  if (!CDialogBar::Create(parent, kTemplate, style | CBRS_TOOLTIPS | CBRS_FLYBY, kBarId))
    return FALSE;
  CWnd* item = GetDlgItem(kControl);
  // The dialog makes this window, and the bar only looks up its object. The cast gives null when
  // the item is of another class, and the bar is then destroyed below.
  control_ = item != nullptr
                 ? dynamic_cast<MCtrlThreshold*>(CWnd::FromHandlePermanent(item->m_hWnd))
                 : nullptr;
  if (control_ == nullptr || !minEdit_.SubclassDlgItem(kMin, this) ||
      !maxEdit_.SubclassDlgItem(kMax, this) || !apply_.SubclassDlgItem(kApply, this) ||
      !minSpin_.SubclassDlgItem(kMinSpin, this) || !maxSpin_.SubclassDlgItem(kMaxSpin, this)) {
    DestroyWindow();
    return FALSE;
  }
  SetWindowText(kTitle);
  minSpin_.SetRange32(0, ThresholdingBarModel::kLargestValue);
  maxSpin_.SetRange32(0, ThresholdingBarModel::kLargestValue);
  ShowValues();
  return TRUE;
}

void CThresholdingBar::ShowValues() {
  const int32_t low = model_.GetLow();
  const int32_t high = model_.GetHigh();
  minEdit_.SetWindowText(std::to_string(low).c_str());
  maxEdit_.SetWindowText(std::to_string(high).c_str());
  minSpin_.SetPos(low);
  maxSpin_.SetPos(high);
  // The maximum goes first because SetRange limits the low value to the scale in force: with an
  // old maximum of 1000, a low of 2000 would be cut to 1000.
  control_->SetMaximum(model_.GetMaximum());
  control_->SetRange(low, high);
  control_->SetColor(model_.GetColour());
}

void CThresholdingBar::OnUpdateHint(MUpdateBase& hint) {
  switch (model_.OnHint(hint)) {
    case ThresholdingBarModel::Reaction::kRefresh:
      if (IsWindow()) ShowValues();
      break;
    case ThresholdingBarModel::Reaction::kAsk: {
      const int answer = vx::platform::ShowMessageBox(ThresholdingBarModel::kEndQuestion,
                                                      MB_YESNO | MB_ICONINFORMATION);
      if (answer == IDYES) {
        // Yes takes the same path as the button, so the texts in the edits are validated before
        // the model gets them.
        OnApply();
      } else {
        model_.Answer(false);
        if (IsWindow()) ShowValues();
      }
      break;
    }
    case ThresholdingBarModel::Reaction::kNone:
      break;
  }
}

void CThresholdingBar::DoDataExchange(CDataExchange* exchange) {
  DDX_Text(exchange, kMin, low_);
  // Each range check directly follows the exchange of its own edit, because a failed check reports
  // on the control exchanged last.
  DDV_MinMaxInt(exchange, low_, 0, ThresholdingBarModel::kLargestValue);
  DDX_Text(exchange, kMax, high_);
  DDV_MinMaxInt(exchange, high_, 0, ThresholdingBarModel::kLargestValue);
}

void CThresholdingBar::OnApply() {
  // A failed exchange leaves before the model is called, so the typed text stays in the edit to be
  // corrected.
  if (!UpdateData(TRUE)) return;
  model_.Apply(low_, high_);
  ShowValues();
}

void CThresholdingBar::OnCancelOperation() {
  model_.Cancel();
  ShowValues();
}

void CThresholdingBar::OnMinSpin(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<NMUPDOWN*>(header);
  // iPos is the spin's position before the step and iDelta the signed step; the model works out
  // the new low from the two.
  model_.SpinLow(change->iPos, change->iDelta);
  ShowValues();
  *result = 0;
}

void CThresholdingBar::OnMaxSpin(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<NMUPDOWN*>(header);
  model_.SpinHigh(change->iPos, change->iDelta);
  ShowValues();
  *result = 0;
}

void CThresholdingBar::OnEditKillFocus() {
  // Both texts are passed on together whichever edit lost the focus, so nothing is taken while
  // either edit has no window.
  if (!minEdit_.IsWindow() || !maxEdit_.IsWindow()) return;
  CString low, high;
  minEdit_.GetWindowText(low);
  maxEdit_.GetWindowText(high);
  model_.TakeTexts(low, high);
  ShowValues();
}

void CThresholdingBar::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // The range control is not a scroll bar, so the pointer is compared as a plain window. Scroll
  // messages from other senders go on to the base class.
  if (reinterpret_cast<CWnd*>(bar) != control_ || control_ == nullptr) {
    CDialogBar::OnHScroll(code, position, bar);
    return;
  }
  model_.ApplyValues(control_->GetLow(), control_->GetHigh());
  // The range control is left out here, unlike in ShowValues: setting its range would compute the
  // marker pixels anew from the values and could shift a marker during a drag.
  minEdit_.SetWindowText(std::to_string(model_.GetLow()).c_str());
  maxEdit_.SetWindowText(std::to_string(model_.GetHigh()).c_str());
  minSpin_.SetPos(model_.GetLow());
  maxSpin_.SetPos(model_.GetHigh());
}

bool CThresholdingBar::EditHasFocus() const {
  CWnd* focus = CWnd::GetFocus();
  return focus != nullptr && (focus == &minEdit_ || focus == &maxEdit_);
}

void CThresholdingBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  // The bar's own buttons are handled here, not by the frame's command route.
  CDialogBar::OnUpdateCmdUI(target, FALSE);
  if (apply_.IsWindow()) apply_.EnableWindow(!EditHasFocus());
}

BOOL CThresholdingBar::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && EditHasFocus()) {
    // OnUpdateCmdUI keeps Apply disabled while an edit has the focus, and a disabled window cannot
    // take it, so the button is enabled first. The change of focus then runs OnEditKillFocus.
    apply_.EnableWindow(TRUE);
    apply_.SetFocus();
    return TRUE;
  }
  return CDialogBar::PreTranslateMessage(message);
}
