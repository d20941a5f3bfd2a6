#pragma once
// CReslicesTab: the Reslices page (layout 241): one row per reslice of the model, its name
// edited in place. "Edit" turns the one selected reslice with "Edit Location Reslice";
// "&Properties" only updates the buttons; "Apply To All:" sets a flag of every reslice.
#include "project/ui/CDentalTab.h"

class CReslicesTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 241;
  enum : int { kList = 1298, kEdit = 1347 };

  explicit CReslicesTab(CWnd* parent = nullptr);

 protected:
  void OnButton(UINT id) override;

 private:
  // → true when the reslice was turned.
  bool Edit();
};
