/*
 * Builds the main window with its bars and modeless dialogs, then routes hints, commands and
 * progress reports among them. OnCreate makes and docks the children and registers the frame for
 * hints and progress as its last steps; OnDestroy takes the registration back. A hint first goes
 * to state_, whose answer Apply turns into shown or hidden windows, and is then handed to the
 * bars, the dialogs and the active child. The command handlers act on the active child's document
 * or open a dialog.
 */
#include "project/ui/CMainFrame.h"

#include <string>

#include "app/AppSettings.h"
#include "app/ChildLayout.h"
#include "app/MProgress.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgPreferences.h"
#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "objects/MUpdateBase.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/MessageMapEntries.h"
#include "project/ui/CDlgProjectInfo.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/MainFrameDialogs.h"
#include "resources/StringTable.h"

IMPLEMENT_DYNCREATE(CMainFrame, MMainFrame)

namespace {

using Command = MainFrameState::Command;

// Shared by the whole class and not owned. While it is null, the import and SCSI commands are
// disabled and their handlers do nothing.
constinit MainFrameDialogs* g_dialogs = nullptr;

// The standard message of a command that cannot be carried out.
constexpr uint32_t kCommandFailedString = 61705;

constexpr DWORD kTopAndBottom = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD kLeftAndRight = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;

}  // namespace

// The toggles use ON_COMMAND_RANGE with equal ends because that form passes the command id to the
// handler, which lets one OnToggleBar serve them all. Some commands, such as kFileNew, have just
// an update entry here and no handler.
BEGIN_MESSAGE_MAP(CMainFrame, MMainFrame)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_DROPFILES()
ON_COMMAND(Command::kImport, OnImport)
ON_COMMAND(Command::kConversionWizard, OnConversionWizard)
ON_COMMAND(Command::kSupportWizard, OnSupportWizard)
ON_COMMAND(Command::kProjectInfo, OnProjectInfo)
ON_COMMAND(Command::kPreferences, OnPreferences)
ON_COMMAND(Command::kAdvancedScsi, OnAdvancedScsi)
ON_COMMAND(Command::kNewWindow3Way, OnNewWindow3Way)
ON_COMMAND(Command::kNewWindow4Way, OnNewWindow4Way)
ON_COMMAND(Command::kTutorial, OnTutorial)
ON_COMMAND_RANGE(Command::kToolProperties, Command::kToolProperties, OnToggleBar)
ON_COMMAND_RANGE(Command::kVisualisationProperties, Command::kVisualisationProperties,
                 OnToggleBar)
ON_COMMAND_RANGE(Command::kProjectManagementToggle, Command::kProjectManagementToggle,
                 OnToggleBar)
ON_UPDATE_COMMAND_UI(Command::kImport, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kConversionWizard, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kSupportWizard, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kOrganizeImages, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kProjectInfo, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kPreferences, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kAdvancedScsi, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kNewWindow3Way, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kNewWindow4Way, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kToolProperties, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kVisualisationProperties, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kProjectManagementToggle, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kTutorial, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kMaskManagement, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kFileNew, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kFilePrint, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kFilePrintPreview, OnUpdateFrameCommand)
ON_UPDATE_COMMAND_UI(Command::kFilePrintSetup, OnUpdateFrameCommand)
END_MESSAGE_MAP()

CMainFrame::~CMainFrame() = default;

// Has to run before the frame is created if OnInteractiveStart is to be called, since OnCreate
// does that once. The command handlers read the pointer afresh each time.
void CMainFrame::SetDialogs(MainFrameDialogs* dialogs) { g_dialogs = dialogs; }

MHintDocument* CMainFrame::HintEntry::GetActiveDocument() {
  // The cast gives null both when no child document is active and when the document is of another
  // class.
  auto* document = dynamic_cast<CVexoraNTDoc*>(frame_.GetActiveChildDocument());
  return document != nullptr ? document->GetHintDocument() : nullptr;
}

// Gives null for kNone, so a caller that uses the result must rule kNone out first, as OnToggleBar
// and OnUpdateFrameCommand do.
CControlBar* CMainFrame::GetBar(MainFrameState::Bar bar) {
  using Bar = MainFrameState::Bar;
  switch (bar) {
    case Bar::kThresholding: return &thresholdingBar_;
    case Bar::kRegionGrowing: return &regionGrowingBar_;
    case Bar::kCavityFill: return &cavityFillBar_;
    case Bar::kDrawing: return &drawingBar_;
    case Bar::kPolylineSelector: return &polylineSelector_;
    case Bar::kVisualisation2D: return &visualisation2D_;
    case Bar::kVisualisation3D: return &visualisation3D_;
    case Bar::kProjectManagement: return &projectManagement_;
    case Bar::kNone: break;
  }
  return nullptr;
}

