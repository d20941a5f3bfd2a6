#pragma once
// CDlgPolylineChoice: what the three planning dialogs that place or move implants along a
// dental polyline share ("Automatic Planning between 2 implants", "Implant at distance",
// "Translate Implant"): the list 1347 of the model's dental polylines by name, in list order,
// the first selected (none when the model has none), and OK: the data exchange (a text that is
// no number keeps the dialog open with the platform's message), the values' check (its message
// and the focus on the field), then the list's selection (-1: none) as the polyline index.
//
// They run only through DoModalWith, which keeps a share of the model while the dialog runs;
// the plain DoModal returns -1 at once and shows nothing.
#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "foundation/MString.h"
#include "implant/PlanningChoices.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CDlgPolylineChoice : public CDialog {
 public:
  static constexpr UINT kPolylines = 1347;
  static constexpr UINT kDistance = 1344;

  // Runs the dialog over the model's polylines → its end code (IDOK for OK).
  intptr_t DoModalWith(const MHandle<MCadModel>& model);
  // -1: these dialogs need a model.
  intptr_t DoModal() override;

 protected:
  CDlgPolylineChoice(UINT templateId, CWnd* parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;

  // The values' check; the control that gets the focus for a refused field.
  virtual bool Check(MString* error, vx::implant::PlanningField* field) const = 0;
  virtual UINT ControlOf(vx::implant::PlanningField field) const;
  virtual void SetPolylineIndex(int32_t index) = 0;

 private:
  MHandle<MCadModel> model_;
  CComboBox polylines_;
};

// A CDlgPolylineChoice over a choice of PlanningChoices (its Check and polylineIndex).
template <class Choice>
class CDlgPolylineChoiceOf : public CDlgPolylineChoice {
 protected:
  CDlgPolylineChoiceOf(UINT templateId, Choice& choice, CWnd* parent)
      : CDlgPolylineChoice(templateId, parent), choice_(choice) {}
  bool Check(MString* error, vx::implant::PlanningField* field) const override {
    return choice_.Check(error, field);
  }
  void SetPolylineIndex(int32_t index) override { choice_.polylineIndex = index; }

  Choice& choice_;
};
