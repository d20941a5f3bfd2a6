// Project windows: the 3-way layout by default, the 4-way layout when asked and 3-way again for
// the next window, the views numbered from 0 and from 3, the slider bar at the right edge with
// the hints passed on to it; and a dialog embedded in another that hands Enter and Escape to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/ChildLayout.h"
#include "app/ui/CChildDialog.h"
#include "app/ui/CChildFrame.h"
#include "objects/MUpdateInfo.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

// Runs a small MDI application on resources added in memory and checks how its child frames split,
// number and place their views. SetUp registers one document template that ties LayoutDoc,
// CChildFrame and NumberedView together, so opening a document builds a real child frame around
// test views. The layout of the next frame is state outside the fixture and must be set before
// that frame is created, an order NewWindow keeps. Views take their numbers at the initial update,
// and ViewNumbers reads them back for one frame. The dialog test uses the fixture's script
// instead, which acts while DoModal runs.
constexpr UINT kMainResource = 9610;
constexpr UINT kDocResource = 9611;

// Empty on purpose: the template creates documents and views through their runtime class, which
// takes DECLARE_DYNCREATE and a default constructor.
class LayoutDoc : public CDocument {
  DECLARE_DYNCREATE(LayoutDoc)
};
IMPLEMENT_DYNCREATE(LayoutDoc, CDocument)

// A view that takes its number at its initial update, as the image views do.
class NumberedView : public CView {
  DECLARE_DYNCREATE(NumberedView)

 public:
  void OnInitialUpdate() override {
    // Taken before the base class's initial update, so that anything the base triggers already
    // sees the final number.
    number_ = TakeNextViewNumber();
    CView::OnInitialUpdate();
  }
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    // The blue part tells the views apart in the saved picture: view 0 gets 40, view 6 gets 220.
    // From number 8 on (280) it would no longer fit a colour byte.
    dc->FillSolidRect(&client, RGB(40, 40, 40 + 30 * number_));
  }
  // Stays -1 until the initial update, so a view that missed it shows up in ViewNumbers.
  int32_t number_ = -1;
};
IMPLEMENT_DYNCREATE(NumberedView, CView)

class LayoutApp : public CWinApp {
 public:
  LayoutApp() : CWinApp("Vexora Layout Test") {}
};

// Numbers come in the order of the document's view list, unsorted, so the expected lists check the
// order of numbering too. Views of the document's other windows are skipped by their parent frame.
// The unchecked cast relies on the template making NumberedViews only.
std::vector<int32_t> ViewNumbers(CDocument* document, CFrameWnd* frame) {
  std::vector<int32_t> numbers;
  POSITION at = document->GetFirstViewPosition();
  while (at != nullptr) {
    CView* view = document->GetNextView(at);
    if (view->GetParentFrame() == frame)
      numbers.push_back(static_cast<NumberedView*>(view)->number_);
  }
  return numbers;
}

class ChildFrameLayoutTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    const std::string menu =
        "<object class=\"wxMenu\"><label>_File</label>"
        "<object class=\"wxMenuItem\" name=\"57600\"><label>_New</label>"
        "</object></object>";
    for (UINT id : {kMainResource, kDocResource}) {
      resources.Add(RT_MENU, id,
                    vx::ui::testing::Xrc("<object class=\"wxMenuBar\" name=\"" +
                                         std::to_string(id) + "\">" + menu + "</object>"));
    }
    resources.Add(RT_STRING, kMainResource, "Vexora Test");
    // Seven fields separated by newlines, as a document template expects: an empty window title,
    // the document name and the new-file name "Scan", empty filter name and extension, then the
    // registry type's id and name.
    resources.Add(RT_STRING, kDocResource, "\nScan\nScan\n\n\nTestScan\nTest Scan");
    resources.Add(RT_DIALOG, CObjectSliderBar::kTemplate,
                  vx::ui::testing::DialogLayout(VX_RESOURCES, CObjectSliderBar::kTemplate));
    // The layout outlives a test, so each one starts from 3-way whatever the one before left
    // behind.
    SetChildLayout(kChildLayout3Way);
    app_ = std::make_unique<LayoutApp>();
    // Not deleted by the fixture: AddDocTemplate hands the template to the application, and
    // docTemplate_ only points to it.
    docTemplate_ = new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(LayoutDoc),
                                         RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(NumberedView));
    app_->AddDocTemplate(docTemplate_);
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 800, 600);
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    // Null when SetUp was skipped. The application has to be closed while the object still exists,
    // hence before the reset.
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    UiTest::TearDown();
  }
  // Opens another window on the same document. The layout goes first because the frame builds its
  // panes while it is created; InitialUpdateFrame then gives the views their initial update,
  // without which their numbers would stay -1. Null when no frame could be created.
  CChildFrame* NewWindow(CDocument* document, uint16_t layout) {
    SetChildLayout(layout);
    CFrameWnd* frame = docTemplate_->CreateNewFrame(document, main_->MDIGetActive());
    if (frame == nullptr) return nullptr;
    docTemplate_->InitialUpdateFrame(frame, document);
    return static_cast<CChildFrame*>(frame);
  }

  std::unique_ptr<LayoutApp> app_;
  CMultiDocTemplate* docTemplate_ = nullptr;
  CMDIFrameWnd* main_ = nullptr;
};