BOOL CMainFrame::CreateToolBar() {
  if (!toolBar_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
      !toolBar_.LoadToolBar(kToolbar))
    return FALSE;
  toolBar_.EnableDocking(CBRS_ALIGN_ANY);
  // The new flags are added to the current style, which keeps what Create has set.
  toolBar_.SetBarStyle(toolBar_.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  toolBar_.SetWindowText("Main Toolbar");
  return TRUE;
}

BOOL CMainFrame::CreateStatusBar() {
  static constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR};
  if (!statusBar_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !statusBar_.SetIndicators(kIndicators, 2))
    return FALSE;
  UINT id = 0, style = 0;
  int width = 0;
  // SetPaneInfo replaces id, style and width together, so the present values are read first and
  // just the stretch flag is added. Pane 1 is treated the same way, but with a fixed width.
  statusBar_.GetPaneInfo(0, id, style, width);
  statusBar_.SetPaneInfo(0, id, style | SBPS_STRETCH, width);
  statusBar_.SetPaneTip(0, "Status Messages.");
  statusBar_.GetPaneInfo(1, id, style, width);
  statusBar_.SetPaneInfo(1, id, style | SBPS_NOBORDERS, kProgressPaneWidth);
  if (!statusBar_.CreatePaneProgress(1, 0, 0, FALSE)) return FALSE;
  statusBar_.SetPaneTip(1, "Progress Indicator.");
  // The range matches the percentage that Show passes on: position 40 fills two fifths of the bar.
  statusBar_.SetPaneProgressRange(1, 0, 100, FALSE);
  statusBar_.EnableToolTips(TRUE);
  return TRUE;
}

// Any failure returns -1, on which Windows destroys the window. registered_ is still false then,
// so OnDestroy has nothing to take back.
int CMainFrame::OnCreate(LPCREATESTRUCT create) {
  if (CMDIFrameWnd::OnCreate(create) == -1) return -1;
  if (!CreateToolBar()) return -1;
  CDialogBar* bottomBars[] = {&drawingBar_,      &regionGrowingBar_, &cavityFillBar_,
                              &thresholdingBar_, &visualisation2D_,  &visualisation3D_,
                              &polylineSelector_};
  if (!drawingBar_.Create(this, CBRS_BOTTOM) || !regionGrowingBar_.Create(this, CBRS_BOTTOM) ||
      !cavityFillBar_.Create(this, CBRS_BOTTOM) || !thresholdingBar_.Create(this, CBRS_BOTTOM) ||
      !visualisation2D_.Create(this, CBRS_BOTTOM) || !visualisation3D_.Create(this, CBRS_BOTTOM) ||
      !polylineSelector_.Create(this, CBRS_BOTTOM) || !projectManagement_.Create(this, CBRS_RIGHT))
    return -1;
  // Each bar must allow its sides before DockControlBar is called for it below. The project
  // management panel is not in the array because it docks left or right instead of top or bottom.
  for (CDialogBar* bar : bottomBars) bar->EnableDocking(kTopAndBottom);
  projectManagement_.EnableDocking(kLeftAndRight);
  if (!CreateStatusBar()) return -1;
  if (!batch_.Open(this) || !profile_.Create(this) || !gantryTilt_.Create(this)) return -1;

  // This gives the frame its docking areas, so it must come before the first DockControlBar.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&toolBar_);
  for (CDialogBar* bar : bottomBars) DockControlBar(bar);
  DockControlBar(&projectManagement_);
  // The bars are hidden only after docking, so each already has its place when Apply shows it
  // later.
  CControlBar* hidden[] = {&drawingBar_,      &regionGrowingBar_, &cavityFillBar_,
                           &visualisation2D_, &visualisation3D_,  &thresholdingBar_,
                           &polylineSelector_, &projectManagement_};
  for (CControlBar* bar : hidden)
    ShowControlBar(bar, FALSE, FALSE);
  profile_.ShowWindow(SW_HIDE);
  gantryTilt_.ShowWindow(SW_HIDE);

  // Registration waits until the children exist, because from here on hints and progress reports
  // can reach them.
  MUpdateBase::SetMainWindow(&hintEntry_);
  MProgress::Instance().SetDisplay(this);
  registered_ = true;
  if (g_dialogs != nullptr) g_dialogs->OnInteractiveStart();
  return 0;
}

void CMainFrame::OnDestroy() {
  if (registered_) {
    registered_ = false;
    // hintEntry_ is a member of this frame, so a pointer to it must not outlive the frame. The
    // comparison leaves the entry alone if another main window has been set meanwhile.
    if (MUpdateBase::GetMainWindow() == &hintEntry_) MUpdateBase::SetMainWindow(nullptr);
    MProgress::Instance().SetDisplay(nullptr);
  }
  CMDIFrameWnd::OnDestroy();
}

