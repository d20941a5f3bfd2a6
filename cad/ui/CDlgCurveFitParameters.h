#pragma once
// CDlgCurveFitParameters (template 214, "Curve Fit Parameters"): the polyline set and the NURBS
// parameters of the free-form curves fitted through each polyline. Choosing a set (the combo
// 1122, filled as CDlgChooseSet's) makes it the database's current set and checks it: the
// Remarks line (1413) says whether it can be fitted and a usable set gets the proposed order
// (edit 1303, spin 1305) and number of control points (edit 1304, spin 1306) with their limits.
// OK reads the edits (integers) and refuses, with a warning and the focus on the edit, what
// CurveFitParameters::Validate refuses; with nothing listed the set is unusable. The rules are
// CurveFitParameters' (cad/FitParameters.h).
#include "app/ui/CImageCombo.h"
#include "cad/FitParameters.h"
#include "foundation/MObjectRef.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/RangeControls.h"
#include "surface/polylines/SetChoiceModel.h"

class CDlgCurveFitParameters : public CDialog {
 public:
  static constexpr UINT kTemplate = 214;
  static constexpr UINT kSets = 1122;
  static constexpr UINT kOrder = 1303;
  static constexpr UINT kControlPoints = 1304;
  static constexpr UINT kOrderSpin = 1305;
  static constexpr UINT kControlPointsSpin = 1306;
  static constexpr UINT kClosed = 1307;
  static constexpr UINT kRemarks = 1413;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_curve_fit_par.htm";

  explicit CDlgCurveFitParameters(CWnd* parent = nullptr);

  void SetDatabase(const MObjectRef& database) { database_ = database; }
  // The values; after OK the ones accepted (setIndex the chosen set).
  const CurveFitParameters& GetParameters() const { return parameters_; }
  int32_t GetChosenSet() const { return setIndex_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnSetChanged();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  MObjectRef database_;
  SetChoiceModel model_;
  CImageCombo sets_;
  CSpinButtonCtrl orderSpin_, controlPointsSpin_;
  CurveFitParameters parameters_;
  int32_t setIndex_ = SetChoiceModel::kNoSet;
};
