// Child frames as tabs of the main window's notebook: a click on a tab (real input through
// XTest) brings its child to the front and makes it the active one for commands; the tab's close
// button closes the child through its document; the menus merge as MFC's do and the Window menu
// lists the children and switches between them. Each state gets a picture, checked at chosen
// pixels. The tests run with and without a window manager (the ctest entry
// platform_ui_tests/window_manager starts openbox first).
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/MessageBoxStyles.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

constexpr UINT kMainResource = 9410;
constexpr UINT kDocResource = 9411;
constexpr UINT kCmdWho = 33101;  // the active view answers it with its document's number

int g_documentsMade = 0;
int g_answeredBy = 0;

// A document numbered in the order documents are made; its views fill themselves with its
// colour.
class NumberedDoc : public CDocument {
  DECLARE_DYNCREATE(NumberedDoc)

 public:
  NumberedDoc() : number_(++g_documentsMade) {}
  COLORREF Colour() const { return number_ == 1 ? RGB(200, 40, 40) : RGB(40, 160, 60); }
  int number_;
};
IMPLEMENT_DYNCREATE(NumberedDoc, CDocument)

class ColourView : public CView {
  DECLARE_DYNCREATE(ColourView)

 public:
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, static_cast<NumberedDoc*>(GetDocument())->Colour());
  }

 protected:
  void OnWho() { g_answeredBy = static_cast<NumberedDoc*>(GetDocument())->number_; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ColourView, CView)
BEGIN_MESSAGE_MAP(ColourView, CView)
ON_COMMAND(kCmdWho, OnWho)
END_MESSAGE_MAP()

class ChildApp : public CWinApp {
 public:
  ChildApp() : CWinApp("Vexora Child Test") {}
};

// A menu bar of File and Window; the document's has a View menu between them.
std::string MenuXrc(UINT id, bool document) {
  const std::string view = document ? "<object class=\"wxMenu\"><label>_View</label>"
                                      "<object class=\"wxMenuItem\" name=\"33101\"><label>Who"
                                      "</label></object></object>"
                                    : "";
  return vx::ui::testing::Xrc(
      "<object class=\"wxMenuBar\" name=\"" + std::to_string(id) +
      "\"><object class=\"wxMenu\"><label>_File</label>"
      "<object class=\"wxMenuItem\" name=\"57600\"><label>_New</label></object></object>" +
      view +
      "<object class=\"wxMenu\"><label>_Window</label>"
      "<object class=\"wxMenuItem\" name=\"57648\"><label>_New Window</label></object>"
      "</object></object>");
}

class ChildFrameTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_MENU, kMainResource, MenuXrc(kMainResource, false));
    resources.Add(RT_MENU, kDocResource, MenuXrc(kDocResource, true));
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    resources.Add(RT_STRING, kDocResource, "\nScan\nScan\n\n\nTestScan\nTest Scan");
    g_documentsMade = 0;
    app_ = std::make_unique<ChildApp>();
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(NumberedDoc),
                                         RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(ColourView));
    app_->AddDocTemplate(docTemplate_);
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource);
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    if (app_) vx::ui::testing::CloseApplication(*app_, main_);
    app_.reset();
    UiTest::TearDown();
  }
  NumberedDoc* NewDocument() {
    return static_cast<NumberedDoc*>(docTemplate_->OpenDocumentFile(nullptr));
  }
  // Two documents, each in its child frame, the second active.
  void TwoChildren() {
    first_ = NewDocument();
    second_ = NewDocument();
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
    firstChild_ = FrameOf(first_);
    secondChild_ = FrameOf(second_);
    ASSERT_EQ(main_->MDIGetActive(), secondChild_);
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return TabOnScreen(firstChild_); }));
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return TabOnScreen(secondChild_); }));
  }
  static CMDIChildWnd* FrameOf(CDocument* document) {
    POSITION at = document->GetFirstViewPosition();
    return static_cast<CMDIChildWnd*>(document->GetNextView(at)->GetParentFrame());
  }
  static bool TabOnScreen(CMDIChildWnd* child) {
    RECT tab, close;
    return vx::ui::ChildTabScreenRect(child->GetSafeHwnd(), &tab, &close);
  }
  // The tab's and its close button's rectangles once the notebook has laid them out: both
  // non-empty and the same in two reads apart (a busy machine maps a new tab before its place
  // is final, and a click at the first place it reports can hit the menu bar).
  static bool SettledTabRects(CMDIChildWnd* child, RECT* tab, RECT* close) {
    RECT before{}, beforeClose{};
    return vx::ui::testing::FlushUntil([&] {
      if (!vx::ui::ChildTabScreenRect(child->GetSafeHwnd(), tab, close)) return false;
      const bool settled = tab->right > tab->left && close->right > close->left &&
                           std::memcmp(tab, &before, sizeof before) == 0 &&
                           std::memcmp(close, &beforeClose, sizeof beforeClose) == 0;
      before = *tab;
      beforeClose = *close;
      wxMilliSleep(20);
      return settled;
    });
  }
  // A real click (XTest) at the middle of the child's tab, or of its close button.
  static void ClickTab(CMDIChildWnd* child, bool closeButton) {
    RECT tab{}, close{};
    ASSERT_TRUE(SettledTabRects(child, &tab, &close));
    const RECT& target = closeButton ? close : tab;
    // The tab's label, left of the close button.
    const int x = closeButton ? (target.left + target.right) / 2 : tab.left + 6;
    const int y = (target.top + target.bottom) / 2;
    // The pointer enters the target before the button goes down, as a hand's would: a GTK
    // button takes a click only after the pointer came in.
    wxUIActionSimulator input;
    const auto settle = [] {
      for (int k = 0; k < 5; ++k) {
        vx::ui::FlushEvents();
        wxMilliSleep(10);
      }
    };
    input.MouseMove(x - 20, y + 40);
    settle();
    input.MouseMove(x, y);
    settle();
    input.MouseDown();
    settle();
    input.MouseUp();
  }
  // The colour the screen shows at the middle of the active child's view.
  COLORREF ShownColour() {
    CView* view = main_->MDIGetActive()->GetActiveView();
    RECT client;
    view->GetClientRect(&client);
    return vx::ui::testing::ScreenPixel(view, client.right / 2, client.bottom / 2);
  }
  std::string WindowMenuEntry(int position, bool* checked) {
    CMenu* window = CMenu::FromHandle(main_->GetMenuBar())->GetSubMenu(2);
    CString text;
    window->GetMenuString(UINT(position), text, MF_BYPOSITION);
    *checked = (window->GetMenuState(UINT(position), MF_BYPOSITION) & MF_CHECKED) != 0;
    return text.GetString();
  }

  std::unique_ptr<ChildApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
  NumberedDoc* first_ = nullptr;
  NumberedDoc* second_ = nullptr;
  CMDIChildWnd* firstChild_ = nullptr;
  CMDIChildWnd* secondChild_ = nullptr;
};

TEST_F(ChildFrameTest, AClickOnTheHiddenChildsTabBringsItToTheFrontAndMakesItActive) {
  TwoChildren();
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return ShownColour() == second_->Colour(); }));
  vx::ui::testing::SavePicture(main_, "child_tabs_second_active");
  ClickTab(firstChild_, false);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return main_->MDIGetActive() == firstChild_; }));
  EXPECT_EQ(main_->GetActiveDocument(), first_);
  g_answeredBy = 0;
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdWho, 0), 0);
  EXPECT_EQ(g_answeredBy, 1);
  EXPECT_EQ(vx::ui::testing::WindowText(main_), "Vexora Test - Scan1");
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return ShownColour() == first_->Colour(); }));
  vx::ui::testing::SavePicture(main_, "child_tabs_first_active");
  // The child fills its tab, and its view fills the child.
  RECT area, child, view;
  CWnd::FromHandle(main_->m_hWndMDIClient)->GetClientRect(&area);
  firstChild_->GetClientRect(&child);
  firstChild_->GetActiveView()->GetClientRect(&view);
  EXPECT_GT(child.right, area.right - 20);
  EXPECT_GT(child.bottom, area.bottom - 60);
  EXPECT_EQ(view.right, child.right);
  EXPECT_EQ(view.bottom, child.bottom);
  BOOL maximized = FALSE;
  main_->MDIGetActive(&maximized);
  EXPECT_TRUE(maximized);
}

TEST_F(ChildFrameTest, TheTabsCloseButtonClosesTheChildThroughItsDocument) {
  TwoChildren();
  second_->SetModifiedFlag();
  // A cancel in the document's question keeps the child.
  boxes_.Answer(IDCANCEL);
  ClickTab(secondChild_, true);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return !boxes_.Boxes().empty(); }));
  EXPECT_EQ(boxes_.Boxes().back().text, "Save changes to Scan2?");
  vx::ui::FlushEvents();
  EXPECT_EQ(docTemplate_->DocumentCount(), 2);
  // Without saving, the child and its document go, and the other child becomes active.
  boxes_.Answer(IDNO);
  ClickTab(secondChild_, true);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return docTemplate_->DocumentCount() == 1; }));
  EXPECT_EQ(main_->MDIGetActive(), firstChild_);
  EXPECT_EQ(main_->Children().size(), 1u);
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return ShownColour() == first_->Colour(); }));
  vx::ui::testing::SavePicture(main_, "child_tabs_after_close");
  // The last child's close leaves the main frame's own menu.
  ClickTab(firstChild_, true);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return docTemplate_->DocumentCount() == 0; }));
  EXPECT_EQ(main_->MDIGetActive(), nullptr);
  EXPECT_EQ(CMenu::FromHandle(main_->GetMenuBar())->GetMenuItemCount(), 2u);
  vx::ui::testing::SavePicture(main_, "child_tabs_none");
}

