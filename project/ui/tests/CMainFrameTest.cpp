// The program's main frame over the program's own resources, with the application object of the
// program: the bars after creation, the menus without and with a project window, the bars the
// hints show, the gantry tilt block, a second project in place of the first, the new windows of
// the other layouts, a dropped project file, the idle work and the progress in the status bar,
// and real input on the menus, an accelerator and a dialog.
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/AppSettings.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDlgPreferences.h"
#include "app/ui/CVexoraNTApp.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/tests/ProgramFrame.h"
#include "rapid/ui/CBatchWizard.h"
#include "rapid/ui/CPageLyrFileSelect.h"
#include "rapid/ui/CPageLyrMaskSelect.h"
#include "rapid/ui/CPyloWizard.h"
#include "TestPaths.h"

namespace {

using Bar = MainFrameState::Bar;
using Command = MainFrameState::Command;

// The bars that come and go with a project window and its tools. The main toolbar and the status
// bar are left out because they stay visible after the project closes.
constexpr Bar kEveryBar[] = {Bar::kThresholding,     Bar::kRegionGrowing,   Bar::kCavityFill,
                             Bar::kDrawing,          Bar::kPolylineSelector, Bar::kVisualisation2D,
                             Bar::kVisualisation3D, Bar::kProjectManagement};

// One entry of a menu bar: its path of labels ("&File/&Open...\tCtrl+O") and command id.
struct Entry {
  std::string path;
  UINT id;
};

// Walks the menu depth-first in display order. A submenu adds its label and "/" to the prefix but
// no entry of its own, so Open under "&File" becomes "&File/&Open...\tCtrl+O". The submenu test
// has to come first, because GetMenuItemID gives -1 rather than 0 for a popup; id 0 marks a
// separator, which is skipped.
void Collect(CMenu& menu, const std::string& prefix, std::vector<Entry>& entries) {
  for (UINT k = 0; k < menu.GetMenuItemCount(); ++k) {
    CString text;
    menu.GetMenuString(k, text, MF_BYPOSITION);
    if (CMenu* sub = menu.GetSubMenu(int(k))) {
      Collect(*sub, prefix + text.GetString() + "/", entries);
    } else if (menu.GetMenuItemID(int(k)) != 0) {
      entries.push_back({prefix + text.GetString(), menu.GetMenuItemID(int(k))});
    }
  }
}

// Gives each test a running application with its main frame and two projects on disk, none of them
// open yet. The tests drive the frame through commands and hints and then read back its bars,
// menus and dialogs.
class CMainFrameTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // TearDown still runs after a skip, so app_ and frame_ may be null there and previous_ may
    // never have been set.
    if (IsSkipped()) return;
    // Installed before the application and the frame are made, since these take their menus, bars
    // and dialogs from it. The former resources are kept for TearDown.
    previous_ = vx::platform::SetProgramResources(&folder_);
    app_ = std::make_unique<CVexoraNTApp>();
    // As the interactive start does; without a profile key the list starts empty.
    app_->LoadStdProfileSettings(4);
    ASSERT_TRUE(project_ui_test::OpenProgramFrame(*app_, frame_));
    // The bars take their places at the size the frame has now.
    frame_->RecalcLayout();
    vx::ui::FlushEvents();
    // Writes p.vpj and q.vpj, each with three 64 x 64 images at positions 0, 2 and 4. The patient
    // name differs, "Doe^Jane" for p and "Roe^Rick" for q, and the tests recognise the open
    // project by it, as it becomes the document's title.
    for (const char* name : {"p", "q"}) {
      const std::string stem = name;
      MProjectData project;
      project.GetPath() = dir_.Path(stem + ".vpj").c_str();
      for (int k = 0; k < 3; ++k) {
        const std::string image = stem + std::to_string(k) + ".img";
        project_test::WriteImageFile(
            dir_.Path(image),
            {.position = float(2 * k), .rows = 64, .columns = 64,
             .patient = stem == "p" ? "Doe^Jane" : "Roe^Rick"});
        ASSERT_TRUE(project.AddImageFile(dir_.Name(image)));
      }
      ASSERT_TRUE(project.ReadImages());
      ASSERT_TRUE(project.SelectSegmentFile(MProjectData::kStoredCurrent));
      ASSERT_TRUE(project.Write());
    }
  }
  void TearDown() override {
    // The frame closes while the resources are still installed; they are restored afterwards,
    // before folder_ is destroyed with the fixture. A skipped test never installed them, and
    // restoring would then set null.
    project_ui_test::CloseProgramFrame(app_, frame_);
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }

  // Returns null when the open does not go through, for example when the user cancels the save
  // question of the project already open. The flush lets pending window events run, so the bars
  // and menus are up to date for the checks that follow.
  CVexoraNTDoc* Open(const char* name) {
    auto* document = static_cast<CVexoraNTDoc*>(app_->OpenDocumentFile(dir_.Path(name).c_str()));
    vx::ui::FlushEvents();
    return document;
  }
  bool Visible(Bar bar) { return frame_->GetBar(bar)->IsWindowVisible() != FALSE; }
  // The command's state as a menu shows it.
  bool Enabled(UINT id, int* check = nullptr) {
    // Sends the update query a menu sends before it opens. TRUE disables a command that has no
    // handler, so a false result means either that the frame refuses the command or that nothing
    // handles it. The check mark is read after the query, as the update handler sets it.
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(frame_, TRUE);
    if (check != nullptr) *check = state.m_nCheck;
    return state.m_bEnabled;
  }
  // Reads the menu bar the frame has at this moment. Opening or closing a project exchanges it, so
  // a list taken earlier does not describe the new state.
  std::vector<Entry> MenuEntries(std::vector<std::string>* titles = nullptr) {
    CMenu* bar = CMenu::FromHandle(frame_->GetMenuBar());
    std::vector<Entry> entries;
    if (bar == nullptr) return entries;
    Collect(*bar, "", entries);
    // Only the top-level labels go here, and they are appended without clearing what the caller
    // passed.
    if (titles != nullptr)
      for (UINT k = 0; k < bar->GetMenuItemCount(); ++k) {
        CString text;
        bar->GetMenuString(k, text, MF_BYPOSITION);
        titles->push_back(text.GetString());
      }
    return entries;
  }
  // An id missing from the menu gives an empty path, which is how a test shows that an entry is
  // not offered. An id that occurs twice gives the path of its first place.
  static std::string PathOf(const std::vector<Entry>& entries, UINT id) {
    for (const Entry& entry : entries)
      if (entry.id == id) return entry.path;
    return "";
  }
  // SendMessage returns only after the command is handled, including a modal dialog it opens, so
  // answers must be queued before the call. The method shares its name with the alias Command;
  // Command::kPreferences and the like still compile because a name before "::" is looked up
  // without regard to functions.
  void Command(UINT id) {
    frame_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    vx::ui::FlushEvents();
  }
  // Sends a hint tied to the document, as the project's own parts do. With kGantryTilt and
  // sub-code 0, for instance, the tilt correction starts.
  void SendInfo(CVexoraNTDoc* document, int32_t code, int32_t subCode) {
    MUpdateInfo hint(nullptr, document->GetHintDocument());
    hint.SetCode(code);
    hint.SetSubCode(subCode);
    hint.Send();
    vx::ui::FlushEvents();
  }
  // Announces a change of tool. In these tests mode 2 brings up the thresholding bar, 3 region
  // growing and 5 drawing, while 0 is plain selection without a tool bar. A non-zero `temporary`
  // leaves the present bar in place.
  void SendMode(CVexoraNTDoc* document, uint32_t mode, uint8_t temporary = 0) {
    MUpdateMouse hint(nullptr, document->GetHintDocument());
    hint.modeId = mode;
    hint.temporaryFlag = temporary;
    hint.Send();
    vx::ui::FlushEvents();
  }

  // Members are destroyed in reverse order, so the scratch directory and the resource folder
  // outlive the application that uses them.
  project_test::ScratchDirectory dir_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  std::unique_ptr<CVexoraNTApp> app_;
  // Set by OpenProgramFrame and given up through CloseProgramFrame; the fixture never deletes it
  // itself.
  CMainFrame* frame_ = nullptr;
};

