#pragma once
// C3DVisBar: the dialog bar "3D Visualization Properties" (layout 188) that the main frame shows
// while a 3D view is current: six direction buttons, the background colour, the transparency
// and depth shading check boxes (1215, 1334) and, for each of the project's first 16 surfaces,
// a "V" button (show or hide) above a "T" button (transparency step). The rules are
// VisBar3DModel's (cad/); the bar only moves its values to and from the controls and sends the
// hints the model makes.
#include <array>

#include "app/ui/CImageButton.h"
#include "cad/VisBar3DModel.h"
#include "platform/ui/CButton.h"
#include "platform/ui/ControlBars.h"

class MUpdateBase;

class C3DVisBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 188;
  static constexpr UINT kBarId = 1;
  static constexpr UINT kPictures = 201;
  static constexpr int kPictureWidth = 14;
  static constexpr int kBackground = 1309;
  static constexpr int kTransparency = 1215;
  static constexpr int kDepthShading = 1334;
  // The direction buttons for directions 1 to 6: left, right, top, bottom, front, back.
  static constexpr std::array<int, VisBar3DModel::kDirections> kDirectionIds = {
      1293, 1294, 1291, 1292, 1295, 1296};
  // Row k's "V" and "T" buttons.
  static constexpr std::array<int, VisBar3DModel::kRows> kShowIds = {
      1223, 1225, 1226, 1231, 1232, 1233, 1234, 1235,
      1220, 1221, 1222, 1224, 1227, 1228, 1229, 1230};
  static constexpr std::array<int, VisBar3DModel::kRows> kTransparencyIds = {
      1252, 1253, 1254, 1255, 1256, 1257, 1258, 1259,
      1237, 1239, 1241, 1243, 1245, 1247, 1249, 1251};

  C3DVisBar();

  // Makes the bar from layout 188 with control-bar id 1 on `parent`, titled "3D Visualization
  // Properties", every row button hidden with the pictures of bitmap 201, the transparency box
  // disabled → false when the layout, a control or the parent is missing.
  BOOL Create(CWnd* parent, UINT style);
  // The main frame's hint entry: every hint, the bar's own dropped.
  void OnHint(MUpdateBase& hint);

  const VisBar3DModel& GetModel() const { return model_; }
  CImageButton& GetShowButton(int k) { return show_[size_t(k)]; }
  CImageButton& GetTransparencyButton(int k) { return transparent_[size_t(k)]; }
  CButton& GetTransparencyBox() { return transparencyBox_; }
  CButton& GetDepthShadingBox() { return depthBox_; }

  void DoDataExchange(CDataExchange* exchange) override;
  // Every button of the bar is always enabled.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  using CDialogBar::Create;
  void ShowRow(int k);
  void ShowRows();
  void OnBackground();

  VisBar3DModel model_;
  CButton depthBox_;
  CButton transparencyBox_;
  std::array<CImageButton, VisBar3DModel::kRows> show_;
  std::array<CImageButton, VisBar3DModel::kRows> transparent_;
  int transparency_ = 0;
  int depthShading_ = 0;
};