TEST_F(ChildFrameTest, TheActiveChildsMenuReplacesTheMainFramesAndTheWindowMenuListsTheChildren) {
  HMENU own = main_->GetMenuBar();
  EXPECT_EQ(CMenu::FromHandle(own)->GetMenuItemCount(), 2u);
  TwoChildren();
  EXPECT_EQ(main_->GetMenuBar(), docTemplate_->m_hMenuShared);
  EXPECT_EQ(CMenu::FromHandle(main_->GetMenuBar())->GetMenuItemCount(), 3u);
  struct Entry {
    const char* text;
    bool checked;
  };
  const auto expectEntries = [&](const Entry (&entries)[2]) {
    CMenu* window = CMenu::FromHandle(main_->GetMenuBar())->GetSubMenu(2);
    ASSERT_EQ(window->GetMenuItemCount(), 4u);
    EXPECT_EQ(window->GetMenuItemID(1), 0u);  // the separator
    for (int k = 0; k < 2; ++k) {
      bool checked = false;
      EXPECT_EQ(WindowMenuEntry(2 + k, &checked), entries[k].text);
      EXPECT_EQ(checked, entries[k].checked) << entries[k].text;
    }
  };
  expectEntries({{"&1 Scan1", false}, {"&2 Scan2", true}});
  // An entry activates its child.
  main_->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_IDM_FIRST_MDICHILD, 0), 0);
  EXPECT_EQ(main_->MDIGetActive(), firstChild_);
  expectEntries({{"&1 Scan1", true}, {"&2 Scan2", false}});
  EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return ShownColour() == first_->Colour(); }));
  vx::ui::testing::SavePicture(main_, "child_tabs_window_menu");
  // A retitled document's entry follows.
  first_->SetTitle("Head");
  expectEntries({{"&1 Head", true}, {"&2 Scan2", false}});
}

}  // namespace

namespace {

int g_viewPaints = 0;
int g_splitterPaints = 0;
int g_childPaints = 0;

// Views and splitters that count the paints they get.
class CountingView : public ColourView {
  DECLARE_DYNCREATE(CountingView)

 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints_;
    if (message == WM_PAINT) ++g_viewPaints;
    return ColourView::WindowProc(message, wParam, lParam);
  }
  int paints_ = 0;
};
IMPLEMENT_DYNCREATE(CountingView, ColourView)

class CountingSplitter : public CSplitterWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++g_splitterPaints;
    return CSplitterWnd::WindowProc(message, wParam, lParam);
  }
};

// A child frame of three views in two static splitters, as project windows are.
class SplitChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(SplitChild)

 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++g_childPaints;
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
  }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!outer_.CreateStatic(this, 1, 2)) return FALSE;
    outer_.SetColumnInfo(0, 200, 50);
    if (!outer_.CreateView(0, 0, context->m_pNewViewClass, SIZE{200, 200}, context)) return FALSE;
    if (!right_.CreateStatic(&outer_, 2, 1, WS_CHILD | WS_VISIBLE,
                             UINT(outer_.IdFromRowCol(0, 1))))
      return FALSE;
    return right_.CreateView(0, 0, context->m_pNewViewClass, SIZE{200, 100}, context) &&
           right_.CreateView(1, 0, context->m_pNewViewClass, SIZE{200, 100}, context);
  }

 public:
  CountingSplitter outer_, right_;
};
IMPLEMENT_DYNCREATE(SplitChild, CMDIChildWnd)

// A document of its own template, shown in a SplitChild of counting views.
CDocument* OpenSplitDocument(CWinApp& app) {
  auto* split = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(NumberedDoc),
                                      RUNTIME_CLASS(SplitChild), RUNTIME_CLASS(CountingView));
  app.AddDocTemplate(split);
  return split->OpenDocumentFile(nullptr);
}