TEST_F(CMainFrameTest, AfterCreationOnlyTheToolbarAndTheStatusBarShow) {
  for (Bar bar : kEveryBar) EXPECT_FALSE(Visible(bar)) << int(bar);
  EXPECT_FALSE(frame_->GetProfileDialog().IsWindowVisible());
  EXPECT_FALSE(frame_->GetGantryTiltDialog().IsWindowVisible());
  // The batch list's window is made together with the frame and merely kept hidden.
  EXPECT_TRUE(frame_->GetBatchDialog().IsWindow());
  EXPECT_FALSE(frame_->GetBatchDialog().IsWindowVisible());

  CToolBar& tools = frame_->GetToolBar();
  EXPECT_TRUE(tools.IsWindowVisible());
  EXPECT_EQ(vx::ui::testing::WindowText(&tools), "Main Toolbar");
  // The expected buttons from left to right, with 0 for a separator. The order is checked too, so
  // a change to the toolbar resource has to be repeated here.
  const UINT kButtons[] = {32827, 57601, 57603, 57607, 0,     32848, 32891, 0,     32791, 0,
                           32892, 32812, 32785, 32786, 32928, 32904, 32935, 0,     33106, 33105,
                           33024, 0,     32916, 0,     32883, 32886, 32884, 32885, 0,     32900,
                           32887, 32888, 0,     32917, 33104, 0,     33069, 33056, 33057, 33059,
                           33058, 33060, 0,     33053, 32990, 0,     33045};
  // A fatal check, because a longer toolbar would make the loop read past the table.
  ASSERT_EQ(tools.GetCount(), int(std::size(kButtons)));
  for (int k = 0; k < tools.GetCount(); ++k) EXPECT_EQ(tools.GetItemID(k), kButtons[k]) << k;

  MStatusBar& status = frame_->GetStatusBar();
  EXPECT_TRUE(status.IsWindowVisible());
  ASSERT_EQ(status.GetCount(), 2);
  UINT id = 0, style = 0;
  int width = 0;
  // Pane 0 stretches over the free width for the messages; pane 1 keeps a fixed width for the
  // progress bar.
  status.GetPaneInfo(0, id, style, width);
  EXPECT_NE(style & SBPS_STRETCH, 0u);
  status.GetPaneInfo(1, id, style, width);
  EXPECT_EQ(width, CMainFrame::kProgressPaneWidth);
  EXPECT_NE(style & SBPS_NOBORDERS, 0u);
  EXPECT_NE(style & MStatusBar::SBPS_PROGRESS, 0u);
  EXPECT_EQ(status.GetPaneExtra(0)->tip, "Status Messages.");
  EXPECT_EQ(status.GetPaneExtra(1)->tip, "Progress Indicator.");
  ASSERT_NE(status.GetPaneProgress(1), nullptr);

  // The menu of no project: every entry with its text, accelerator and state.
  std::vector<std::string> titles;
  const std::vector<Entry> entries = MenuEntries(&titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Options", "&Help"}));
  struct Expected {
    const char* path;
    UINT id;
    bool enabled;
  };
  const Expected expected[] = {
      {"&File/&Import...", Command::kImport, false},  // the import dialog is not installed
      {"&File/&Open...\tCtrl+O", ID_FILE_OPEN, true},
      {"&File/&Lyr...", Command::kConversionWizard, true},
      {"&File/P&ylo...", Command::kSupportWizard, true},
      {"&File/P&rint Setup...", Command::kFilePrintSetup, false},
      {"&File/Recent File", ID_FILE_MRU_FILE1, false},
      {"&File/E&xit", ID_APP_EXIT, true},
      {"&View/Tool &Properties", Command::kToolProperties, false},
      {"&View/&Visualization Properties", Command::kVisualisationProperties, false},
      {"&View/Project &Management", Command::kProjectManagementToggle, false},
      {"&Options/&Preferences...", Command::kPreferences, true},
      {"&Options/&Advanced SCSI...", Command::kAdvancedScsi, false},
      {"&Help/&General...\tF1", 32990, true},
      {"&Help/&Tutorial...", Command::kTutorial, true},
      {"&Help/&About Vexora...", ID_APP_ABOUT, true},
  };
  // The two lists are compared position by position, in the order Collect walks the menu. The
  // sizes must agree first, or the loop would index past the shorter one.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].path, expected[k].path) << k;
    EXPECT_EQ(entries[k].id, expected[k].id) << expected[k].path;
    EXPECT_EQ(Enabled(entries[k].id), expected[k].enabled) << expected[k].path;
  }
  // The frame is the hint sender's main window and the progress reporter's display.
  EXPECT_NE(MUpdateBase::GetMainWindow(), nullptr);
  EXPECT_EQ(MUpdateBase::GetMainWindow()->GetActiveDocument(), nullptr);
  vx::ui::testing::SavePicture(frame_, "main_frame_empty");
}

