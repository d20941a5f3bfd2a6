// Frames, documents, views, templates and the application object: the command route, menus
// updated through it, documents opened, saved and closed with their frames, the active child
// frame, the idle loop and the recent-file list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kMainResource = 9400;
constexpr UINT kDocResource = 9401;
constexpr UINT kCmdRouted = 33001;    // every target may handle it
constexpr UINT kCmdDisabled = 33002;  // its update handler disables it
constexpr UINT kCmdUnhandled = 33003;
constexpr UINT kCmdChecked = 33004;

// Which targets handle kCmdRouted, and who took it last.
struct Routing {
  bool app = false, mainFrame = false, childFrame = false, view = false, document = false;
  std::string taken;
  int disabledRuns = 0;
};
Routing g_routing;
int g_initialUpdates = 0;
int g_documentsAlive = 0;

bool Take(bool handles, const char* who) {
  if (handles) g_routing.taken = who;
  return handles;
}

class TestDoc : public CDocument {
  DECLARE_DYNCREATE(TestDoc)

 public:
  TestDoc() { ++g_documentsAlive; }
  ~TestDoc() override { --g_documentsAlive; }
  void Serialize(CArchive& archive) override {
    if (archive.IsStoring()) {
      archive.WriteInt32(value_);
    } else {
      value_ = archive.ReadInt32();
      if (archive.Remaining() != 0) archive.Fail();
    }
  }
  void DeleteContents() override { value_ = 0; }
  int value_ = 0;

 protected:
  BOOL OnRouted(UINT) { return Take(g_routing.document, "document"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND_EX(kCmdRouted, OnRouted)
END_MESSAGE_MAP()

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)

 public:
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    CBrush brush(RGB(40, 90, 160));
    RECT mark{10, 10, 60, 40};
    dc->FillRect(&mark, &brush);
  }
  void OnInitialUpdate() override {
    ++g_initialUpdates;
    CView::OnInitialUpdate();
  }

