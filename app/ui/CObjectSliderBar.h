#pragma once
// CObjectSliderBar: the narrow bar at the right edge of a project window with one vertical slider
// (control 1003 of layout 140) that shows and moves a value inside a range announced by update
// hint 17. It only relays values; ObjectSliderState holds its rules.
#include "app/ObjectSliderState.h"
#include "platform/ui/ControlBars.h"
#include "platform/ui/RangeControls.h"

class MUpdateBase;

class CObjectSliderBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 140;
  static constexpr UINT kBarId = 1;
  static constexpr int kSlider = 1003;

  CObjectSliderBar() : state_(this) {}

  // Makes the bar from layout 140 with control-bar id 1 on `parent`, with the slider disabled
  // until a range arrives → false when the layout or the parent is missing.
  BOOL Create(CWnd* parent, UINT style);
  // The hint entry, called through the child frame: a range sets and enables the slider, the
  // closing of the bar's document disables it; the bar's own hints are dropped.
  void OnHint(MUpdateBase& hint);

  CSliderCtrl& GetSlider() { return slider_; }
  const ObjectSliderState& GetState() const { return state_; }

 protected:
  // The slider's notifications: every move sends hint 17 with the new value (sub-code 3, and 5
  // when the drag ends) to the remembered document. Other sources go to the base.
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;

  ObjectSliderState state_;
  CSliderCtrl slider_;
};
