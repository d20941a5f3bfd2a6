#pragma once
// CDlgDuplicateImages ("Duplicate Images", template 265): lists the image files that opening a
// project drops because their slice position repeats, by position ("%f") and file name, with
// OK and Help.
#include <vector>

#include "app/ui/CEditList.h"
#include "platform/ui/CDialog.h"
#include "project/MProjectData.h"

class CDlgDuplicateImages : public CDialog {
 public:
  static constexpr UINT kTemplate = 265;
  static constexpr int kList = 1130;
  static constexpr int kHelp = 1366;

  explicit CDlgDuplicateImages(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  void AddImage(const DuplicateImage& image) { images_.push_back(image); }
  CEditList& GetList() { return list_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<DuplicateImage> images_;
  CEditList list_;
};
