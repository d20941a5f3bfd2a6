#pragma once
// CDrawingBar: the dialog bar of the Edit tool (layout 142, window text "Drawing Properties"):
// the brush shape 1027 ("Square", "Circle"), width 1028 and height 1031 with their spins 1029
// and 1032 (1 .. 1024), the operations Draw 1090, Erase 1091 and Threshold 1092, "Same Width
// && Height" 1038, the threshold list 1096 (columns "Threshold1" and "Threshold2", enabled only
// while Threshold is checked; its top visible row chooses the pair), Close 8 and Update
// Polylines 33105 (the application's command, handled outside the bar). It only moves values
// between DrawingBarModel (imaging/), which holds the rules and sends the hints, and the
// controls.
//
// A spin click writes its step into the edit first, so the geometry sent includes it. Ctrl+Space
// (command 32899, or hint 15) toggles Draw and Erase only while the bar is shown.
#include "app/ui/CEditList.h"
#include "app/ui/NumericEdits.h"
#include "imaging/DrawingBarModel.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/ControlBars.h"
#include "platform/ui/RangeControls.h"

class MUpdateBase;

class CDrawingBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 142;
  static constexpr UINT kBarId = 1;
  static constexpr int kShape = 1027;
  static constexpr int kWidth = 1028;
  static constexpr int kWidthSpin = 1029;
  static constexpr int kHeight = 1031;
  static constexpr int kHeightSpin = 1032;
  static constexpr int kSameSize = 1038;
  static constexpr int kDraw = 1090;
  static constexpr int kErase = 1091;
  static constexpr int kThreshold = 1092;
  static constexpr int kList = 1096;
  static constexpr int kClose = 8;
  static constexpr int kUpdatePolylines = 33105;
  static constexpr UINT kToggleCommand = 32899;
  static constexpr const char* kTitle = "Drawing Properties";

  CDrawingBar() : model_(this) {}

  // Makes the bar from layout 142 on `parent` with control-bar id 1 and `style`, fills the
  // controls from the model, sets both spin ranges to 1 .. 1024, fills the shape list, makes
  // the threshold list's two columns and disables it → false when the layout or the parent is
  // missing.
  BOOL Create(CWnd* parent, UINT style);
  // The hint entry, called by the main frame for every hint (shown or not).
  void OnUpdateHint(MUpdateBase& hint);

  const DrawingBarModel& GetModel() const { return model_; }
  CEditList& GetList() { return list_; }
  // The pair of the list's top visible row, −1 without rows.
  int32_t TopPair() const;

  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void OnShape();
  void OnSizeEdited();
  void OnWidthChange();
  void OnHeightChange();
  void OnWidthSpin(NMHDR* header, LRESULT* result);
  void OnHeightSpin(NMHDR* header, LRESULT* result);
  void OnSameSize();
  void OnDraw();
  void OnErase();
  void OnThreshold();
  void OnToggle();
  void OnListChanging(NMHDR* header, LRESULT* result);
  void OnListChanged(NMHDR* header, LRESULT* result);
  void OnListKillFocus(NMHDR* header, LRESULT* result);
  void OnCloseTool();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;

  // The controls from the model (the list's contents aside).
  void ShowValues();
  // Makes the Update Polylines button at the end of the bar.
  bool AddUpdatePolylines();
  // The list from the model's rows, scrolled to show the default row.
  void FillList();
  void Operation(int32_t operation);
  void SendGeometry();
  void Spin(CIntEdit& edit, const NMHDR* header, LRESULT* result);
  void Mirror(CIntEdit& from, CIntEdit& to);
  bool SameSizeChecked() const;

  DrawingBarModel model_;
  CComboBox shape_;
  CIntEdit width_{kEntryInteger | kEditEnterNotifies};
  CIntEdit height_{kEntryInteger | kEditEnterNotifies};
  CSpinButtonCtrl widthSpin_;
  CSpinButtonCtrl heightSpin_;
  CButton sameSize_;
  CButton draw_;
  CButton erase_;
  CButton threshold_;
  CEditList list_;
  CButton updatePolylines_;
  bool mirroring_ = false;
};