TEST_F(ChildFrameTest, OneInvalidationOfAViewPaintsThatViewOnceAndNoneOfItsAncestors) {
  CDocument* document = OpenSplitDocument(*app_);
  ASSERT_NE(document, nullptr);
  POSITION at = document->GetFirstViewPosition();
  auto* view = static_cast<CountingView*>(document->GetNextView(at));
  // Until the display has nothing more to show (windows of earlier tests going away expose
  // this one).
  const auto settle = [&] {
    int quiet = 0, last = -1;
    for (int k = 0; k < 300 && quiet < 10; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
      const int now = view->GetSafeHwnd()->picturesShown;
      quiet = now == last ? quiet + 1 : 0;
      last = now;
    }
  };
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return view->paints_ > 0; }));
  settle();
  // And how often the view's ancestors put their pictures on the screen.
  const auto ancestorPictures = [&] {
    int shown = 0;
    for (HWND h = vx::ui::ParentOf(view->GetSafeHwnd()); h != nullptr; h = vx::ui::ParentOf(h))
      shown += h->picturesShown;
    return shown;
  };
  const int ancestors = ancestorPictures();
  const int viewPictures = view->GetSafeHwnd()->picturesShown;
  const int views = g_viewPaints, splitters = g_splitterPaints, children = g_childPaints;
  const int own = view->paints_;
  view->Invalidate(FALSE);
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] { return view->paints_ > own; }));
  settle();
  EXPECT_EQ(view->paints_, own + 1);
  EXPECT_EQ(g_viewPaints, views + 1);
  EXPECT_EQ(g_splitterPaints, splitters);
  EXPECT_EQ(g_childPaints, children);
  EXPECT_EQ(ancestorPictures(), ancestors);
  EXPECT_EQ(view->GetSafeHwnd()->picturesShown, viewPictures + 1);
  RECT client;
  view->GetClientRect(&client);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(view, client.right / 2, client.bottom / 2),
            static_cast<NumberedDoc*>(document)->Colour());
  // The splitters keep no picture; their bars (the outer one's between the columns, the inner
  // one's between the rows) are on the screen in the face colour.
  auto* child = static_cast<SplitChild*>(view->GetParentFrame());
  const COLORREF face = vx::platform::GetSysColor(COLOR_BTNFACE);
  for (CSplitterWnd* splitter : {static_cast<CSplitterWnd*>(&child->outer_),
                                 static_cast<CSplitterWnd*>(&child->right_)}) {
    EXPECT_EQ(splitter->GetSafeHwnd()->backingBitmap, nullptr);
    EXPECT_EQ(splitter->GetSafeHwnd()->paintBitmap, nullptr);
    EXPECT_GT(splitter->GetSafeHwnd()->picturesShown, 0);
  }
  RECT outer, right;
  child->outer_.GetClientRect(&outer);
  child->right_.GetClientRect(&right);
  int current = 0, minimum = 0;
  child->outer_.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(&child->outer_, current + 3, outer.bottom / 2), face);
  child->right_.GetRowInfo(0, current, minimum);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(&child->right_, right.right / 2, current + 3), face);
  vx::ui::testing::SavePicture(main_, "child_split_views");
}

// A drag of the outer splitter's bar with real input moves the bar and resizes the panes.
TEST_F(ChildFrameTest, ASplitterBarFollowsADragWithTheMouse) {
  CDocument* document = OpenSplitDocument(*app_);
  ASSERT_NE(document, nullptr);
  POSITION at = document->GetFirstViewPosition();
  CView* left = document->GetNextView(at);
  auto* child = static_cast<SplitChild*>(left->GetParentFrame());
  CSplitterWnd& outer = child->outer_;
  int before = 0, minimum = 0;
  ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
    outer.GetColumnInfo(0, before, minimum);
    return before == 200 && left->IsWindowVisible();
  }));
  RECT client;
  outer.GetClientRect(&client);
  POINT grip{before + 3, client.bottom / 2};
  outer.ClientToScreen(&grip);
  wxUIActionSimulator input;
  const auto settle = [] {
    for (int k = 0; k < 5; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  };
  if (wxWindow* top = vx::ui::WxOf(main_->GetSafeHwnd())) top->Raise();
  input.MouseMove(grip.x, grip.y);
  settle();
  input.MouseDown();
  settle();
  for (int step = 1; step <= 4; ++step) {
    input.MouseMove(grip.x + 15 * step, grip.y);
    settle();
  }
  input.MouseUp();
  settle();
  int after = 0;
  outer.GetColumnInfo(0, after, minimum);
  EXPECT_EQ(after, before + 60);
  RECT pane;
  left->GetClientRect(&pane);
  EXPECT_EQ(pane.right, after);
  const COLORREF face = vx::platform::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(&outer, after + 3, client.bottom / 2), face);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(&outer, before + 3, client.bottom / 2),
            static_cast<NumberedDoc*>(document)->Colour());
  vx::ui::testing::SavePicture(main_, "child_split_dragged");
}

}  // namespace
