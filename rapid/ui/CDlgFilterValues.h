#pragma once
// CDlgFilterValues ("Filter Values", template 178): a modal dialog over the contour filter of a
// layer conversion. The caller sets the fields before DoModal and reads them after IDOK; the
// four lengths (mm) can be edited exactly while "&Use Filters" is checked.
#include "platform/ui/CDialog.h"

class CDlgFilterValues : public CDialog {
 public:
  static constexpr UINT kTemplate = 178;
  static constexpr int kUseFilters = 1126, kSegmentLength = 1130, kOutOfLine = 1128;
  static constexpr int kInner = 1129, kAll = 1131;

  // Every field 0.
  explicit CDlgFilterValues(CWnd* parent);

  BOOL OnInitDialog() override;

  int useFilters = 0;
  float segmentLength = 0, outOfLineDistance = 0, innerContours = 0, allContours = 0;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnUseFilters();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableFields();
};
