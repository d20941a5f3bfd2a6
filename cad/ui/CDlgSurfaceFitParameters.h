#pragma once
// CDlgSurfaceFitParameters (template 244, "Surface Fit Parameters"): the polyline set and the
// NURBS parameters of a free-form surface across its polylines: u (from polyline to polyline:
// order 1281 with spin 1282, control points 1277 with spin 1279, "Closed" 1215) and v (along
// each polyline: order 1283 / spin 1284, control points 1278 / spin 1280, "Closed" 1276).
// Choosing a set checks it (Remarks 1413) and a usable one gets the proposed values; OK refuses,
// with a warning and the focus on the edit, what SurfaceFitParameters::Validate refuses. The
// rules are SurfaceFitParameters' (cad/FitParameters.h).
#include "app/ui/CImageCombo.h"
#include "cad/FitParameters.h"
#include "foundation/MObjectRef.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/RangeControls.h"
#include "surface/polylines/SetChoiceModel.h"

class CDlgSurfaceFitParameters : public CDialog {
 public:
  static constexpr UINT kTemplate = 244;
  static constexpr UINT kSets = 1122;
  static constexpr UINT kUOrder = 1281;
  static constexpr UINT kUOrderSpin = 1282;
  static constexpr UINT kUControlPoints = 1277;
  static constexpr UINT kUControlPointsSpin = 1279;
  static constexpr UINT kUClosed = 1215;
  static constexpr UINT kVOrder = 1283;
  static constexpr UINT kVOrderSpin = 1284;
  static constexpr UINT kVControlPoints = 1278;
  static constexpr UINT kVControlPointsSpin = 1280;
  static constexpr UINT kVClosed = 1276;
  static constexpr UINT kRemarks = 1413;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_surface_fit_par.htm";

  explicit CDlgSurfaceFitParameters(CWnd* parent = nullptr);

  void SetDatabase(const MObjectRef& database) { database_ = database; }
  const SurfaceFitParameters& GetParameters() const { return parameters_; }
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
  CSpinButtonCtrl uOrderSpin_, uControlPointsSpin_, vOrderSpin_, vControlPointsSpin_;
  SurfaceFitParameters parameters_;
  int32_t setIndex_ = SetChoiceModel::kNoSet;
};
