/*
 * Carries choices between a mask tool's controls and its model. A user's change arrives through
 * the message map and goes to model_; the handler then sets controls again from what the model
 * holds. Hints come the other way through OnUpdateHint, where the model's reaction picks between
 * Fill, which rebuilds both lists, and ShowSelections, which keeps their rows.
 */
#include "imaging/ui/CMaskToolBar.h"

#include "objects/MUpdateBase.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CMaskToolBar, CDialogBar)
ON_CBN_SELCHANGE(CMaskToolBar::kSource, OnSourceChange)
ON_CBN_SELCHANGE(CMaskToolBar::kTarget, OnTargetChange)
ON_BN_CLICKED(CMaskToolBar::kMultiLayer, OnMultiLayer)
ON_BN_CLICKED(CMaskToolBar::kExchange, OnExchange)
ON_BN_CLICKED(CMaskToolBar::kClose, OnCloseTool)
END_MESSAGE_MAP()

BOOL CMaskToolBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, layout_, style, kBarId)) return FALSE;
  if (!source_.SubclassDlgItem(kSource, this) || !target_.SubclassDlgItem(kTarget, this) ||
      !multiLayer_.SubclassDlgItem(kMultiLayer, this)) {
    DestroyWindow();
    return FALSE;
  }
  // A layout may lack this button. exchange_ then has no window, which is why its later uses test
  // IsWindow first.
  if (GetDlgItem(kExchange) != nullptr) exchange_.SubclassDlgItem(kExchange, this);
  SetWindowText(title_);
  Fill();
  return TRUE;
}

void CMaskToolBar::Fill() {
  source_.ResetContent();
  target_.ResetContent();
  for (const MString& name : model_.GetSourceNames()) source_.AddString(name.c_str());
  for (const MString& name : model_.GetTargetNames()) target_.AddString(name.c_str());
  multiLayer_.SetCheck(model_.GetMultiLayer() ? BST_CHECKED : BST_UNCHECKED);
  ShowSelections();
}

void CMaskToolBar::ShowSelections() {
  source_.SetCurSel(model_.GetSourceSelection());
  target_.SetCurSel(model_.GetTargetSelection());
  if (exchange_.IsWindow()) exchange_.EnableWindow(model_.CanExchange());
}

void CMaskToolBar::OnUpdateHint(MUpdateBase& hint) {
  // The model gets the hint before the window test, so its state follows the program even while
  // the bar has no window; only the work on the controls is skipped.
  const MaskToolBarModel::Reaction reaction =
      model_.OnHint(hint, IsWindow() && IsWindowVisible());
  if (!IsWindow()) return;
  if (reaction.refill) {
    Fill();
  } else if (reaction.select) {
    ShowSelections();
  }
}

void CMaskToolBar::OnSourceChange() {
  // On a refusal the list has already moved to the user's row, so it is set back to the model's
  // selection.
  if (!model_.SelectSource(source_.GetCurSel())) ShowSelections();
}

void CMaskToolBar::OnTargetChange() {
  model_.SelectTarget(target_.GetCurSel());
  ShowSelections();
}

void CMaskToolBar::OnMultiLayer() {
  model_.ToggleMultiLayer();
  multiLayer_.SetCheck(model_.GetMultiLayer() ? BST_CHECKED : BST_UNCHECKED);
}

void CMaskToolBar::OnExchange() {
  if (model_.Exchange()) ShowSelections();
}

void CMaskToolBar::OnCloseTool() { model_.Close(); }

void CMaskToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  // The bar's own buttons are handled here, not by the frame's command route.
  CDialogBar::OnUpdateCmdUI(target, FALSE);
  if (exchange_.IsWindow()) exchange_.EnableWindow(model_.CanExchange());
}
