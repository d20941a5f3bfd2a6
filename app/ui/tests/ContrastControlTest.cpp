// The contrast control: the grey window from values and from drags of its grips and of the
// window between them, the cursor wrap of vertical drags, the double-click swap, and the
// notifications to the parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/MCtrlContrast.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// Drives a real MCtrlContrast inside a dialog with mouse messages and checks its values, pixel
// positions and notifications. Open registers the window class, adds a layout, creates the dialog
// and points control_ at the control in it; Down, Move and Up then send messages straight to that
// control, while Host records each WM_HSCROLL that comes back. The expected numbers follow from a
// scale of 200 pixels for 4096 values, 20.48 values a pixel, with fractions dropped both ways. A
// drag therefore yields the values of whole pixels, not the values set before.
constexpr UINT kDialog = 9460;
constexpr UINT kNarrowDialog = 9461;
// Has to equal the control's name in Template, since Open finds the control by this number.
constexpr UINT kControl = 1022;
constexpr int kTop = 1;
// A row halfway down the control, which leaves room for small vertical drags either way before the
// cursor wraps.
constexpr int kMiddle = 12;

// A dialog with one contrast control of 220 x 24 pixels: the scale runs from x 10 to 209
// (200 pixels); the window between the bounds from y 1 to 22.
std::string Template(UINT id, int width) {
  return vx::ui::testing::Xrc(
      "<object class=\"wxDialog\" name=\"" + std::to_string(id) +
      "\"><title>Windowing</title>"
      "<object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
      "<object class=\"sizeritem\"><flag>wxALL</flag><border>10</border>"
      "<object class=\"vxCustom\" name=\"1022\"><windowclass>MCtrlContrast</windowclass>"
      "<size>" +
      std::to_string(width) + ",24</size></object></object></object></object>");
}

class Host : public CDialog {
 public:
  explicit Host(UINT id) : CDialog(id) {}
  // Records the notification code and the sending control side by side, so entry i of both lists
  // belongs to one message, then lets the dialog handle the message as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL) {
      codes_.push_back(LOWORD(wParam));
      bars_.push_back(reinterpret_cast<HWND>(lParam));
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> codes_;
  std::vector<HWND> bars_;
};

class ContrastControlTest : public UiTest {
 protected:
  // Also moves control_ to the dialog just opened, so the helpers act on that one from then on. A
  // fatal failure in here during SetUp keeps the test body from running.
  void Open(Host& host, UINT id, int width) {
    // The layout names the control by its window class, so the class must be registered before the
    // dialog is created.
    ASSERT_TRUE(MCtrlContrast::RegisterWindowClass());
    vx::ui::testing::Resources().Add(RT_DIALOG, id, Template(id, width));
    ASSERT_TRUE(host.Create(id));
    host.ShowWindow(SW_SHOW);
    vx::ui::FlushEvents();
    CWnd* item = host.GetDlgItem(kControl);
    ASSERT_NE(item, nullptr);
    control_ = dynamic_cast<MCtrlContrast*>(CWnd::FromHandlePermanent(item->m_hWnd));
    ASSERT_NE(control_, nullptr);
    control_->UpdateWindow();
  }
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    // Tests move the real pointer, by SetCursorPos or by the wrap of vertical drags, so its place
    // is kept for TearDown.
    GetCursorPos(&pointer_);
    Open(host_, kDialog, 220);
  }
  void TearDown() override {
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    // The pointer goes back where it was, away from the windows of the tests that follow.
    if (!IsSkipped()) {
      SetCursorPos(pointer_.x, pointer_.y);
      vx::ui::FlushEvents();
    }
    UiTest::TearDown();
  }
  void Down(int x, int y, UINT flags = 0) {
    // Coordinates travel as 16 bits each; a y above the control, such as -4, is sent as 0xFFFC and
    // read back as signed.
    control_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(x, uint16_t(y)));
  }
  void Move(int x, int y, UINT flags = 0) {
    control_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | flags, MAKELPARAM(x, uint16_t(y)));
  }
  void Up(int x, int y) { control_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, uint16_t(y))); }
  void ExpectWindow(int low, int high, int lowPosition, int highPosition) {
    EXPECT_EQ(control_->GetLow(), low);
    EXPECT_EQ(control_->GetHigh(), high);
    EXPECT_EQ(control_->GetLowPosition(), lowPosition);
    EXPECT_EQ(control_->GetHighPosition(), highPosition);
  }
  size_t Notifications() const { return host_.codes_.size(); }

  Host host_{kDialog};
  CPoint pointer_;
  MCtrlContrast* control_ = nullptr;
};

