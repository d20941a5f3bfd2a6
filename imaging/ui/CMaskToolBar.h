#pragma once
// CMaskToolBar: the dialog bar shared by the Region Growing and Cavity Fill tools: the source
// list 1019, the target list 1020 (with "New Mask"), the Multiple Layer check box 1041, Close 8
// and, on the Region Growing bar, the exchange button 1021 ("< >"), enabled only while the
// target is a mask in use. It only moves values between MaskToolBarModel (imaging/), which
// holds the rules and sends the hints, and the controls. CRegionGrowingBar and CCavityFillBar
// name the layout, the window text and the tool.
#include "imaging/MaskToolBarModel.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/ControlBars.h"

class MUpdateBase;

class CMaskToolBar : public CDialogBar {
 public:
  static constexpr UINT kBarId = 1;
  static constexpr int kSource = 1019;
  static constexpr int kTarget = 1020;
  static constexpr int kExchange = 1021;
  static constexpr int kMultiLayer = 1041;
  static constexpr int kClose = 8;

  // Makes the bar from its layout on `parent` with control-bar id 1 and `style`, sets its
  // window text and fills the controls (lists empty) → false when the layout or the parent is
  // missing.
  BOOL Create(CWnd* parent, UINT style);
  // The hint entry, called by the main frame for every hint (shown or not).
  void OnUpdateHint(MUpdateBase& hint);

  const MaskToolBarModel& GetModel() const { return model_; }

  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  CMaskToolBar(MaskToolBarModel::Tool tool, UINT layout, const char* title)
      : model_(this, tool), layout_(layout), title_(title) {}

  void OnSourceChange();
  void OnTargetChange();
  void OnMultiLayer();
  void OnExchange();
  void OnCloseTool();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialogBar::Create;

  // Both lists, their selections, the check box and the exchange button from the model.
  void Fill();
  void ShowSelections();

  MaskToolBarModel model_;
  UINT layout_;
  const char* title_;
  CComboBox source_;
  CComboBox target_;
  CButton multiLayer_;
  CButton exchange_;  // not on the Cavity Fill bar
};