 protected:
  BOOL OnRouted(UINT) { return Take(g_routing.view, "view"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND_EX(kCmdRouted, OnRouted)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(TestChild)

 protected:
  BOOL OnRouted(UINT) { return Take(g_routing.childFrame, "child frame"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
ON_COMMAND_EX(kCmdRouted, OnRouted)
END_MESSAGE_MAP()

// A child frame of three views in static splitters, as project windows are.
class SplitChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(SplitChild)

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!outer_.CreateStatic(this, 1, 2)) return FALSE;
    outer_.SetColumnInfo(0, 200, 50);
    if (!outer_.CreateView(0, 0, context->m_pNewViewClass, SIZE{200, 200}, context)) return FALSE;
    if (!right_.CreateStatic(&outer_, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
                             UINT(outer_.IdFromRowCol(0, 1))))
      return FALSE;
    return right_.CreateView(0, 0, context->m_pNewViewClass, SIZE{200, 100}, context) &&
           right_.CreateView(1, 0, context->m_pNewViewClass, SIZE{200, 100}, context);
  }
  CSplitterWnd outer_, right_;
};
IMPLEMENT_DYNCREATE(SplitChild, CMDIChildWnd)

class TestMain : public CMDIFrameWnd {
 public:
  int checked_ = 1;

 protected:
  BOOL OnRouted(UINT) { return Take(g_routing.mainFrame, "main frame"); }
  void OnDisabled() { ++g_routing.disabledRuns; }
  void OnUpdateDisabled(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
  void OnChecked() {}
  void OnUpdateChecked(CCmdUI* cmdUI) { cmdUI->SetCheck(checked_); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMain, CMDIFrameWnd)
ON_COMMAND_EX(kCmdRouted, OnRouted)
ON_COMMAND(kCmdDisabled, OnDisabled)
ON_UPDATE_COMMAND_UI(kCmdDisabled, OnUpdateDisabled)
ON_COMMAND(kCmdChecked, OnChecked)
ON_UPDATE_COMMAND_UI(kCmdChecked, OnUpdateChecked)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("Vexora Test") {}
  BOOL InitInstance() override { return initInstance_ ? initInstance_(this) : TRUE; }
  BOOL OnIdle(long count) override {
    CWinApp::OnIdle(count);
    idleCounts_.push_back(count);
    if (count == stopAt_ && m_pMainWnd != nullptr) m_pMainWnd->PostMessage(WM_CLOSE);
    return count < stopAt_ ? TRUE : FALSE;
  }
  int ExitInstance() override { return CWinApp::ExitInstance() + 7; }
  std::function<BOOL(TestApp*)> initInstance_;
  std::vector<long> idleCounts_;
  long stopAt_ = 5;

 protected:
  BOOL OnRouted(UINT) { return Take(g_routing.app, "application"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND_EX(kCmdRouted, OnRouted)
END_MESSAGE_MAP()

std::string MenuXrc(UINT id, const char* extra) {
  return vx::ui::testing::Xrc("<object class=\"wxMenuBar\" name=\"" + std::to_string(id) +
                              "\"><object class=\"wxMenu\"><label>_File</label>"
                              "<object class=\"wxMenuItem\" name=\"57601\"><label>_Open...</label>"
                              "</object>" +
                              extra +
                              "<object class=\"wxMenuItem\" name=\"33001\"><label>Routed</label>"
                              "</object>"
                              "<object class=\"wxMenuItem\" name=\"33002\"><label>Disabled</label>"
                              "</object>"
                              "<object class=\"wxMenuItem\" name=\"33003\"><label>Nobody</label>"
                              "</object>"
                              "<object class=\"wxMenuItem\" name=\"33004\"><label>Checked</label>"
                              "</object></object></object>");
}

class DocViewTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_MENU, kMainResource, MenuXrc(kMainResource, ""));
    resources.Add(RT_MENU, kDocResource,
                  MenuXrc(kDocResource,
                          "<object class=\"wxMenuItem\" name=\"57603\"><label>_Save</label>"
                          "</object>"));
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    resources.Add(RT_STRING, kDocResource,
                  "\nProject\nProject\nTest Projects (*.tpj)\n.tpj\nTestProj\nTest Project");
    g_routing = Routing{};
    g_initialUpdates = 0;
    folder_ = fs::temp_directory_path() / ("vx_docview_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    app_ = std::make_unique<TestApp>();
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(TestDoc),
                                         RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView));
    app_->AddDocTemplate(docTemplate_);
    main_ = new TestMain;
    ASSERT_TRUE(main_->LoadFrame(kMainResource));
    app_->m_pMainWnd = main_;
    main_->MoveWindow(0, 0, 640, 480);
    main_->ShowWindow(SW_SHOW);
    vx::ui::FlushEvents();
  }
  void TearDown() override {
    if (app_) vx::ui::testing::CloseApplication(*app_, main_);
    app_.reset();
    std::error_code error;
    fs::remove_all(folder_, error);
    UiTest::TearDown();
    EXPECT_EQ(g_documentsAlive, 0);
  }
  TestDoc* NewDocument() { return static_cast<TestDoc*>(docTemplate_->OpenDocumentFile(nullptr)); }
  std::string FileWith(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  std::unique_ptr<TestApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  TestMain* main_ = nullptr;
  fs::path folder_;
};

TEST_F(DocViewTest, CommandsGoToTheFirstTargetOnTheRoute) {
  ASSERT_NE(NewDocument(), nullptr);
  struct Case {
    bool view, document, childFrame, mainFrame, app;
    const char* taken;
  };
  const Case cases[] = {
      {true, true, true, true, true, "view"},
      {false, true, true, true, true, "document"},
      {false, false, true, true, true, "child frame"},
      {false, false, false, true, true, "main frame"},
      {false, false, false, false, true, "application"},
      {false, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    g_routing.view = c.view;
    g_routing.document = c.document;
    g_routing.childFrame = c.childFrame;
    g_routing.mainFrame = c.mainFrame;
    g_routing.app = c.app;
    g_routing.taken.clear();
    main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdRouted, 0), 0);
    EXPECT_EQ(g_routing.taken, c.taken);
  }
}

TEST_F(DocViewTest, WithoutAChildTheMainFrameAndTheApplicationRemain) {
  g_routing.view = g_routing.document = g_routing.childFrame = true;
  g_routing.app = true;
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdRouted, 0), 0);
  EXPECT_EQ(g_routing.taken, "application");
}

