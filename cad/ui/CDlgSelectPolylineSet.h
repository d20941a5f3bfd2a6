#pragma once
// CDlgSelectPolylineSet (template 218, "Select Polyline-set"): the user picks the polyline set a
// primitive fit uses, from the combo (control 1122) that CDlgChooseSet's list filling gives (the
// sets holding polylines, the current one selected). OK stores the chosen set and closes; with
// nothing listed OK is refused with a warning and GetChosenSet stays kNoSet.
#include <cstdint>

#include "app/ui/CImageCombo.h"
#include "foundation/MObjectRef.h"
#include "platform/ui/CDialog.h"
#include "surface/polylines/SetChoiceModel.h"

class CDlgSelectPolylineSet : public CDialog {
 public:
  static constexpr UINT kTemplate = 218;
  static constexpr UINT kSets = 1122;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_object_fit_par.htm";
  static constexpr int32_t kNoSet = SetChoiceModel::kNoSet;
  static constexpr const char* kNothingListed = "There is no polyline set to fit.";

  explicit CDlgSelectPolylineSet(CWnd* parent = nullptr);

  // The polyline database (an MLayerdBaseGlobal); another object or none lists nothing.
  void SetDatabase(const MObjectRef& database) { database_ = database; }
  // The set chosen with OK; kNoSet before and after Cancel.
  int32_t GetChosenSet() const { return setIndex_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  MObjectRef database_;
  SetChoiceModel model_;
  CImageCombo sets_;
  int32_t setIndex_ = kNoSet;
};
