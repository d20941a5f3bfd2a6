#pragma once
// CDlgDumpParams ("Dumping Parameters", template 171): asks for the sector range of a raw dump
// and the search text kept with it. The record's values fill the controls; OK refuses sectors
// outside 0..64000 and texts over 128 characters (the dialog stays open with the exchange's
// message) and otherwise copies the values back into the record; Cancel leaves it untouched.
#include "platform/ui/CDialog.h"
#include "platform/ui/CString.h"

struct MDumpParams;

class CDlgDumpParams : public CDialog {
 public:
  static constexpr UINT kTemplate = 171;
  static constexpr int kStartingSector = 1100;
  static constexpr int kEndingSector = 1101;
  static constexpr int kTextSearch = 1099;
  static constexpr int kSearchText = 1104;

  // `parameters` outlives the dialog.
  explicit CDlgDumpParams(MDumpParams& parameters, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  MDumpParams& parameters_;
  int startingSector_ = 0;
  int endingSector_ = 0;
  int textSearch_ = 0;
  CString searchText_;
};