void CMainFrame::OnDropFiles(HDROP drop) {
  // One project is open at a time: the first file dropped.
  if (DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    // With a null buffer DragQueryFile returns the length without the terminator. A path of 10
    // characters gives a string of 10, and the next call passes 11 to leave room for the
    // terminating zero. The index 0xFFFFFFFF above asks for the number of files.
    std::string path(DragQueryFile(drop, 0, nullptr, 0), '\0');
    DragQueryFile(drop, 0, path.data(), UINT(path.size() + 1));
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path.c_str());
  }
  // Frees the memory of the drop, so it stands outside the test and runs even when no file was
  // found.
  DragFinish(drop);
}

// Carries out the decisions of state_. Focus is given to the view last, because showing a dialog
// with SW_SHOW activates it and would take the focus away again.
void CMainFrame::Apply(const MainFrameState::Changes& changes) {
  for (const MainFrameState::Changes::BarChange& change : changes.bars)
    ShowControlBar(GetBar(change.bar), change.show ? TRUE : FALSE, FALSE);
  using Visibility = MainFrameState::Visibility;
  const auto showOrHide = [](CDialog& dialog, Visibility visibility) {
    // kKeep leaves a dialog as it is, whether open or closed.
    if (visibility != Visibility::kKeep && dialog.IsWindow())
      dialog.ShowWindow(visibility == Visibility::kShow ? SW_SHOW : SW_HIDE);
  };
  showOrHide(profile_, changes.profile);
  showOrHide(gantryTilt_, changes.gantryTilt);
  if (changes.focusActiveView)
    if (CView* view = GetActiveChildView()) view->SetFocus();
}

void CMainFrame::HintTo(const MainFrameState::HintReceiver& receiver, MUpdateBase& hint) {
  using Bar = MainFrameState::Bar;
  // A receiver names either a bar or a dialog. Any dialog other than kProfile is taken to be the
  // gantry tilt, so a further dialog needs its own branch.
  if (!receiver.isBar) {
    if (receiver.dialog == MainFrameState::Dialog::kProfile)
      profile_.OnUpdateHint(hint);
    else
      gantryTilt_.OnUpdateHint(hint);
    return;
  }
  // Visibility is not tested, so hidden bars receive the hint too.
  switch (receiver.bar) {
    case Bar::kThresholding: thresholdingBar_.OnUpdateHint(hint); break;
    case Bar::kRegionGrowing: regionGrowingBar_.OnUpdateHint(hint); break;
    case Bar::kCavityFill: cavityFillBar_.OnUpdateHint(hint); break;
    case Bar::kPolylineSelector: polylineSelector_.OnUpdate(hint); break;
    case Bar::kVisualisation2D: visualisation2D_.OnHint(hint); break;
    case Bar::kVisualisation3D: visualisation3D_.OnHint(hint); break;
    case Bar::kDrawing: drawingBar_.OnUpdateHint(hint); break;
    case Bar::kProjectManagement: projectManagement_.OnUpdateHint(hint); break;
    case Bar::kNone: break;
  }
}

void CMainFrame::OnHint(MUpdateBase& hint) {
  // The state reacts first, so bars that this hint brings up or hides have already changed when
  // the hint reaches them.
  Apply(state_.OnHint(hint));
  for (const MainFrameState::HintReceiver& receiver : MainFrameState::kHintOrder)
    HintTo(receiver, hint);
  // Without an active child GetActiveFrame returns the main frame itself, which is ruled out
  // below.
  CFrameWnd* active = GetActiveFrame();
  if (active != nullptr && active != this)
    if (auto* child = dynamic_cast<CChildFrame*>(active)) child->OnHint(hint);
}

void CMainFrame::OnIdleWork() {
  // Idle time can come before the batch dialog has a window or after it has lost it.
  if (batch_.IsWindow()) batch_.RunNextJob();
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The first visible bar that handles the command ends the routing, so the order decides between
  // two bars that know the same id. Update requests travel this way as well. The list must not
  // hold kNone, for which GetBar returns null.
  for (MainFrameState::Bar name : MainFrameState::kCommandOrder) {
    CControlBar* bar = GetBar(name);
    if (bar->IsWindow() && bar->IsWindowVisible() && bar->OnCmdMsg(id, code, extra, handlerInfo))
      return TRUE;
  }
  return MMainFrame::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (state_.BlocksCommands()) {
    MessageBeep(MB_ICONEXCLAMATION);
    // TRUE reports the command as handled, so it goes no further.
    return TRUE;
  }
  return MMainFrame::OnCommand(wParam, lParam);
}

bool CMainFrame::IsShowing() const { return IsWindow() && IsWindowVisible() && !IsIconic(); }