TEST_F(CMainFrameTest, AProjectWindowShowsItsBarsAndTheProjectMenu) {
  CVexoraNTDoc* document = Open("p.vpj");
  ASSERT_NE(document, nullptr);
  // The hint sender and the document must name the same hint document, since hints are matched to
  // a project by it.
  EXPECT_EQ(MUpdateBase::GetMainWindow()->GetActiveDocument(), document->GetHintDocument());
  // The views announced their kind: the panel and the 2D bar show.
  EXPECT_EQ(frame_->GetState().CurrentPanel(), Bar::kProjectManagement);
  EXPECT_EQ(frame_->GetState().CurrentVisualisationBar(), Bar::kVisualisation2D);
  EXPECT_TRUE(Visible(Bar::kProjectManagement));
  EXPECT_TRUE(Visible(Bar::kVisualisation2D));
  vx::ui::testing::SavePicture(frame_, "main_frame_project");

  std::vector<std::string> titles;
  const std::vector<Entry> entries = MenuEntries(&titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&View", "&Project", "&Tools", "&Implant",
                                              "&Options", "&Dornix", "&Help"}));
  struct Expected {
    const char* path;
    UINT id;
    bool enabled;
    int check;
  };
  // A selection of the project menu, looked up by id, so entries not listed here go unchecked. The
  // two checked toggles belong to bars that are visible now. Tool Properties is disabled because
  // no tool has a bar yet; it becomes enabled and checked once thresholding starts below.
  const Expected expected[] = {
      {"&File/&Open...\tCtrl+O", ID_FILE_OPEN, true, 0},
      {"&File/&Save\tCtrl+S", ID_FILE_SAVE, true, 0},
      {"&File/Load &STL File...", CVexoraNTDoc::kLoadStlFile, true, 0},
      {"&File/&Lyr...", Command::kConversionWizard, true, 0},
      {"&File/P&ylo...", Command::kSupportWizard, true, 0},
      {"&File/&Print...\tCtrl+P", Command::kFilePrint, false, 0},
      {"&File/Print Pre&view", Command::kFilePrintPreview, false, 0},
      {"&File/P&rint Setup...", Command::kFilePrintSetup, false, 0},
      {"&View/Tool &Properties", Command::kToolProperties, false, 0},
      {"&View/&Visualization Properties", Command::kVisualisationProperties, true, 1},
      {"&View/Project &Management", Command::kProjectManagementToggle, true, 1},
      {"&View/Next slice\tCtrl+Up", 32890, true, 0},
      {"&Project/&Organize Images...", Command::kOrganizeImages, true, 0},
      {"&Project/&Info...", Command::kProjectInfo, true, 0},
      {"&Tools/&Edit\tCtrl+D", 32786, true, 0},
      {"&Implant/&New Window/&3-Way Splitted", Command::kNewWindow3Way, true, 0},
      {"&Implant/&New Window/&4-Way Splitted", Command::kNewWindow4Way, true, 0},
      {"&Dornix/&Sphere/Fit on &Surface", 33080, true, 0},
      {"&Options/&Preferences...", Command::kPreferences, true, 0},
      {"&Help/&Tutorial...", Command::kTutorial, true, 0},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(PathOf(entries, e.id), e.path) << e.id;
    int check = 0;
    EXPECT_EQ(Enabled(e.id, &check), e.enabled) << e.path;
    EXPECT_EQ(check, e.check) << e.path;
  }
  // File/New is never offered.
  EXPECT_EQ(PathOf(entries, Command::kFileNew), "");
  EXPECT_FALSE(Enabled(Command::kFileNew));

  // The toggles hide and show their bars.
  Command(Command::kProjectManagementToggle);
  EXPECT_FALSE(Visible(Bar::kProjectManagement));
  Command(Command::kProjectManagementToggle);
  EXPECT_TRUE(Visible(Bar::kProjectManagement));

  // Tool changes: thresholding shows its bar, a temporary mode keeps it, selection hides it.
  SendMode(document, 2);
  // Tool Properties follows the bar of the current tool, so it is now available and checked.
  EXPECT_TRUE(Visible(Bar::kThresholding));
  int check = 0;
  EXPECT_TRUE(Enabled(Command::kToolProperties, &check));
  EXPECT_EQ(check, 1);
  // The temporary flag is set here, so mode 1 must not replace the thresholding bar.
  SendMode(document, 1, 1);
  EXPECT_TRUE(Visible(Bar::kThresholding));
  // A lasting change of tool swaps the bars: the old one hides as the new one shows.
  SendMode(document, 3);
  EXPECT_FALSE(Visible(Bar::kThresholding));
  EXPECT_TRUE(Visible(Bar::kRegionGrowing));
  SendMode(document, 0);
  EXPECT_FALSE(Visible(Bar::kRegionGrowing));

  // The tool action (32899) goes to the drawing bar while it shows, else on to the view.
  const auto handlerOf = [&](UINT id) {
    // With a handler info passed in, OnCmdMsg only reports which object would handle the command
    // and does not run it, so the routing can be examined without triggering the tool action.
    AFX_CMDHANDLERINFO info;
    frame_->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
    return info.pTarget;
  };
  CCmdTarget* view = frame_->GetActiveChildView();
  ASSERT_NE(view, nullptr);
  // The drawing bar is hidden at this point, so the command passes it by.
  EXPECT_EQ(handlerOf(32899), view);
  SendMode(document, 5);
  ASSERT_TRUE(Visible(Bar::kDrawing));
  EXPECT_EQ(handlerOf(32899), frame_->GetBar(Bar::kDrawing));
  SendMode(document, 0);
  EXPECT_EQ(handlerOf(32899), view);

  // Every bar shown at once, for the picture.
  for (Bar bar : kEveryBar) frame_->ShowControlBar(frame_->GetBar(bar), TRUE, FALSE);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(frame_, "main_frame_every_bar");
  // Hides the bars directly again, without a change of tool or view.
  for (Bar bar : kEveryBar) frame_->ShowControlBar(frame_->GetBar(bar), FALSE, FALSE);
  // The same kind of hint by which the views announced themselves when the project opened.
  SendInfo(document, MUpdateInfo::kViewKind, 0);
}

