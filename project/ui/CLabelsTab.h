#pragma once
// CLabelsTab: the Labels page (layout 254): the columns "Text" and "Visible" over a list that
// stays empty; it ignores every hint and its buttons do nothing.
#include "project/ui/CProjectTab.h"

class CLabelsTab : public CProjectTab {
 public:
  static constexpr UINT kTemplate = 254;
  static constexpr int kList = 1333;
  explicit CLabelsTab(CWnd* parent = nullptr) : CProjectTab(kTemplate, parent) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText("Labels");
    SetList(list_, kList);
    list_.InsertColumn("Text", 120, true);
    list_.InsertCheckColumn("Visible", 20, false, 2, 3);
    return TRUE;
  }
  void OnUpdateHint(MUpdateBase&) override {}

  CEditList& GetList() { return list_; }

 private:
  CEditList list_;
};
