#pragma once
// MMeasureTip: the measure mode's tip as a tip window (MTipWnd) over the view that owns it.
#include "app/MMouseModeMeasure.h"
#include "app/ui/MTipWnd.h"

class MMeasureTip : public MMouseModeMeasure::Tip {
 public:
  // `owner` (the view) outlives the tip.
  explicit MMeasureTip(CWnd* owner) : owner_(owner) {}
  ~MMeasureTip() override;

  bool Exists() const override { return tip_.GetSafeHwnd() != nullptr; }
  void Create() override;
  void Destroy() override;
  void Show(bool show) override { tip_.Show(show ? TRUE : FALSE); }
  void ShowAt(int32_t x, int32_t y, const char* text) override { tip_.ShowAt(x, y, text); }
  const MTipWnd& GetWindow() const { return tip_; }

 private:
  CWnd* owner_;
  MTipWnd tip_;
};
