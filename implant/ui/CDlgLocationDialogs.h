#pragma once
// The reslice and implant location dialogs. Their values and checks are PlanningChoices'
// (implant/): the caller presets them, the dialog shows them and OK writes the controls back
// (a text that is no number, or a check that fails, keeps the dialog open with a message and
// the focus on the field); Cancel leaves them as given.
//
// - CDlgChooseResliceForImplant (264, "Choose Reslice for Implant"): the choice (radio group
//   1350 "Existing reslice", 1351 "New reslice with turn angle", 1352 "New reslice on
//   Polyline"), the model's reslices by name (1343), the turn angle of a new reslice (1344,
//   degrees) and the model's dental polylines by name (1345). Run with DoModalWith, which keeps
//   a share of the model while it runs; each list has its first entry selected, an empty list
//   is disabled. OK gives the lists' selections (-1: none) as the indices.
// - CDlgEditImplantLocation (233, "Edit Location Implant"): "Angle 1 / Tilt" (1341) and "Angle
//   2" (1342), each with a horizontal spin control attached (1103, 1102) that writes no numbers,
//   and the turn (1343), shown and disabled.
// - CDlgEditResliceLocation (263, "Edit Location Reslice"): the turn (1348, degrees) with a
//   horizontal spin control (1349) that writes whole degrees from -90 to 90 into it, starting
//   at the turn rounded; the field keeps the turn as given until the spin is used.
#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "implant/PlanningChoices.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/RangeControls.h"

class CDlgChooseResliceForImplant : public CDialog {
 public:
  static constexpr UINT kTemplate = 264;
  static constexpr UINT kExisting = 1350, kNewWithAngle = 1351, kNewOnPolyline = 1352;
  static constexpr UINT kReslices = 1343;
  static constexpr UINT kAngle = 1344;
  static constexpr UINT kPolylines = 1345;

  explicit CDlgChooseResliceForImplant(vx::implant::ResliceForImplantChoice& choice,
                                       CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), choice_(choice) {}

  // Runs the dialog over the model's reslices and polylines → its end code (IDOK for OK).
  intptr_t DoModalWith(const MHandle<MCadModel>& model);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  vx::implant::ResliceForImplantChoice& choice_;
  MHandle<MCadModel> model_;
  CComboBox reslices_;
  CComboBox polylines_;
};

class CDlgEditImplantLocation : public CDialog {
 public:
  static constexpr UINT kTemplate = 233;
  static constexpr UINT kInPlaneTilt = 1341;  // "Angle 1 / Tilt"
  static constexpr UINT kCrossTilt = 1342;    // "Angle 2"
  static constexpr UINT kTurn = 1343;
  static constexpr UINT kInPlaneSpin = 1103, kCrossSpin = 1102;

  explicit CDlgEditImplantLocation(vx::implant::ImplantLocation& location,
                                   CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), location_(location) {}

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  vx::implant::ImplantLocation& location_;
  CSpinButtonCtrl inPlaneSpin_;
  CSpinButtonCtrl crossSpin_;
};

class CDlgEditResliceLocation : public CDialog {
 public:
  static constexpr UINT kTemplate = 263;
  static constexpr UINT kTurn = 1348;
  static constexpr UINT kSpin = 1349;
  static constexpr int kLowest = -90, kHighest = 90;

  explicit CDlgEditResliceLocation(vx::implant::ResliceLocation& location,
                                   CWnd* parent = nullptr)
      : CDialog(kTemplate, parent), location_(location) {}

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  vx::implant::ResliceLocation& location_;
  CSpinButtonCtrl spin_;
};
