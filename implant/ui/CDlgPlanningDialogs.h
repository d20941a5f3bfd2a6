#pragma once
// The implant planning dialogs. Their values and checks are PlanningChoices' (implant/): the
// caller presets them, the dialog shows them and OK writes the controls back; Cancel leaves
// them as given.
//
// - CDlgImplantsBetween (274, "Automatic Planning between 2 implants"): the polyline (1347),
//   the number of implants (1345), the minimal distance (1344), the orientation (radio group
//   1017 "Parallel", 1118 "Vertical") and the parameters (1019 "Copy Parameters", 1018
//   "Default Parameters").
// - CDlgImplantAtDistance (262, "Implant at distance"): the polyline, the distance (1344), the
//   side (1345 "Left", 1346 "Right"), orientation and parameters as above; "Parallel" is
//   disabled when it opens on Vertical.
// - CDlgTranslateImplant (273, "Translate Implant"): the polyline, the distance and the side.
// - CDlgDentalPolylineProperties (242, "Dental Polyline and Reslice Properties"): a dental
//   polyline's settings as four texts, 1297 the reformat step, 1298 the reslice width, 1300
//   the number of side reslices, 1299 their spacing; OK converts them back (DentalPolylineTexts)
//   and refuses a text that is no valid value with a message and the focus on its field. Run
//   with DoModal.
// - CDlgSemiAutoPlanning (238, "Semi-Automatic Planning"): OK and Cancel only.
#include "implant/IVDentalPolyline.h"
#include "implant/PlanningChoices.h"
#include "implant/ui/CDlgPolylineChoice.h"

class CDlgImplantsBetween : public CDlgPolylineChoiceOf<vx::implant::ImplantsBetweenChoice> {
 public:
  static constexpr UINT kTemplate = 274;
  static constexpr UINT kCount = 1345;
  static constexpr UINT kParallel = 1017, kVertical = 1118;
  static constexpr UINT kCopyParameters = 1019, kDefaultParameters = 1018;

  explicit CDlgImplantsBetween(vx::implant::ImplantsBetweenChoice& choice, CWnd* parent = nullptr)
      : CDlgPolylineChoiceOf(kTemplate, choice, parent) {}

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  UINT ControlOf(vx::implant::PlanningField field) const override;
};

class CDlgImplantAtDistance : public CDlgPolylineChoiceOf<vx::implant::ImplantAtDistanceChoice> {
 public:
  static constexpr UINT kTemplate = 262;
  static constexpr UINT kLeft = 1345, kRight = 1346;
  static constexpr UINT kParallel = 1017, kVertical = 1118;
  static constexpr UINT kCopyParameters = 1019, kDefaultParameters = 1018;

  explicit CDlgImplantAtDistance(vx::implant::ImplantAtDistanceChoice& choice,
                                 CWnd* parent = nullptr)
      : CDlgPolylineChoiceOf(kTemplate, choice, parent) {}

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
};

class CDlgTranslateImplant : public CDlgPolylineChoiceOf<vx::implant::TranslateImplantChoice> {
 public:
  static constexpr UINT kTemplate = 273;
  static constexpr UINT kLeft = 1345, kRight = 1346;

  explicit CDlgTranslateImplant(vx::implant::TranslateImplantChoice& choice,
                                CWnd* parent = nullptr)
      : CDlgPolylineChoiceOf(kTemplate, choice, parent) {}

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
};

class CDlgDentalPolylineProperties : public CDialog {
 public:
  static constexpr UINT kTemplate = 242;
  static constexpr UINT kReformatStep = 1297;
  static constexpr UINT kWidth = 1298;
  static constexpr UINT kSideSpacing = 1299;
  static constexpr UINT kSideCount = 1300;

  // OK writes the converted values into `settings`.
  explicit CDlgDentalPolylineProperties(IVDentalPolyline::Settings& settings,
                                        CWnd* parent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

 private:
  IVDentalPolyline::Settings& settings_;
  vx::implant::DentalPolylineTexts texts_;
};

class CDlgSemiAutoPlanning : public CDialog {
 public:
  static constexpr UINT kTemplate = 238;
  explicit CDlgSemiAutoPlanning(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
};