TEST_F(CMainFrameTest, TheGantryTiltCorrectionBlocksEveryCommandUntilItEnds) {
  CVexoraNTDoc* document = Open("p.vpj");
  ASSERT_NE(document, nullptr);
  SendMode(document, 2);
  SendInfo(document, MUpdateInfo::kGantryTilt, 0);
  EXPECT_TRUE(frame_->GetGantryTiltDialog().IsWindowVisible());
  EXPECT_TRUE(frame_->GetState().BlocksCommands());
  // The count runs on across tests, so only the difference from this value means something.
  const int beeps = MessageBeepCount();
  Command(Command::kProjectManagementToggle);
  EXPECT_TRUE(Visible(Bar::kProjectManagement)) << "the command did nothing";
  // A blocked command is answered with exactly one beep.
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  // The dialog itself still works: its OK ends the correction (hint 22/2) and the block.
  frame_->GetGantryTiltDialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  vx::ui::FlushEvents();
  EXPECT_FALSE(frame_->GetState().BlocksCommands());
  EXPECT_FALSE(frame_->GetGantryTiltDialog().IsWindowVisible());
  // The same command that was refused above now takes effect, which shows that the block alone had
  // stopped it.
  Command(Command::kProjectManagementToggle);
  EXPECT_FALSE(Visible(Bar::kProjectManagement));

  // Closing the project while the correction runs hides the dialog and every bar.
  SendInfo(document, MUpdateInfo::kGantryTilt, 0);
  // Hints still get through while commands are blocked, so the profile dialog appears during the
  // correction.
  SendInfo(document, MUpdateInfo::kImageProfile, 0);
  EXPECT_TRUE(frame_->GetProfileDialog().IsWindowVisible());
  app_->CloseAllDocuments(FALSE);
  vx::ui::FlushEvents();
  // Closing the project must lift the block as well. Otherwise the frame would go on refusing
  // commands with no dialog left to end the correction.
  EXPECT_FALSE(frame_->GetState().BlocksCommands());
  EXPECT_FALSE(frame_->GetGantryTiltDialog().IsWindowVisible());
  EXPECT_FALSE(frame_->GetProfileDialog().IsWindowVisible());
  for (Bar bar : kEveryBar) EXPECT_FALSE(Visible(bar)) << int(bar);
  EXPECT_TRUE(frame_->GetToolBar().IsWindowVisible());
  EXPECT_TRUE(frame_->GetStatusBar().IsWindowVisible());
  std::vector<std::string> titles;
  MenuEntries(&titles);
  // The four titles are File, View, Options and Help; a project window's menu has eight.
  EXPECT_EQ(titles.size(), 4u) << "the menu of no project again";
}

