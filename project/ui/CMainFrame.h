#pragma once
// CMainFrame: the program's main window (run-time class "CMainFrame"). It owns every tool
// window of the program: the main toolbar (resource 257), the dialog bars (drawing, region
// growing, cavity fill and thresholding along the bottom, the 2D and 3D visualisation bars and
// the polyline selector there too, the project management panel on the right), the status bar
// (pane 0 the stretching message pane "Status Messages.", pane 1 a 150-pixel progress pane
// "Progress Indicator.") and three modeless dialogs (batch processing, grey-value profile,
// gantry tilt correction). After creation only the toolbar and the status bar show; the rules
// of MainFrameState decide from the hints which bars show later.
//
// While it exists the frame is the hint sender's main window (every hint reaches OnHint after
// the document and its views) and the progress reporter's display (its status text goes to
// pane 0, its percentage to the progress pane, each painted before the call returns).
//
// Commands: the visible segmentation bars, the polyline selector and the project management
// panel are offered every command first (MainFrameState::kCommandOrder), then the active child
// frame, its view and document, this frame and the application. While a gantry tilt
// correction runs every command of the frame's menus, accelerators, toolbar and bars beeps and
// does nothing. The frame's own commands: File/Import... and Options/Advanced SCSI...
// (through the installed MainFrameDialogs, disabled without one), File/Lyr... and File/Pylo...
// (the batch processing dialog's conversion wizard on the active project's masks, its support
// wizard), Project/Info..., Options/Preferences..., Implant/New Window (3-way and 4-way), the three bar
// toggles of the View menu, Help/Tutorial...; File/New, the print commands and 32778 are
// always disabled. A project file dropped on the frame (once the application accepts drops on
// it) opens as File/Open would open it. Organize Images is the document's command (it runs the dialog, offers the
// backup, writes and reopens the project); without a project window it is disabled here.
#include <memory>

#include "app/ProgressDisplay.h"
#include "app/ui/MMainFrame.h"
#include "app/ui/MStatusBar.h"
#include "imaging/ui/CCavityFillBar.h"
#include "imaging/ui/CDlgGantryTilt.h"
#include "imaging/ui/CDlgProfile.h"
#include "imaging/ui/CDrawingBar.h"
#include "imaging/ui/CRegionGrowingBar.h"
#include "imaging/ui/CThresholdingBar.h"
#include "objects/HintRouting.h"
#include "platform/ui/ControlBars.h"
#include "project/MainFrameState.h"
#include "project/ui/CProjectManagementBar.h"
#include "rapid/ui/CBatchDialog.h"
#include "scene/ui/C2DVisBar.h"
#include "scene/ui/C3DVisBar.h"
#include "surface/ui/CPolylineSelectorBar.h"

class MainFrameDialogs;

class CMainFrame : public MMainFrame, public ProgressDisplay {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  static constexpr UINT kToolbar = 257;
  static constexpr int kProgressPaneWidth = 150;

  CMainFrame() = default;
  ~CMainFrame() override;

  // The dialogs of the higher folders (not owned; null: none), for the frames made after.
  static void SetDialogs(MainFrameDialogs* dialogs);

  // The frame's own reaction (MainFrameState), then the bars and dialogs in the order of
  // MainFrameState::kHintOrder, then the active child frame.
  void OnHint(MUpdateBase& hint) override;
  // The batch processing dialog's job step.
  void OnIdleWork() override;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ProgressDisplay: showing while the frame is visible and not minimised.
  bool IsShowing() const override;
  void Show(const ProgressReport& report) override;

  const MainFrameState& GetState() const { return state_; }
  // The bar a state's name stands for (null for kNone).
  CControlBar* GetBar(MainFrameState::Bar bar);
  CToolBar& GetToolBar() { return toolBar_; }
  MStatusBar& GetStatusBar() { return statusBar_; }
  CBatchDialog& GetBatchDialog() { return batch_; }
  CDlgProfile& GetProfileDialog() { return profile_; }
  CDlgGantryTilt& GetGantryTiltDialog() { return gantryTilt_; }

 protected:
  // The creation steps above → −1 when the base, a bar, the status bar, the toolbar or a
  // dialog cannot be made (the frame is then not made).
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  // A file dropped on the frame opens through the application (the first of several).
  void OnDropFiles(HDROP drop);

  void OnUpdateFrameCommand(CCmdUI* update);
  void OnImport();
  void OnConversionWizard();
  void OnSupportWizard();
  void OnProjectInfo();
  void OnPreferences();
  void OnAdvancedScsi();
  void OnNewWindow3Way();
  void OnNewWindow4Way();
  void OnToggleBar(UINT id);
  void OnTutorial();
  DECLARE_MESSAGE_MAP()

 private:
  // The hint sender's main window: the frame's hint entry and its active document.
  class HintEntry : public MHintWindow {
   public:
    explicit HintEntry(CMainFrame& frame) : frame_(frame) {}
    void OnHint(MUpdateBase& hint) override { frame_.OnHint(hint); }
    MHintDocument* GetActiveDocument() override;

   private:
    CMainFrame& frame_;
  };

  BOOL CreateToolBar();
  BOOL CreateStatusBar();
  void Apply(const MainFrameState::Changes& changes);
  void HintTo(const MainFrameState::HintReceiver& receiver, MUpdateBase& hint);
  // The new window of `layout` for the active project window's document.
  void OpenNewWindow(uint16_t layout);

  MainFrameState state_;
  HintEntry hintEntry_{*this};
  CBatchDialog batch_;
  CDlgProfile profile_;
  CDlgGantryTilt gantryTilt_;
  MStatusBar statusBar_;
  CToolBar toolBar_;
  CDrawingBar drawingBar_;
  CRegionGrowingBar regionGrowingBar_;
  CCavityFillBar cavityFillBar_;
  CThresholdingBar thresholdingBar_;
  C2DVisBar visualisation2D_;
  C3DVisBar visualisation3D_;
  CPolylineSelectorBar polylineSelector_;
  CProjectManagementBar projectManagement_;
  bool registered_ = false;  // the hint sender's main window and the progress display
};
