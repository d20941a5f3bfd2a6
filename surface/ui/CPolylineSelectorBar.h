#pragma once
// CPolylineSelectorBar: the tool bar "Polyline Selector" (layout 216) of the polyline selection
// mode: the select-from set (image combo 1273), the to set (image combo 1274, with "New set"),
// the correlation in percent (edit 1271 with spin 1272, 0 to 1000 tenths), the auto
// multi-select box (1215) and the close button (8), which switches the views back to the
// selection mode. Every value lives in the project's polyline database; the rules are
// PolylineSelectorModel's (surface/polylines), and the bar only moves values between the model
// and its controls.
#include "app/ui/CImageCombo.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/ControlBars.h"
#include "platform/ui/RangeControls.h"
#include "surface/polylines/PolylineSelectorModel.h"

class MUpdateBase;

class CPolylineSelectorBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 216;
  static constexpr UINT kBarId = 1;
  static constexpr UINT kPictures = 201;
  static constexpr int kPictureWidth = 14;
  static constexpr int kCorrelation = 1271;
  static constexpr int kSpin = 1272;
  static constexpr int kSource = 1273;
  static constexpr int kTarget = 1274;
  static constexpr int kAutoMultiSelect = 1215;
  static constexpr int kClose = 8;
  // The style bits Create adds to the frame's (tool tips and fly-by).
  static constexpr UINT kExtraStyle = 0x30;

  CPolylineSelectorBar();

  // Makes the bar from layout 216 with control-bar id 1 on `parent`, titled "Polyline
  // Selector", the combos with the pictures of bitmap 201 and the spin's range 0 .. 1000 →
  // false when the layout, a control or the parent is missing.
  BOOL Create(CWnd* parent, UINT style);
  // The main frame's hint entry: every hint, the bar's own dropped. Hint 31 takes the polyline
  // database of the object store in its slot 0.
  void OnUpdate(MUpdateBase& hint);
  // Fills the controls from the database and writes back what they show; nothing without a
  // database.
  void Refresh();

  const PolylineSelectorModel& GetModel() const { return model_; }
  CImageCombo& GetSourceCombo() { return source_; }
  CImageCombo& GetTargetCombo() { return target_; }
  CEdit& GetCorrelationEdit() { return edit_; }
  CSpinButtonCtrl& GetSpin() { return spin_; }

  void DoDataExchange(CDataExchange* exchange) override;
  // The close button is always enabled.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void OnSpinDelta(NMHDR* header, LRESULT* result);
  void OnCorrelationChange();
  void OnSourceChange();
  void OnTargetChange();
  void OnAutoMultiSelect();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;
  static void Fill(CImageCombo& combo, const std::vector<PolylineSelectorModel::Item>& items,
                   int32_t selected);

  PolylineSelectorModel model_;
  CImageCombo source_;
  CImageCombo target_;
  CEdit edit_;
  CSpinButtonCtrl spin_;
  int autoMultiSelect_ = 0;
};
