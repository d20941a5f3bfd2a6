/*
 * Shows a 3D display model on a dialog bar and passes button presses back to it. Hints from
 * outside reach the model first, and its change record decides which rows, check boxes and dialog
 * data are refreshed. Clicks arrive in one command handler, which maps the control id to a
 * direction, a row or a setting, lets the model act and sends the hint it filled. The index of a
 * row is the same in the model, in both id tables and in both button arrays.
 */
#include "scene/ui/C3DVisBar.h"

#include "objects/MUpdateInfo.h"
#include "objects/MUpdateSTLBased.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr COLORREF kMaskColour = RGB(255, 0, 255);
constexpr int kButtonLayout = 1;

// The colour dialog's custom colours, kept while the program runs.
COLORREF g_customColours[16] = {};

// Gives the position of `id` in the table, or -1 when it is not there, which lets OnCommand try
// the next table.
int IndexOf(const std::array<int, VisBar3DModel::kRows>& ids, UINT id) {
  for (size_t k = 0; k < ids.size(); ++k)
    if (UINT(ids[k]) == id) return int(k);
  return -1;
}

}  // namespace

C3DVisBar::C3DVisBar() : model_(this) {}

BOOL C3DVisBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, kTemplate, style, kBarId)) return FALSE;
  SetWindowText("3D Visualization Properties");
  // The exchange attaches the button and check box members to their windows; the loop below and
  // the disabling of the box rely on it.
  if (!UpdateData(FALSE)) {
    DestroyWindow();
    return FALSE;
  }
  for (size_t k = 0; k < show_.size(); ++k) {
    for (CImageButton* button : {&show_[k], &transparent_[k]}) {
      button->CreateImageList(kPictures, kPictureWidth, kMaskColour);
      button->SetLayout(kButtonLayout);
      button->ShowWindow(SW_HIDE);
    }
  }
  transparencyBox_.EnableWindow(FALSE);
  return TRUE;
}

void C3DVisBar::DoDataExchange(CDataExchange* exchange) {
  CDialogBar::DoDataExchange(exchange);
  DDX_Control(exchange, kDepthShading, depthBox_);
  DDX_Control(exchange, kTransparency, transparencyBox_);
  for (size_t k = 0; k < show_.size(); ++k) {
    DDX_Control(exchange, kShowIds[k], show_[k]);
    DDX_Control(exchange, kTransparencyIds[k], transparent_[k]);
  }
  DDX_Check(exchange, kTransparency, transparency_);
  DDX_Check(exchange, kDepthShading, depthShading_);
}

void C3DVisBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  // The clicks are handled in OnCommand and not in a message map, so with TRUE the framework would
  // find no handler and grey the buttons.
  CDialogBar::OnUpdateCmdUI(target, FALSE);
}

void C3DVisBar::OnHint(MUpdateBase& hint) {
  const VisBar3DModel::Change change = model_.OnHint(hint);
  if (!IsWindow()) return;
  if (change.enableChecks || change.disableChecks) {
    transparencyBox_.EnableWindow(change.enableChecks ? TRUE : FALSE);
    depthBox_.EnableWindow(change.enableChecks ? TRUE : FALSE);
  }
  if (change.rows) ShowRows();
  // A negative row means that no single row changed.
  if (change.row >= 0) ShowRow(change.row);
  if (change.data) {
    transparency_ = model_.GetTransparency();
    depthShading_ = model_.GetDepthShading();
    UpdateData(FALSE);
  }
}

void C3DVisBar::ShowRow(int k) {
  const VisBar3DModel::Row& row = model_.GetRow(k);
  CImageButton& show = show_[size_t(k)];
  CImageButton& step = transparent_[size_t(k)];
  if (!row.filled) {
    show.ShowWindow(SW_HIDE);
    step.ShowWindow(SW_HIDE);
    return;
  }
  show.SetColor(row.colour, FALSE);
  show.SetHasColor(true, FALSE);
  show.ShowWindow(SW_SHOW);
  show.SetImages(row.showPicture, row.showPicture, TRUE);
  step.ShowWindow(row.transparencyShown ? SW_SHOW : SW_HIDE);
  // The picture is set even while the button is hidden, so it is current when transparency is
  // switched on.
  step.SetImages(row.transparencyPicture, row.transparencyPicture, TRUE);
}

void C3DVisBar::ShowRows() {
  for (int k = 0; k < VisBar3DModel::kRows; ++k) ShowRow(k);
}

BOOL C3DVisBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Other notifications keep the normal routing of the base class.
  if (HIWORD(wParam) != BN_CLICKED) return CDialogBar::OnCommand(wParam, lParam);
  for (size_t d = 0; d < kDirectionIds.size(); ++d) {
    if (UINT(kDirectionIds[d]) != id) continue;
    MUpdateInfo hint;
    // Directions count from 1: id 1291 stands at index 2 and asks for direction 3.
    if (model_.PressDirection(int32_t(d) + 1, hint)) hint.Send();
    return TRUE;
  }
  if (const int k = IndexOf(kShowIds, id); k >= 0) {
    MUpdateSurface hint;
    if (model_.PressShow(k, hint)) {
      ShowRow(k);
      hint.Send();
    }
    // The click counts as handled even when the model refuses it, so it is not routed further.
    return TRUE;
  }
  if (const int k = IndexOf(kTransparencyIds, id); k >= 0) {
    MUpdateSurface hint;
    if (model_.PressTransparency(k, hint)) {
      ShowRow(k);
      hint.Send();
    }
    return TRUE;
  }
  MUpdateInfo hint;
  switch (id) {
    case kTransparency:
      // The model flips its own flag and the check box is not read; copying the result back keeps
      // the next data exchange from writing an old state.
      model_.ToggleTransparency(hint);
      transparency_ = model_.GetTransparency();
      // The visibility of the transparency buttons depends on this setting, so all the rows are
      // shown again.
      ShowRows();
      hint.Send();
      return TRUE;
    case kDepthShading:
      model_.ToggleDepthShading(hint);
      depthShading_ = model_.GetDepthShading();
      hint.Send();
      return TRUE;
    case kBackground:
      OnBackground();
      return TRUE;
    default:
      return CDialogBar::OnCommand(wParam, lParam);
  }
}

void C3DVisBar::OnBackground() {
  CColorDialog dialog(model_.GetBackground().GetColorRef(), CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT,
                      this);
  dialog.m_cc.lpCustColors = g_customColours;
  // Cancelling leaves the model's background as it was and sends nothing.
  if (dialog.DoModal() != IDOK) return;
  MUpdateInfo hint;
  model_.ChooseBackground(dialog.GetColor(), hint);
  hint.Send();
}