TEST_F(ContrastControlTest, StartsOnTheWholeRangeAndTakesWindowsClamped) {
  EXPECT_EQ(control_->GetScaleStart(), 10);
  EXPECT_EQ(control_->GetScaleEnd(), 209);
  ExpectWindow(0, 4095, 10, 209);
  struct Case {
    int a, b, low, high, lowPosition, highPosition;
  };
  // Position = 10 + value * 200 / 4096, fraction dropped: 1000 gives 10 + 48 = 58, 3000 gives 10 +
  // 146 = 156, and 4095 gives 209, the last pixel of the scale.
  const Case cases[] = {
      {3000, 1000, 1000, 3000, 58, 156},                                   // ordered
      {1000, 3000, 1000, 3000, 58, 156},   {-50, 5000, 0, 4095, 10, 209},  // clamped into the range
      {-5, 100, 0, 100, 10, 14},  // a value below the range is low, not high
      {70000, 4096, 4095, 4095, 209, 209}, {2048, 2048, 2048, 2048, 110, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    EXPECT_TRUE(control_->SetWindow(c.a, c.b));
    ExpectWindow(c.low, c.high, c.lowPosition, c.highPosition);
  }
  // Windows set by the program send nothing; only the user's actions notify the parent.
  EXPECT_EQ(Notifications(), 0u);
}

TEST_F(ContrastControlTest, RangesFromOutsideAreClampedAndNeverDivideByZero) {
  EXPECT_TRUE(control_->SetRange(0, 255));
  control_->SetWindow(10, 300);
  // 300 is cut to 255, and 10 lands on 10 + 10 * 200 / 256 = 17.
  ExpectWindow(10, 255, 17, 209);
  EXPECT_FALSE(control_->SetRange(0, -1));  // a single value: 0
  control_->SetWindow(5, 7);
  ExpectWindow(0, 0, 10, 10);
  EXPECT_FALSE(control_->SetRange(0, 40000));
  control_->SetWindow(0, 40000);
  ExpectWindow(0, MCtrlContrast::kLargestMaximum, 10, 209);
  // The bounds dragged over the whole scale stay inside the range.
  Down(213, kMiddle);
  Move(300, kMiddle);
  Up(300, kMiddle);
  EXPECT_EQ(control_->GetHigh(), MCtrlContrast::kLargestMaximum);
}

TEST_F(ContrastControlTest, AControlTooNarrowForAScaleShowsTheWholeRange) {
  Host narrow(kNarrowDialog);
  // The scale keeps 10 pixels free on either side, so 15 pixels leave no room for it. Both
  // positions then stay at 10, and neither SetWindow nor a drag changes the values.
  Open(narrow, kNarrowDialog, 15);
  ExpectWindow(0, 4095, 10, 10);
  control_->SetWindow(100, 200);
  Down(12, kMiddle);
  Move(20, kMiddle);
  Up(20, kMiddle);
  EXPECT_EQ(control_->GetLow(), 0);
  EXPECT_EQ(control_->GetHigh(), 4095);
  // TearDown closes host_ only, so this second dialog is destroyed here.
  narrow.DestroyWindow();
}

// Drags from the window (1000, 3000): bounds at 58 and 156, the low grip from 49 to 57, the
// high grip from 157 to 166.
TEST_F(ContrastControlTest, DragsMoveTheBoundsAndNotifyTheParent) {
  struct Step {
    const char* what;
    int downX, downY;
    UINT flags;
    int moveX, moveY;
    int low, high, lowPosition, highPosition;
  };
  // The bound moves by the pointer's distance and its value comes from the new pixel: the low grip
  // from 53 to 103 takes 58 to 108, and 98 * 20.48 gives 2007. The untouched high bound reads 2990
  // instead of 3000, as 146 * 20.48. A bound dragged past the other takes it along; Ctrl moves the
  // other bound the opposite way; a vertical drag of the window moves both bounds by one pixel per
  // row.
  const Step steps[] = {
      {"high grip to the scale end + 1", 160, kMiddle, 0, 214, kMiddle, 983, 4095, 58, 209},
      {"high grip left", 160, kMiddle, 0, 60, kMiddle, 942, 942, 56, 56},
      {"low grip right", 53, kMiddle, 0, 103, kMiddle, 2007, 2990, 108, 156},
      {"low grip past the high bound", 53, kMiddle, 0, 203, kMiddle, 4055, 4055, 208, 208},
      {"low grip with Ctrl apart", 53, kMiddle, MK_CONTROL, 43, kMiddle, 778, 3194, 48, 166},
      {"low grip with Ctrl together", 53, kMiddle, MK_CONTROL, 113, kMiddle, 2211, 2211, 118, 118},
      {"high grip with Ctrl apart", 160, kMiddle, MK_CONTROL, 170, kMiddle, 778, 3194, 48, 166},
      {"high grip with Ctrl together", 160, kMiddle, MK_CONTROL, 100, kMiddle, 1761, 1761, 96, 96},
      {"window right", 100, kMiddle, 0, 120, kMiddle, 1392, 3399, 78, 176},
      {"window down narrows", 100, kMiddle, 0, 100, 15, 1044, 2928, 61, 153},
      {"window up widens", 100, kMiddle, 0, 100, 9, 921, 3051, 55, 159},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    control_->SetWindow(1000, 3000);
    host_.codes_.clear();
    host_.bars_.clear();
    Down(s.downX, s.downY, s.flags);
    EXPECT_TRUE(control_->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), control_);
    EXPECT_EQ(CWnd::GetFocus(), control_);
    EXPECT_EQ(Notifications(), 0u);  // no movement yet
    Move(s.moveX, s.moveY, s.flags);
    ExpectWindow(s.low, s.high, s.lowPosition, s.highPosition);
    ASSERT_EQ(Notifications(), 1u);
    EXPECT_EQ(host_.codes_[0], SB_THUMBTRACK);
    EXPECT_EQ(host_.bars_[0], control_->m_hWnd);
    Up(s.moveX, s.moveY);
    EXPECT_FALSE(control_->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Move still reports the button as held, so only the ended drag can keep this one silent.
    Move(s.moveX + 5, s.moveY);
    EXPECT_EQ(Notifications(), 1u);  // nothing after the button is up
  }
}

TEST_F(ContrastControlTest, AClickOutsideTheGripsAndTheWindowStartsNoDrag) {
  control_->SetWindow(1000, 3000);
  // 48 and 167 are the pixels just outside the two grips; 0 and 219 are the control's own edges.
  for (int x : {0, 30, 48, 167, 219}) {
    SCOPED_TRACE(x);
    Down(x, kMiddle);
    EXPECT_FALSE(control_->IsDragging());
    Move(x + 20, kMiddle);
    Up(x + 20, kMiddle);
  }
  ExpectWindow(1000, 3000, 58, 156);
  EXPECT_EQ(Notifications(), 0u);
}

TEST_F(ContrastControlTest, VerticalWindowDragsWrapAtTheEdgesAndKeepGoing) {
  control_->SetWindow(1000, 3000);
  // Up past the top: the cursor goes to the bottom edge, the window keeps widening.
  Down(100, kMiddle);
  // Leaving the edge counts one pixel more than the distance: 16 rows up widen by 17, from 58 and
  // 156 to 41 and 173. That sum is kept, and later moves add to it from the wrapped start.
  Move(100, kTop - 5);  // dy -16: overflow -17
  EXPECT_EQ(control_->GetLowPosition(), 41);
  EXPECT_EQ(control_->GetHighPosition(), 173);
  Move(100, 20);  // 2 up from the wrapped start at 22
  EXPECT_EQ(control_->GetLowPosition(), 39);
  EXPECT_EQ(control_->GetHighPosition(), 175);
  Up(100, 20);
  // Down past the bottom: the cursor goes to the top edge, the window keeps narrowing.
  control_->SetWindow(1000, 3000);
  Down(100, kMiddle);
  Move(100, 30);  // dy 18: overflow 19
  EXPECT_EQ(control_->GetLowPosition(), 77);
  EXPECT_EQ(control_->GetHighPosition(), 137);
  // The wrapped start is y 0 here, so 5 rows add to the 19 kept: 58 + 24 = 82 and 156 - 24 = 132.
  Move(100, 5);
  EXPECT_EQ(control_->GetLowPosition(), 82);
  EXPECT_EQ(control_->GetHighPosition(), 132);
  // Narrowed beyond nothing, the bounds change places.
  Move(100, 60);  // overflow 19 + 61
  EXPECT_EQ(control_->GetLowPosition(), 76);
  EXPECT_EQ(control_->GetHighPosition(), 138);
  Up(100, 60);
  // One for each of the five moves; neither the wraps nor SetWindow add any.
  EXPECT_EQ(Notifications(), 5u);
}

TEST_F(ContrastControlTest, DoubleClicksSwapWithThePreviousWindow) {
  control_->SetWindow(1000, 3000);
  control_->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, kMiddle));
  // No window was swapped out before, so the first double-click brings the whole range.
  ExpectWindow(0, 4095, 10, 209);
  EXPECT_EQ(CWnd::GetFocus(), control_);
  control_->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, kMiddle));
  // The window returns by its pixels 58 and 156, hence 983 and 2990 rather than the 1000 and 3000
  // first set.
  ExpectWindow(983, 2990, 58, 156);
  ASSERT_EQ(Notifications(), 2u);
  EXPECT_EQ(host_.codes_[1], SB_THUMBTRACK);
}