TEST_F(DocViewTest, ADisabledCommandIsNotRun) {
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDisabled, 0), 0);
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDisabled, 1), 0);  // accelerator
  EXPECT_EQ(g_routing.disabledRuns, 0);
}

TEST_F(DocViewTest, MenuEntriesFollowTheirUpdateHandlers) {
  g_routing.mainFrame = true;
  HMENU bar = main_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  CMenu* file = CMenu::FromHandle(bar)->GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  main_->SendMessage(WM_INITMENUPOPUP, WPARAM(file->GetSafeHmenu()), 0);
  EXPECT_EQ(file->GetMenuState(kCmdRouted, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(file->GetMenuState(kCmdDisabled, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(file->GetMenuState(kCmdUnhandled, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(file->GetMenuState(kCmdChecked, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  main_->checked_ = 0;
  main_->m_bAutoMenuEnable = FALSE;
  main_->SendMessage(WM_INITMENUPOPUP, WPARAM(file->GetSafeHmenu()), 0);
  EXPECT_EQ(file->GetMenuState(kCmdChecked, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // Without automatic disabling an entry nobody handles keeps its state.
  EXPECT_EQ(file->GetMenuState(kCmdUnhandled, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST_F(DocViewTest, ANewDocumentGetsAChildFrameAViewAndItsMenu) {
  TestDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(g_initialUpdates, 1);
  EXPECT_EQ(document->GetTitle(), "Project1");
  EXPECT_EQ(docTemplate_->DocumentCount(), 1);
  BOOL maximized = FALSE;
  CMDIChildWnd* child = main_->MDIGetActive(&maximized);
  ASSERT_NE(child, nullptr);
  // A child frame is a tab that it fills.
  EXPECT_TRUE(maximized);
  EXPECT_EQ(main_->GetActiveDocument(), document);
  CView* view = child->GetActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocument(), document);
  EXPECT_EQ(view->GetParentFrame(), child);
  EXPECT_EQ(main_->GetMenuBar(), docTemplate_->m_hMenuShared);
  CString title;
  main_->GetWindowText(title);
  EXPECT_EQ(title, "Vexora Test - Project1");
  // The view fills the child's client area, and keeps doing so as the main window grows.
  main_->MoveWindow(0, 0, 700, 500);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
    RECT client, pane;
    child->GetClientRect(&client);
    view->GetClientRect(&pane);
    return client.right > 640 && pane.right == client.right && pane.bottom == client.bottom;
  }));
  vx::ui::testing::SavePicture(main_, "mdi_frame");
}

TEST_F(DocViewTest, ClosingTheLastFrameClosesTheDocument) {
  TestDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  CMDIChildWnd* child = main_->MDIGetActive();
  child->SendMessage(WM_CLOSE);
  EXPECT_EQ(docTemplate_->DocumentCount(), 0);
  EXPECT_EQ(g_documentsAlive, 0);
  EXPECT_EQ(main_->MDIGetActive(), nullptr);
  // The main frame's own menu is back.
  CMenu* file = CMenu::FromHandle(main_->GetMenuBar())->GetSubMenu(0);
  EXPECT_EQ(file->GetMenuState(ID_FILE_SAVE, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(DocViewTest, AModifiedDocumentAsksBeforeItsFrameCloses) {
  struct Case {
    int answer;
    bool stillOpen;
  };
  for (const Case& c : {Case{IDCANCEL, true}, Case{IDNO, false}}) {
    TestDoc* document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag();
    boxes_.Answer(c.answer);
    main_->MDIGetActive()->SendMessage(WM_CLOSE);
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_EQ(boxes_.Boxes().back().text,
              "Save changes to Project" + std::to_string(docTemplate_->m_nUntitledCount) + "?");
    EXPECT_EQ(docTemplate_->DocumentCount() == 1, c.stillOpen) << c.answer;
    if (c.stillOpen) {
      document->SetModifiedFlag(FALSE);
      main_->MDIGetActive()->SendMessage(WM_CLOSE);
    }
    EXPECT_EQ(docTemplate_->DocumentCount(), 0);
  }
}

TEST_F(DocViewTest, DocumentsAreSavedAndOpenedThroughSerialize) {
  TestDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  document->value_ = 4711;
  document->SetModifiedFlag();
  const std::string path = (folder_ / "first.tpj").string();
  ASSERT_TRUE(document->DoSave(path.c_str()));
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->GetTitle(), "first.tpj");
  EXPECT_EQ(document->GetPathName(), path);
  app_->CloseAllDocuments(FALSE);
  auto* reopened = static_cast<TestDoc*>(app_->OpenDocumentFile(path.c_str()));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->value_, 4711);
  // The same path again only activates the open document.
  EXPECT_EQ(app_->OpenDocumentFile(path.c_str()), reopened);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
}

TEST_F(DocViewTest, AFileThatCannotBeReadOpensNothing) {
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string shortFile = FileWith("short.tpj", {1, 2});
  const std::string longFile = FileWith("long.tpj", {1, 2, 3, 4, 5});
  const std::string missing = (folder_ / "missing.tpj").string();
  const Case cases[] = {
      {missing, "The file \"" + missing + "\" cannot be opened."},
      {shortFile, "The file \"" + shortFile + "\" is not a document of this kind."},
      {longFile, "The file \"" + longFile + "\" is not a document of this kind."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app_->OpenDocumentFile(c.path.c_str()), nullptr) << c.path;
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_EQ(boxes_.Boxes().back().text, c.message);
    EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
    EXPECT_EQ(main_->MDIGetActive(), nullptr);
  }
  EXPECT_TRUE(app_->RecentFiles().empty());
}

TEST_F(DocViewTest, TheChildMadeLastBecomesActiveWhenTheActiveOneCloses) {
  TestDoc* first = NewDocument();
  TestDoc* second = NewDocument();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(main_->GetActiveDocument(), second);
  main_->MDINext();
  EXPECT_EQ(main_->GetActiveDocument(), first);
  main_->MDIGetActive()->SendMessage(WM_CLOSE);
  EXPECT_EQ(main_->GetActiveDocument(), second);
  EXPECT_EQ(main_->Children().size(), 1u);
}

TEST_F(DocViewTest, ClosingTheMainWindowClosesEveryDocument) {
  ASSERT_NE(NewDocument(), nullptr);
  ASSERT_NE(NewDocument(), nullptr);
  main_->SendMessage(WM_CLOSE);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
  EXPECT_FALSE(CFrameWnd::Exists(main_));
}

TEST_F(DocViewTest, DestroyingTheMainWindowEndsItsChildrenAndTheirDocuments) {
  ASSERT_NE(NewDocument(), nullptr);
  ASSERT_NE(NewDocument(), nullptr);
  EXPECT_EQ(g_documentsAlive, 2);
  main_->DestroyWindow();
  EXPECT_EQ(g_documentsAlive, 0);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
}

TEST_F(DocViewTest, AFrameOfSplitPanesShowsItsDocumentInEveryView) {
  auto* split = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(TestDoc),
                                      RUNTIME_CLASS(SplitChild), RUNTIME_CLASS(TestView));
  app_->AddDocTemplate(split);
  auto* document = static_cast<TestDoc*>(split->OpenDocumentFile(nullptr));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(g_initialUpdates, 3);
  int views = 0;
  for (POSITION at = document->GetFirstViewPosition(); at != nullptr;) {
    CView* view = document->GetNextView(at);
    EXPECT_EQ(view->GetDocument(), document);
    ++views;
  }
  EXPECT_EQ(views, 3);
  // The first pane is the active view, and a click makes another one active.
  CMDIChildWnd* child = main_->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CView* first = child->GetActiveView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
  POSITION at = document->GetFirstViewPosition();
  document->GetNextView(at);
  CView* second = document->GetNextView(at);
  second->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(child->GetActiveView(), second);
  g_routing.view = true;
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdRouted, 0), 0);
  EXPECT_EQ(g_routing.taken, "view");
  child->ActivateFrame(SW_SHOWMAXIMIZED);
  vx::ui::testing::SavePicture(main_, "mdi_split_child");
}

// The profile and the recent-file list need no windows.
TEST(ApplicationProfile, TheRecentFileListKeepsTheNewestFirst) {
  TestApp app;
  app.AddToRecentFileList("/before.tpj");  // no list before the profile was loaded
  EXPECT_TRUE(app.RecentFiles().empty());
  app.LoadStdProfileSettings(3);
  for (const char* path : {"/a.tpj", "/b.tpj", "/A.tpj", "/c.tpj", "", "/d.tpj"})
    app.AddToRecentFileList(path);
  const std::vector<std::string> expected = {"/d.tpj", "/c.tpj", "/A.tpj"};
  EXPECT_EQ(app.RecentFiles(), expected);
}

TEST(ApplicationProfile, TheRecentFileListIsKeptInTheProfile) {
  const fs::path config = fs::temp_directory_path() / ("vx_profile_" + std::to_string(getpid()));
  fs::create_directories(config);
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  {
    TestApp app;
    EXPECT_FALSE(app.WriteProfileString("Settings", "Name", "x"));  // no registry key yet
    app.SetRegistryKey("Quorvandeel");
    app.LoadStdProfileSettings(4);
    app.AddToRecentFileList("/p/one.tpj");
    app.AddToRecentFileList("/p/two.tpj");
    EXPECT_EQ(app.ExitInstance(), 7);  // writes the list back
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/p/two.tpj");
    app.LoadStdProfileSettings(4);
    const std::vector<std::string> expected = {"/p/two.tpj", "/p/one.tpj"};
    EXPECT_EQ(app.RecentFiles(), expected);
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Size", -12));
    EXPECT_EQ(int(app.GetProfileInt("Settings", "Size", 3)), -12);
    EXPECT_EQ(int(app.GetProfileInt("Settings", "Missing", 3)), 3);
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "default"), "default");
  }
  if (previous != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::error_code error;
  fs::remove_all(config, error);
}

TEST_F(DocViewTest, ARecentFileEntryOpensItsDocument) {
  const std::string path = FileWith("recent.tpj", {0x2A, 0, 0, 0});
  app_->LoadStdProfileSettings(4);
  app_->AddToRecentFileList(path.c_str());
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
  auto* document = static_cast<TestDoc*>(main_->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->value_, 42);
  // An entry beyond the list is disabled.
  CCmdUI state;
  state.m_nID = ID_FILE_MRU_FILE1 + 2;
  main_->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
  EXPECT_FALSE(state.m_bEnabled);
}

TEST_F(DocViewTest, FileOpenAndSaveAsAskForTheFile) {
  const std::string path = FileWith("asked.tpj", {7, 0, 0, 0});
  script_.Then([&](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.kind, vx::ui::ModalRun::Kind::kFileDialog);
    EXPECT_EQ(run.text, "Open");
    run.paths = {path};
    run.Answer(IDOK);
  });
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, 0), 0);
  auto* document = static_cast<TestDoc*>(main_->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->value_, 7);
  // Save As: a cancel keeps the file; a name without extension gets the template's.
  script_.Then([](vx::ui::ModalRun& run) { run.Answer(IDCANCEL); });
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE_AS, 0), 0);
  EXPECT_EQ(document->GetPathName(), path);
  const std::string copy = (folder_ / "copy").string();
  script_.Then([&](vx::ui::ModalRun& run) {
    EXPECT_EQ(run.text, "Save As");
    run.paths = {copy};
    run.Answer(IDOK);
  });
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE_AS, 0), 0);
  EXPECT_EQ(document->GetPathName(), copy + ".tpj");
  EXPECT_TRUE(fs::exists(copy + ".tpj"));
}

TEST_F(DocViewTest, TheMessageLoopRunsIdleWorkWithRisingCounts) {
  main_->DestroyWindow();
  app_->m_pMainWnd = nullptr;
  app_->initInstance_ = [](TestApp* app) {
    auto* frame = new TestMain;
    if (!frame->LoadFrame(kMainResource)) return FALSE;
    app->m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    return TRUE;
  };
  EXPECT_EQ(app_->Run(), 7);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
  ASSERT_GE(app_->idleCounts_.size(), 6u);
  for (long k = 0; k <= 5; ++k) EXPECT_EQ(app_->idleCounts_[size_t(k)], k);
}

TEST_F(DocViewTest, RunWithoutAMainWindowEndsAtOnce) {
  main_->DestroyWindow();
  app_->m_pMainWnd = nullptr;
  app_->initInstance_ = [](TestApp*) { return FALSE; };
  EXPECT_EQ(app_->Run(), 7);
  EXPECT_TRUE(app_->idleCounts_.empty());
}

}  // namespace
