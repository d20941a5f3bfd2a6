#pragma once
// C2DVisBar: the dialog bar "2D Visualization Properties" (layout 141) that the main frame shows
// while a 2D view is current: the grey-value window (contrast control 1022 with the read-only
// edits 1275 and 1276), the shades and masks modes (combos 1118 and 1117), the active mask
// (image combo 1122) and one "V" button per mask in use. The rules are VisBar2DModel's
// (imaging/); the bar only moves its values to and from the controls and sends the hints the
// model makes.
#include <array>

#include "app/ui/CImageButton.h"
#include "app/ui/CImageCombo.h"
#include "imaging/VisBar2DModel.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/ControlBars.h"

class MCtrlContrast;
class MUpdateBase;

class C2DVisBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 141;
  static constexpr UINT kBarId = 1;
  static constexpr UINT kPictures = 201;
  static constexpr int kPictureWidth = 14;
  static constexpr int kContrast = 1022;
  static constexpr int kLow = 1275;
  static constexpr int kHigh = 1276;
  static constexpr int kShades = 1118;
  static constexpr int kMasks = 1117;
  static constexpr int kActiveMask = 1122;
  static constexpr int kMaskPicture = 0;
  static constexpr int kFirstButton = 1220;
  static constexpr int kLastButton = 1235;
  // The control of record k's "V" button.
  static constexpr std::array<int, VisBar2DModel::kButtons> kButtonIds = {
      1223, 1225, 1226, 1231, 1232, 1233, 1234, 1235,
      1220, 1221, 1222, 1224, 1227, 1228, 1229, 1230};

  C2DVisBar();

  // Makes the bar from layout 141 with control-bar id 1 on `parent` (the contrast control's
  // window class registered first), titled "2D Visualization Properties", every "V" button
  // hidden with the pictures of bitmap 201 → false when the layout, a control or the parent is
  // missing.
  BOOL Create(CWnd* parent, UINT style);
  // The main frame's hint entry: every hint, the bar's own dropped.
  void OnHint(MUpdateBase& hint);

  const VisBar2DModel& GetModel() const { return model_; }
  CImageButton& GetButton(int k) { return buttons_[size_t(k)]; }
  CImageCombo& GetActiveMaskCombo() { return active_; }
  CComboBox& GetShadesCombo() { return shades_; }
  CComboBox& GetMasksCombo() { return masks_; }
  // The contrast control, null before Create.
  MCtrlContrast* GetContrast() const;

  void DoDataExchange(CDataExchange* exchange) override;
  // The "V" buttons are always enabled: nothing of the bar is disabled for want of a handler.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void OnShowButton(UINT id);
  void OnActiveMask();
  void OnShades();
  void OnMasks();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;
  void FillList();
  void ClearList();

  VisBar2DModel model_;
  std::array<CImageButton, VisBar2DModel::kButtons> buttons_;
  CImageCombo active_;
  CComboBox shades_;
  CComboBox masks_;
  // The dialog data: the combos' indices and the edits.
  int masksMode_ = 0;
  int shadesMode_ = 0;
  short low_ = 0;
  short high_ = 0;
};
