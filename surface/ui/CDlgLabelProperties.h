#pragma once
// CDlgLabelProperties (template 174, "Label Properties"): the text of a label (edit 1114, at
// most IVLabel::kMaxTextLength characters), its mask (list 1122), its size (list 1111, "1.0"
// … "10.0") and depth (list 1112, "1.0" … "15.0"), its direction (radio group 1117
// "Horizontal", 1118 "Vertical") and the side it reads from (1116 "View from Top", 1115 "View
// from Bottom"). Help (1366) opens "dlg_prop_label.htm". Run modally for one label.
//
// The fields and rules are LabelProperties' (surface/objects): the caller presets them, the
// dialog shows them and OK writes the controls back into them; Cancel leaves them as given. A
// size or depth that is no entry of its list selects the nearest entry; an empty one selects
// none, and OK then gives an empty text (LabelProperties keeps the label's value for it).
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"
#include "surface/objects/LabelProperties.h"

class CDlgLabelProperties : public CDialog {
 public:
  static constexpr UINT kTemplate = 174;
  static constexpr UINT kText = 1114;
  static constexpr UINT kMask = 1122;
  static constexpr UINT kSize = 1111;
  static constexpr UINT kDepth = 1112;
  static constexpr UINT kHorizontal = 1117;
  static constexpr UINT kVertical = 1118;
  static constexpr UINT kFromTop = 1116;
  static constexpr UINT kFromBottom = 1115;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_prop_label.htm";

  explicit CDlgLabelProperties(LabelProperties& properties, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  // Fills `list` with the texts and selects the one `value` names (LabelProperties::NearestEntry).
  static void FillList(CComboBox& list, const std::vector<MString>& texts, const MString& value);
  static MString Selected(CComboBox& list);

  LabelProperties& properties_;
  CEdit textEdit_;
  CComboBox masks_;
  CComboBox sizes_;
  CComboBox depths_;
};
