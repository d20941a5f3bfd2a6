#pragma once
// CDlgImplantProperties (template 243, "Implant properties"): the implant system (radio group
// 1118, 1120, 1119, 1122, 1123, 1124, 1125, 1121 in that order: system 0 … 7; the ninth button
// 1004 "Cylinder " is disabled), the type list 1110 under "Diameter (mm)", the length list 1109
// beside "Length (mm)", and the disabled list 1027 "Type", never filled.
//
// The state and its rules are ImplantProperties' (implant/): the caller presets system,
// variantCode, typeText and lengthText; opening selects the system (its types, the matching or
// default type, that type's lengths, the matching or third length), a click on a system button
// or a type selects again from there. OK takes the selected length into the state and closes
// with IDOK, the chosen length given by GetLength; without a type or a length it is refused
// with a message and the focus on the list. Cancel leaves the state as the last choice made
// it: the caller reads it only after IDOK.
#include "implant/ImplantProperties.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CDlgImplantProperties : public CDialog {
 public:
  static constexpr UINT kTemplate = 243;
  static constexpr UINT kTypes = 1110;
  static constexpr UINT kLengths = 1109;
  static constexpr UINT kTypeBox = 1027;
  static constexpr UINT kFirstSystem = 1118;  // the lowest and highest id of the buttons
  static constexpr UINT kLastSystem = 1125;
  // The system buttons by system index.
  static constexpr UINT kSystemButtons[vx::implant::kSystemCount] = {1118, 1120, 1119, 1122,
                                                                     1123, 1124, 1125, 1121};
  static constexpr const char* kNoLength = "Choose a diameter and a length.";

  explicit CDlgImplantProperties(vx::implant::ImplantProperties& properties,
                                 CWnd* parent = nullptr);

  // The length OK accepted (mm); meaningful after IDOK.
  float GetLength() const { return length_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnSystem(UINT id);
  void OnTypeChange();
  DECLARE_MESSAGE_MAP()

 private:
  // The lists and the system button as the state holds them.
  void ShowState();

  vx::implant::ImplantProperties& properties_;
  CComboBox types_;
  CComboBox lengths_;
  CComboBox typeBox_;
  float length_ = 0.0f;
};