TEST_F(CMainFrameTest, ASecondProjectTakesThePlaceOfTheFirst) {
  CVexoraNTDoc* first = Open("p.vpj");
  ASSERT_NE(first, nullptr);
  // Modified, and Cancel in the save question: the first project stays.
  first->SetModifiedFlag(TRUE);
  // Queued before the open, because the question is asked while OpenDocumentFile is still running.
  boxes_.Answer(IDCANCEL);
  EXPECT_EQ(Open("q.vpj"), nullptr);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
  EXPECT_STREQ(first->GetTitle().GetString(), "Doe^Jane");
  // No: the first closes without saving and the second opens in its place.
  boxes_.Answer(IDNO);
  CVexoraNTDoc* second = Open("q.vpj");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
  EXPECT_STREQ(second->GetTitle().GetString(), "Roe^Rick");
  // The first project's window has gone with its document.
  EXPECT_EQ(frame_->Children().size(), 1u);
  EXPECT_TRUE(Visible(Bar::kProjectManagement));
  // Both on the recent-file list, the last first.
  ASSERT_GE(app_->RecentFiles().size(), 2u);
  EXPECT_EQ(app_->RecentFiles()[0], dir_.Path("q.vpj"));
  EXPECT_EQ(app_->RecentFiles()[1], dir_.Path("p.vpj"));
  app_->CloseAllDocuments(FALSE);
  vx::ui::FlushEvents();
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_TRUE(frame_->Children().empty());
  EXPECT_FALSE(Visible(Bar::kProjectManagement));

  // A project file dropped on the frame opens (the event owns its list of files).
  frame_->DragAcceptFiles(TRUE);
  // The drop is delivered as a wx event, so the wx window behind the frame's handle is needed.
  wxWindow* window = vx::ui::WxOf(frame_->m_hWnd);
  ASSERT_NE(window, nullptr);
  wxDropFilesEvent drop(wxEVT_DROP_FILES, 2,
                        new wxString[2]{wxString::FromUTF8(dir_.Path("p.vpj")),
                                        wxString::FromUTF8(dir_.Path("q.vpj"))});
  drop.SetEventObject(window);
  window->ProcessWindowEvent(drop);
  vx::ui::FlushEvents();
  // Two files were dropped but only one project can be open. The title checked next is that of
  // p.vpj, the first in the list.
  ASSERT_EQ(app_->GetOpenDocumentCount(), 1);
  EXPECT_STREQ(frame_->GetActiveChildDocument()->GetTitle().GetString(), "Doe^Jane");
}

