/*
 * Passes values between a slider and update hints: OnHint turns hints into slider settings, and
 * OnVScroll turns slider moves into hints, with state_ deciding both ways what is to be done.
 */
#include "app/ui/CObjectSliderBar.h"

#include "objects/MUpdateInfo.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CObjectSliderBar, CDialogBar)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

BOOL CObjectSliderBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, kTemplate, style, kBarId)) return FALSE;
  if (!slider_.SubclassDlgItem(kSlider, this)) {
    DestroyWindow();
    return FALSE;
  }
  slider_.EnableWindow(FALSE);
  return TRUE;
}

void CObjectSliderBar::OnHint(MUpdateBase& hint) {
  const ObjectSliderState::Slider change = state_.OnHint(hint);
  // The state has already taken in the hint, even when there is no window to show it.
  if (!IsWindow() || !slider_.IsWindow()) return;
  if (change.enable) {
    slider_.SetRange(change.low, change.high, FALSE);
    slider_.SetPageSize(change.page);
    // Set after the range, because a slider limits its position to the range it has.
    slider_.SetPos(change.position);
    slider_.EnableWindow(TRUE);
  } else if (change.disable) {
    slider_.EnableWindow(FALSE);
  }
}

void CObjectSliderBar::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  CWnd* source = reinterpret_cast<CWnd*>(bar);
  if (source == nullptr || source->GetDlgCtrlID() != kSlider) {
    CDialogBar::OnVScroll(code, position, bar);
    return;
  }
  MUpdateInfo hint;
  // The position is read from the slider, since the position argument is filled in only for thumb
  // codes.
  if (state_.MakeMoveHint(slider_.GetRangeMin(), slider_.GetRangeMax(), slider_.GetPos(),
                          code == TB_ENDTRACK, hint)) {
    hint.Send();
  }
}