TEST_F(ChildFrameLayoutTest, ThreeViewsByDefaultFourWhenAskedAndThreeAgainAfterwards) {
  // A null path makes a new, untitled document together with its first window.
  CDocument* document = docTemplate_->OpenDocumentFile(nullptr);
  ASSERT_NE(document, nullptr);
  auto* first = static_cast<CChildFrame*>(main_->MDIGetActive());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetOuterSplitter().GetColumnCount(), 2);
  EXPECT_EQ(first->GetRightSplitter().GetRowCount(), 2);
  EXPECT_FALSE(first->GetLeftSplitter().IsWindow()) << "no left splitter in the 3-way layout";
  EXPECT_NE(dynamic_cast<NumberedView*>(first->GetOuterSplitter().GetPane(0, 0)), nullptr);
  EXPECT_EQ(ViewNumbers(document, first), (std::vector<int32_t>{0, 1, 2}));

  CChildFrame* fourWay = NewWindow(document, kChildLayout4Way);
  ASSERT_NE(fourWay, nullptr);
  EXPECT_EQ(fourWay->GetLeftSplitter().GetRowCount(), 2);
  EXPECT_EQ(fourWay->GetRightSplitter().GetRowCount(), 2);
  EXPECT_EQ(ViewNumbers(document, fourWay), (std::vector<int32_t>{3, 4, 5, 6}));
  EXPECT_EQ(GetChildLayout(), kChildLayout3Way) << "the next window is 3-way again";
  int current = 0, minimum = 0;
  fourWay->GetOuterSplitter().GetColumnInfo(0, current, minimum);
  EXPECT_EQ(minimum, 50);

  // Passes on the layout that the 4-way window left behind, so three views here confirm that the
  // fallback reaches a real frame.
  CChildFrame* next = NewWindow(document, GetChildLayout());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(ViewNumbers(document, next).size(), 3u);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(main_, "child_frame_3way");
}

TEST_F(ChildFrameLayoutTest, TheSliderBarStandsAtTheRightEdgeAndTakesTheFramesHints) {
  CDocument* document = docTemplate_->OpenDocumentFile(nullptr);
  ASSERT_NE(document, nullptr);
  auto* frame = static_cast<CChildFrame*>(main_->MDIGetActive());
  vx::ui::FlushEvents();
  RECT client, bar;
  frame->GetClientRect(&client);
  frame->GetSliderBar().GetWindowRect(&bar);
  // Window rectangles are in screen coordinates; they are mapped to the frame's client area to
  // compare with its right edge.
  frame->ScreenToClient(&bar);
  EXPECT_EQ(bar.right, client.right);
  EXPECT_GT(bar.right - bar.left, 0);
  RECT views;
  frame->GetOuterSplitter().GetWindowRect(&views);
  frame->ScreenToClient(&views);
  EXPECT_EQ(views.right, bar.left) << "the views take the rest";

  MUpdateInfo range(nullptr, nullptr);
  range.SetCode(MUpdateInfo::kSlicePosition);
  range.SetSubCode(1);
  // With 0 and 100 as the two values the slider must end at 99, as for 100 positions counted from
  // 0.
  range.SetInt(0, 0);
  range.SetInt(1, 100);
  frame->OnHint(range);
  EXPECT_TRUE(frame->GetSliderBar().GetSlider().IsWindowEnabled());
  EXPECT_EQ(frame->GetSliderBar().GetSlider().GetRangeMax(), 99);
}

// A page dialog inside another: Enter and Escape on the page reach the enclosing dialog, which
// ends; the page itself stays open until then.
TEST_F(ChildFrameLayoutTest, AnEmbeddedDialogHandsEnterAndEscapeToTheEnclosingDialog) {
  auto& resources = vx::ui::testing::Resources();
  resources.Add(RT_DIALOG, 9620, vx::ui::testing::Xrc(R"(<object class="wxDialog" name="9620">
  <title>Outer</title>
  <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
    <object class="sizeritem"><object class="wxPanel" name="1700"><size>200,60</size></object></object>
    <object class="sizeritem"><object class="wxButton" name="1"><label>OK</label></object></object>
  </object></object>)"));
  resources.Add(RT_DIALOG, 9621, vx::ui::testing::Xrc(R"(<object class="wxPanel" name="9621">
  <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
    <object class="sizeritem"><object class="wxTextCtrl" name="1701"/></object>
  </object></object>)"));
  for (const int key : {IDOK, IDCANCEL}) {
    CDialog outer(9620);
    CChildDialog page(9621);
    // Queued before DoModal, which does not return until the dialog ends. The references stay
    // valid because both dialogs and the key live until the end of this round.
    script_.Then([&](vx::ui::ModalRun&) {
      ASSERT_TRUE(page.Create(9621, &outer));
      // What Enter or Escape on the page gives; an outer dialog left open would be reported.
      page.SendMessage(WM_COMMAND, WPARAM(key), 0);
      EXPECT_TRUE(page.IsWindow()) << "the page stays open";
    });
    EXPECT_EQ(outer.DoModal(), key);
  }
}

}  // namespace