TEST_F(CMainFrameTest, NewWindowsOfTheOtherLayouts) {
  // Without a project window the command fails with the standard message.
  Command(Command::kNewWindow4Way);
  // Exactly one box so far. The count is checked again at the end of the test, to show that the
  // later commands brought up no further message.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            "The command could not be carried out: it needs an open project window.");
  ASSERT_NE(Open("p.vpj"), nullptr);
  ASSERT_EQ(frame_->Children().size(), 1u);
  Command(Command::kNewWindow4Way);
  ASSERT_EQ(frame_->Children().size(), 2u);
  // The left splitter tells the layouts apart: it is a window in the 4-way frame and is not
  // created in the 3-way frame.
  auto* fourWay = dynamic_cast<CChildFrame*>(frame_->Children()[1]);
  ASSERT_NE(fourWay, nullptr);
  EXPECT_TRUE(fourWay->GetLeftSplitter().IsWindow());
  // A new window is another frame on the same document, not a second copy of the project.
  EXPECT_EQ(fourWay->GetActiveDocument(), frame_->Children()[0]->GetActiveDocument());
  vx::ui::testing::SavePicture(frame_, "main_frame_4way");
  Command(Command::kNewWindow3Way);
  ASSERT_EQ(frame_->Children().size(), 3u);
  auto* threeWay = dynamic_cast<CChildFrame*>(frame_->Children()[2]);
  ASSERT_NE(threeWay, nullptr);
  EXPECT_FALSE(threeWay->GetLeftSplitter().IsWindow());
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(CMainFrameTest, IdleWorkAndProgressInTheStatusBar) {
  // A true result asks the message loop for another idle call with a higher count. Counts 0 and 99
  // still ask for more; 100 is where it stops until new events arrive.
  EXPECT_TRUE(app_->OnIdle(0));
  EXPECT_TRUE(app_->OnIdle(99));
  EXPECT_FALSE(app_->OnIdle(100)) << "the job poll ends the idle time";
  EXPECT_TRUE(frame_->IsShowing());
  ProgressBegin("Thresholding", false);
  ProgressBeginStep(0.0, 200.0, "%s", "Thresholding the mask");
  // The step runs from 0 to 200, so position 50 is 50 / 200, and the bar must stand at 25. Pane 0
  // shows the task's name with the step's text in brackets.
  ProgressSetPosition(50.0);
  MStatusBar& status = frame_->GetStatusBar();
  EXPECT_STREQ(status.GetPaneText(0).GetString(), "Thresholding (Thresholding the mask)");
  EXPECT_EQ(status.GetPaneProgress(1)->GetPos(), 25);
  vx::ui::testing::SavePicture(frame_, "main_frame_progress");
  // Ended in the reverse order of the begins, the step first and then the task, after which the
  // message pane returns to its resting text.
  ProgressEndStep();
  ProgressEnd();
  EXPECT_STREQ(status.GetPaneText(0).GetString(), "Ready.");
}

TEST_F(CMainFrameTest, FileLyrAndPyloOpenTheBatchListsWizards) {
  CBatchDialog& batch = frame_->GetBatchDialog();
  // Keeps the batch list's settings in the scratch directory, so they disappear with the test.
  batch.SetSettingsFile(dir_.Path("quorvand.ini"));
  enum class First { kMasks, kFiles, kSupport };
  struct Case {
    bool project;
    UINT command;
    First first;
  };
  // The conversion wizard starts at the open project's masks, else at its file page; the
  // support wizard never takes a project.
  const Case cases[] = {
      {false, Command::kConversionWizard, First::kFiles},
      {false, Command::kSupportWizard, First::kSupport},
      {true, Command::kConversionWizard, First::kMasks},
      {true, Command::kSupportWizard, First::kSupport},
  };
  // The cases without a project have to come first, since nothing closes the project once it is
  // open. The second case with a project reuses the one opened for the first.
  for (const Case& c : cases) {
    if (c.project && frame_->GetActiveChildDocument() == nullptr) {
      ASSERT_NE(Open("p.vpj"), nullptr);
    }
    ASSERT_TRUE(Enabled(c.command)) << c.command;
    // The step is queued before the command because the wizard runs modally inside it. Capturing
    // `c` by reference is sound, as the step runs within this same pass of the loop.
    script_.Then([&](vx::ui::ModalRun& run) {
      if (c.first == First::kSupport) {
        auto* sheet = dynamic_cast<CPyloWizard*>(run.window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetParent(), frame_);
        sheet->PressButton(PSBTN_CANCEL);
        return;
      }
      auto* sheet = dynamic_cast<CBatchWizard*>(run.window);
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->GetParent(), frame_);
      CPropertyPage* page = sheet->GetActivePage();
      // The active page is the one the wizard opened on, as no button has been pressed yet.
      if (c.first == First::kMasks) {
        EXPECT_NE(dynamic_cast<CPageLyrMaskSelect*>(page), nullptr);
      } else {
        EXPECT_NE(dynamic_cast<CPageLyrFileSelect*>(page), nullptr);
      }
      sheet->PressButton(PSBTN_CANCEL);
    });
    Command(c.command);
    // Shows that the wizard really opened. Without this check a command that did nothing would
    // pass, since the expectations inside the step would never run.
    EXPECT_EQ(script_.PendingSteps(), 0u) << c.command;
  }
  // Cancelled wizards queue nothing, and the list stays hidden.
  EXPECT_TRUE(batch.GetList().Rows().empty());
  EXPECT_FALSE(batch.IsWindowVisible());
}

