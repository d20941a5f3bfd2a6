#pragma once
// CThresholdingBar: the dialog bar of the Thresholding tool (layout 151, window text
// "Thresholding"): the Min edit 1008 with spin 1263, the range control 1007 (MCtrlThreshold),
// the Max edit 1009 with spin 1264 (both edits take whole numbers only), Apply 1010 and Cancel
// 1089. It only moves values between
// ThresholdingBarModel (imaging/), which holds its rules and sends its hints, and the controls.
//
// The main frame passes it every hint (OnUpdateHint); a mode hint that ends a pending operation
// asks ThresholdingBarModel::kEndQuestion (Yes applies, No cancels). Apply validates both edits
// to 0 .. 4095 with the framework's range message and sends nothing on a refusal; an edit
// losing the focus clamps its value instead. Enter in an edit moves the focus to Apply, so the
// edit's loss of focus takes the typed value. Apply is disabled while an edit has the focus.
#include "app/ui/NumericEdits.h"
#include "imaging/ThresholdingBarModel.h"
#include "platform/ui/CButton.h"
#include "platform/ui/ControlBars.h"
#include "platform/ui/RangeControls.h"

class MCtrlThreshold;
class MUpdateBase;

class CThresholdingBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 151;
  static constexpr UINT kBarId = 1;
  static constexpr int kControl = 1007;
  static constexpr int kMax = 1009;
  static constexpr int kMin = 1008;
  static constexpr int kApply = 1010;
  static constexpr int kCancel = 1089;
  static constexpr int kMinSpin = 1263;
  static constexpr int kMaxSpin = 1264;
  static constexpr const char* kTitle = "Thresholding";

  CThresholdingBar() : model_(this) {}

  // Makes the bar from layout 151 on `parent` with control-bar id 1, tool tips and fly-by help
  // added to `style` (registering the range control's window class when no one has yet), fills
  // the controls and sets both spin ranges to 0 .. 4095 → false when the class cannot be
  // registered or the layout, its range control or the parent is missing.
  BOOL Create(CWnd* parent, UINT style);
  // The hint entry, called by the main frame for every hint.
  void OnUpdateHint(MUpdateBase& hint);

  const ThresholdingBarModel& GetModel() const { return model_; }
  MCtrlThreshold* GetRangeControl() const { return control_; }

  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnApply();
  void OnCancelOperation();
  void OnMinSpin(NMHDR* header, LRESULT* result);
  void OnMaxSpin(NMHDR* header, LRESULT* result);
  void OnEditKillFocus();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;

  // The edits, the spins and the range control from the model.
  void ShowValues();
  bool EditHasFocus() const;

  ThresholdingBarModel model_;
  MCtrlThreshold* control_ = nullptr;
  // Whole numbers only: other keys are refused as they are typed.
  CIntEdit minEdit_{kEntryInteger};
  CIntEdit maxEdit_{kEntryInteger};
  CButton apply_;
  CSpinButtonCtrl minSpin_;
  CSpinButtonCtrl maxSpin_;
  // Exchanged with the edits by Apply.
  int low_ = 0;
  int high_ = 0;
};