TEST_F(ContrastControlTest, TheCursorShowsWhatADragWouldMove) {
  control_->SetWindow(1000, 3000);
  struct Case {
    int x;
    uintptr_t cursor;
  };
  const Case cases[] = {{53, IDC_SIZEWE}, {160, IDC_SIZEWE}, {100, IDC_SIZEALL}, {30, IDC_ARROW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    CPoint point(c.x, kMiddle);
    control_->ClientToScreen(&point);
    // WM_SETCURSOR carries no coordinates, so the pointer itself must stand on the spot before the
    // message is sent.
    SetCursorPos(point.x, point.y);
    vx::ui::FlushEvents();
    control_->SendMessage(WM_SETCURSOR, WPARAM(control_->m_hWnd),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor));
  }
}

TEST_F(ContrastControlTest, PaintsTheScaleAroundTheWindow) {
  control_->SetWindow(1000, 3000);
  control_->SetFocus();
  control_->UpdateWindow();
  vx::ui::FlushEvents();
  HDC dc = vx::ui::BackingDC(control_->m_hWnd);
  using vx::platform::GetPixel;
  EXPECT_EQ(GetPixel(dc, 30, 5), RGB(0, 0, 0));         // below the window
  EXPECT_EQ(GetPixel(dc, 190, 5), RGB(255, 255, 255));  // above it
  EXPECT_EQ(GetPixel(dc, 58, 5), RGB(0, 0, 0));         // the low bound's line
  EXPECT_EQ(GetPixel(dc, 156, 5), RGB(255, 255, 255));  // the high bound's line
  EXPECT_EQ(GetPixel(dc, 59, kMiddle), vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
  // An even ramp from black at 58 to white at 156 would give about 10 at x 62 and 239 at x 150;
  // the limits 30 and 225 leave some slack around that.
  const COLORREF dark = GetPixel(dc, 62, 5);
  const COLORREF light = GetPixel(dc, 150, 5);
  EXPECT_LT(GetRValue(dark), 30);
  EXPECT_GT(GetRValue(light), 225);
  EXPECT_EQ(GetRValue(light), GetGValue(light));
  vx::ui::testing::SavePicture(&host_, "contrast_control");
}

}  // namespace