TEST_F(CMainFrameTest, RealInputDrivesTheMenusTheAcceleratorsAndADialog) {
  ASSERT_NE(Open("p.vpj"), nullptr);
  ASSERT_TRUE(Visible(Bar::kProjectManagement));
  RECT frame;
  // Screen coordinates, because the simulator moves the real pointer across the screen.
  frame_->GetWindowRect(&frame);
  wxUIActionSimulator input;
  // Opens the menu whose title lies `x` pixels into the menu bar, with the mouse.
  const auto openMenu = [&](int x) {
    input.MouseMove(frame.left + x, frame.top + 12);
    vx::ui::FlushEvents();
    input.MouseClick();
    vx::ui::FlushEvents();
  };
  // View, then its last entry (Project Management) by the keys: the panel hides.
  openMenu(62);
  // In a menu just opened, Up wraps round to the last entry.
  input.Char(WXK_UP);
  input.Char(WXK_RETURN);
  // Simulated input arrives through the window system some time later, so the test keeps handling
  // events until the effect shows, rather than flushing once.
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return !Visible(Bar::kProjectManagement); }));

  // Ctrl+D, the accelerator of Tools/Edit: the edit tool and its drawing bar.
  input.MouseMove(frame.left + 300, frame.top + 400);
  vx::ui::FlushEvents();
  input.Char('d', wxMOD_CONTROL);
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return Visible(Bar::kDrawing); }));

  // Options/Preferences..., its unload box ticked and the dialog cancelled, by clicks.
  const bool unload = GetUnload2D();
  // Recorded inside the modal step and checked after it, once the dialog has closed.
  bool ticked = false;
  script_.Then([&](vx::ui::ModalRun& run) {
    const auto click = [&](int id) {
      RECT box;
      run.window->GetDlgItem(id)->GetWindowRect(&box);
      input.MouseMove((box.left + box.right) / 2, (box.top + box.bottom) / 2);
      vx::ui::FlushEvents();
      input.MouseClick();
      vx::ui::FlushEvents();
    };
    // The box may start ticked or not, so the click is judged by the change from this value.
    const UINT before = run.window->IsDlgButtonChecked(CDlgPreferences::kUnload);
    click(CDlgPreferences::kUnload);
    ticked = vx::ui::testing::FlushUntil(
        [&] { return run.window->IsDlgButtonChecked(CDlgPreferences::kUnload) != before; });
    click(IDCANCEL);
    // Waits for the dialog to go before the step ends, as the click on Cancel also arrives late.
    vx::ui::testing::FlushUntil([&] { return !run.window->IsWindowVisible(); });
  });
  // This offset holds for the titles of the project menu; the shorter menu without a project would
  // place Options elsewhere.
  openMenu(297);
  // From the open menu, Down selects the first entry, Preferences.
  input.Char(WXK_DOWN);
  input.Char(WXK_RETURN);
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return script_.PendingSteps() == 0; }));
  EXPECT_TRUE(ticked);
  EXPECT_EQ(GetUnload2D(), unload) << "cancelled: the flag stays";
  // One modal run in all, so neither the toggle nor the accelerator opened a dialog.
  EXPECT_EQ(script_.Log().size(), 1u);
}

}  // namespace