void CMainFrame::Show(const ProgressReport& report) {
  // A report that arrives while the status bar has no window is dropped.
  if (!statusBar_.IsWindow()) return;
  // The reason is a set of bits: one report may change the text, the position or both.
  if (report.reason & kProgressText) statusBar_.SetPaneText(0, report.statusText, TRUE);
  if (report.reason & kProgressPosition) statusBar_.SetPaneProgressPos(1, report.percentage, TRUE);
}

void CMainFrame::OnUpdateFrameCommand(CCmdUI* update) {
  const UINT id = update->m_nID;
  // These two commands are run by the installed dialogs, so they stay disabled without them even
  // when state_ would enable them.
  const bool needsDialogs = id == Command::kImport || id == Command::kAdvancedScsi;
  const MainFrameState::Enabling enabling =
      state_.CommandEnabling(id, GetActiveChildDocument() != nullptr);
  update->Enable(enabling == MainFrameState::Enabling::kEnabled &&
                 (!needsDialogs || g_dialogs != nullptr));
  const MainFrameState::Bar toggled = state_.ToggleTarget(id);
  if (toggled != MainFrameState::Bar::kNone) {
    CControlBar* bar = GetBar(toggled);
    // The check mark follows the real window, not a remembered flag, so it stays right however the
    // bar was hidden.
    update->SetCheck(bar->IsWindow() && bar->IsWindowVisible() ? 1 : 0);
  }
}

void CMainFrame::OnImport() {
  if (g_dialogs == nullptr) return;
  // The progress message covers the making of the dialog and ends before DoModal, so it does not
  // stay up while the user works in the dialog.
  ProgressBegin("Scanning for SCSI devices", true);
  std::unique_ptr<CDialog> dialog = g_dialogs->MakeImportDialog(this);
  ProgressEnd();
  if (dialog != nullptr) dialog->DoModal();
}

void CMainFrame::OnConversionWizard() {
  auto* document = dynamic_cast<CVexoraNTDoc*>(GetActiveChildDocument());
  // The wizard opens without a project too; it then gets a null core.
  batch_.OpenWizard(CBatchDialog::kConversion,
                    document != nullptr ? &document->GetCore() : nullptr);
}

void CMainFrame::OnSupportWizard() { batch_.OpenWizard(CBatchDialog::kSupport, nullptr); }

void CMainFrame::OnAdvancedScsi() {
  if (g_dialogs != nullptr) g_dialogs->RunAdvancedScsi(this);
}

void CMainFrame::OnProjectInfo() {
  auto* document = dynamic_cast<CVexoraNTDoc*>(GetActiveChildDocument());
  if (document == nullptr) return;
  CDlgProjectInfo dialog(this);
  dialog.DoModalWithProject(document->GetCore().GetProject());
}

void CMainFrame::OnPreferences() {
  CDlgPreferences dialog(GetSettingsFile(kSettingsFileName).c_str(), this);
  // The present setting is loaded into the dialog and written back only after OK.
  dialog.SetUnloadImageData(GetUnload2D());
  if (dialog.DoModal() == IDOK) SetUnload2D(dialog.GetUnloadImageData());
}

void CMainFrame::OpenNewWindow(uint16_t layout) {
  // Set before the frame is made, since CreateNewFrame takes no layout argument.
  SetChildLayout(layout);
  CMDIChildWnd* active = MDIGetActive();
  CDocument* document = active != nullptr ? active->GetActiveDocument() : nullptr;
  CDocTemplate* docTemplate = document != nullptr ? document->GetDocTemplate() : nullptr;
  // A missing child window, document or template all end up as null here and share one message.
  if (docTemplate == nullptr) {
    MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "%s", vx::resources::FindString(kCommandFailedString));
    return;
  }
  CFrameWnd* frame = docTemplate->CreateNewFrame(document, active);
  if (frame == nullptr) return;
  // Sends the first update to the new frame's views and makes the frame visible; CreateNewFrame
  // alone does neither.
  docTemplate->InitialUpdateFrame(frame, document);
}

void CMainFrame::OnNewWindow3Way() { OpenNewWindow(kChildLayout3Way); }

void CMainFrame::OnNewWindow4Way() { OpenNewWindow(kChildLayout4Way); }

void CMainFrame::OnToggleBar(UINT id) {
  const MainFrameState::Bar toggled = state_.ToggleTarget(id);
  if (toggled == MainFrameState::Bar::kNone) return;
  CControlBar* bar = GetBar(toggled);
  // state_ is told whether the bar is visible now and answers with the changes to make, which may
  // concern more than this one bar.
  Apply(state_.Toggle(id, bar->IsWindow() && bar->IsWindowVisible()));
}

void CMainFrame::OnTutorial() { OpenHelpPage("framestutorial.htm"); }
