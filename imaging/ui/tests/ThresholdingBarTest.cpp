// The Thresholding bar from the program's layout 151 docked in the main frame: the tool hint
// fills the edits and the range control, changes go out as previews through the frame's hint
// route, typed values are clamped on leaving an edit and refused by Apply, the question when
// another tool ends a pending operation, the closing project, the range control dragged with
// the real pointer, and the ramp's pixels against its palette.
#include <gtest/gtest.h>

#include "imaging/MUpdateMouseRegGrow.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "imaging/ui/CThresholdingBar.h"
#include "imaging/ui/MCtrlThreshold.h"
#include "imaging/ui/tests/BarTestSupport.h"
#include "objects/MPalette.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ui/WindowSystem.h"

namespace {

class ThresholdingBarTest : public bar_test::BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddLayout(CThresholdingBar::kTemplate);
    ASSERT_TRUE(bar_.Create(main_, WS_VISIBLE | CBRS_TOP)) << "the bar registers its control";
    Dock(bar_);
    router_.receivers.push_back([this](MUpdateBase& hint) { bar_.OnUpdateHint(hint); });
    segmentation_.UseMask(0)->SetColor(MColor(0, 160, 255));
    control_ = bar_.GetRangeControl();
    ASSERT_NE(control_, nullptr);
  }
  void GreyWindow(hint_testing::RecordingDocument& document, int32_t high) {
    MUpdateInfo hint(nullptr, &document);
    hint.SetCode(MUpdateInfo::kGreyWindow);
    hint.SetInt(0, 0);
    hint.SetInt(1, high);
    Broadcast(hint);
  }
  void StartTool(hint_testing::RecordingDocument& document) {
    MUpdateMouseThreshold tool(nullptr, &document);
    tool.modeId = 2;
    tool.mask = segmentation_.GetMask(0);
    Broadcast(tool);
  }
  void RegionGrowing(hint_testing::RecordingDocument& document) {
    MUpdateMouseRegGrow tool(nullptr, &document);
    tool.modeId = 3;
    Broadcast(tool);
  }
  void Closing(hint_testing::RecordingDocument& document) {
    MUpdateInfo hint(nullptr, &document);
    hint.SetCode(MUpdateInfo::kDocumentClosing);
    Broadcast(hint);
  }
  std::string Min() { return vx::ui::testing::ItemText(&bar_, CThresholdingBar::kMin); }
  std::string Max() { return vx::ui::testing::ItemText(&bar_, CThresholdingBar::kMax); }
  // The threshold hints the bar sent to the document.
  std::vector<hint_testing::Recorded> Sent(hint_testing::RecordingDocument& document) {
    std::vector<hint_testing::Recorded> sent;
    for (const auto& seen : document.OfCode(MUpdateInfo::kThreshold))
      if (seen.sender == &bar_) sent.push_back(seen);
    return sent;
  }
  void LeaveEdit(int id, const char* text) {
    CWnd* edit = bar_.GetDlgItem(id);
    edit->SetFocus();
    edit->SetWindowText(text);
    vx::ui::FlushEvents();
    control_->SetFocus();
    vx::ui::FlushEvents();
  }

  CThresholdingBar bar_;
  MCtrlThreshold* control_ = nullptr;
  MSegmentation segmentation_;
};

TEST_F(ThresholdingBarTest, TheToolHintFillsTheBarAndALowGreyWindowPreviewsAThird) {
  EXPECT_EQ(vx::ui::testing::WindowText(&bar_), "Thresholding");
  GreyWindow(document_, 1500);
  StartTool(document_);
  EXPECT_EQ(Min(), "500");
  EXPECT_EQ(Max(), "4095");
  EXPECT_EQ(control_->GetLow(), 500);
  EXPECT_EQ(control_->GetHigh(), 4095);
  EXPECT_EQ(control_->GetMaximum(), 1500);
  const auto sent = Sent(document_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].subCode, 0);
  EXPECT_EQ(sent[0].ints[0], 500);
  // The hint went on to the main frame after the document (the bar dropped it there).
  EXPECT_EQ(hint_testing::OfCode(router_.hints, MUpdateInfo::kThreshold).size(), 1u);

  hint_testing::RecordingDocument next;
  GreyWindow(next, 2000);
  segmentation_.GetMask(0)->SetThreshold(1250, 4095, 0, 0);
  StartTool(next);
  EXPECT_EQ(Min(), "1250");
  EXPECT_TRUE(Sent(next).empty()) << "a window ending at 2000: the mask's range, no preview";
}

TEST_F(ThresholdingBarTest, TypedValuesAreClampedOnLeavingAndRefusedByApply) {
  StartTool(document_);
  LeaveEdit(CThresholdingBar::kMax, "5000");
  EXPECT_EQ(Max(), "4095");
  LeaveEdit(CThresholdingBar::kMax, "40000");
  EXPECT_EQ(Max(), "4095") << "saturated, not wrapped to -25536";
  LeaveEdit(CThresholdingBar::kMin, "700");
  EXPECT_EQ(control_->GetLow(), 700);
  const auto previews = Sent(document_);
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().ints[0], 700);
  EXPECT_EQ(previews.back().ints[1], 4095);
  for (const auto& preview : previews) EXPECT_EQ(preview.subCode, 0);

  // Keys other than a whole number's are refused as they are typed.
  CWnd* max = bar_.GetDlgItem(CThresholdingBar::kMax);
  max->SetWindowText("");
  for (char key : std::string("1x2.5"))
    max->SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(key)), 1);
  EXPECT_EQ(Max(), "125");

  // Apply with 5000 in the edit: the framework's range message and nothing sent.
  bar_.SetDlgItemText(CThresholdingBar::kMax, "5000");
  const size_t before = Sent(document_).size();
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CThresholdingBar::kApply, BN_CLICKED),
                   LPARAM(bar_.GetDlgItem(CThresholdingBar::kApply)->m_hWnd));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Please enter an integer between 0 and 4095.");
  EXPECT_EQ(Sent(document_).size(), before);

  bar_.SetDlgItemText(CThresholdingBar::kMax, "3000");
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CThresholdingBar::kApply, BN_CLICKED),
                   LPARAM(bar_.GetDlgItem(CThresholdingBar::kApply)->m_hWnd));
  ASSERT_EQ(Sent(document_).size(), before + 1);
  EXPECT_EQ(Sent(document_).back().subCode, 1);
  EXPECT_EQ(Sent(document_).back().ints[0], 700);
  EXPECT_EQ(Sent(document_).back().ints[1], 3000);
  EXPECT_FALSE(bar_.GetModel().IsPending());
}

TEST_F(ThresholdingBarTest, SpinsStepTheValuesAndStopAtZero) {
  StartTool(document_);
  CWnd* spin = bar_.GetDlgItem(CThresholdingBar::kMinSpin);
  NMUPDOWN change;
  change.hdr.hwndFrom = spin->m_hWnd;
  change.hdr.idFrom = CThresholdingBar::kMinSpin;
  change.hdr.code = UDN_DELTAPOS;
  change.iPos = 0;
  change.iDelta = -1;
  bar_.SendMessage(WM_NOTIFY, CThresholdingBar::kMinSpin, LPARAM(&change));
  EXPECT_EQ(Min(), "0");
  change.iPos = 0;
  change.iDelta = 1;
  bar_.SendMessage(WM_NOTIFY, CThresholdingBar::kMinSpin, LPARAM(&change));
  EXPECT_EQ(Min(), "1");
  EXPECT_EQ(control_->GetLow(), 1);
}

TEST_F(ThresholdingBarTest, AnotherToolAsksAboutAPendingChangeButNotAfterTheProjectClosed) {
  StartTool(document_);
  RegionGrowing(document_);
  EXPECT_TRUE(boxes_.Boxes().empty()) << "nothing changed: no question";

  StartTool(document_);
  LeaveEdit(CThresholdingBar::kMin, "900");
  boxes_.Answer(IDYES);
  RegionGrowing(document_);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, ThresholdingBarModel::kEndQuestion);
  EXPECT_EQ(boxes_.Boxes()[0].icon, MB_ICONINFORMATION);
  EXPECT_EQ(Sent(document_).back().subCode, 1) << "Yes applies";

  StartTool(document_);
  LeaveEdit(CThresholdingBar::kMin, "950");
  boxes_.Answer(IDNO);
  RegionGrowing(document_);
  EXPECT_EQ(Sent(document_).back().subCode, 2) << "No cancels";
  EXPECT_EQ(Sent(document_).back().ints[0], 1250);

  // Pending when the project closes: the next project asks nothing and hears nothing.
  StartTool(document_);
  LeaveEdit(CThresholdingBar::kMin, "990");
  Closing(document_);
  hint_testing::RecordingDocument next;
  RegionGrowing(next);
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_TRUE(Sent(next).empty());
}

TEST_F(ThresholdingBarTest, DoubleClicksToggleBetweenTwoRanges) {
  StartTool(document_);
  control_->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 10));
  EXPECT_EQ(Min(), "0");
  EXPECT_EQ(Max(), "4095");
  control_->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 10));
  EXPECT_EQ(Min(), "1250");
  EXPECT_EQ(Max(), "4095");
  EXPECT_EQ(control_->GetLowPixel(), control_->GetScale().LowPixel(1250));
  EXPECT_EQ(Sent(document_).size(), 2u);
}

// A drag whose capture is taken away returns to the range it started from.
TEST_F(ThresholdingBarTest, ALostCaptureCancelsTheDrag) {
  segmentation_.GetMask(0)->SetThreshold(1000, 3000, 0, 1);
  StartTool(document_);
  const int grip = control_->GetLowPixel() - 5;
  control_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip, 10));
  ASSERT_TRUE(control_->IsDragging());
  control_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grip + 60, 10));
  EXPECT_GT(control_->GetLow(), 1500);
  ReleaseCapture();
  vx::ui::FlushEvents();
  EXPECT_FALSE(control_->IsDragging());
  EXPECT_EQ(control_->GetLow(), 1000) << "back where the drag began";
  EXPECT_EQ(Min(), std::to_string(control_->GetLow()));
  EXPECT_EQ(Sent(document_).back().ints[0], control_->GetLow());
}

// The high marker dragged with the real pointer to the right end of the scale and then left
// past the low marker.
TEST_F(ThresholdingBarTest, TheHighMarkerDraggedWithThePointerMovesTheRange) {
  segmentation_.GetMask(0)->SetThreshold(1000, 3000, 0, 1);
  StartTool(document_);
  const ThresholdScale& scale = control_->GetScale();
  ASSERT_EQ(scale.GetWidth(), 400) << "the layout's control is 421 pixels wide";
  RECT client;
  control_->GetClientRect(&client);
  const int y = client.bottom / 2;
  const int grip = control_->GetHighPixel() + 5;
  PointerTo(control_, grip, y);
  PointerDown();
  EXPECT_TRUE(control_->IsDragging());
  for (int x = grip; x <= grip + 200; x += 20) PointerTo(control_, x, y);
  EXPECT_EQ(control_->GetHigh(), 4095) << "the right end stands for no upper limit";
  EXPECT_EQ(Max(), "4095");
  for (int x = grip + 200; x >= grip - 300; x -= 25) PointerTo(control_, x, y);
  PointerUp();
  EXPECT_FALSE(control_->IsDragging());
  EXPECT_EQ(control_->GetLowPixel(), control_->GetHighPixel()) << "both markers moved together";
  EXPECT_LT(control_->GetLow(), 1000);
  EXPECT_EQ(Min(), std::to_string(control_->GetLow()));
  const auto sent = Sent(document_);
  ASSERT_GE(sent.size(), 10u);
  for (const auto& preview : sent) EXPECT_EQ(preview.subCode, 0);
  EXPECT_EQ(sent.back().ints[0], control_->GetLow());
  EXPECT_EQ(sent.back().ints[1], control_->GetHigh());
  EXPECT_TRUE(bar_.GetModel().IsPending());
}

// The ramp as painted: each column of the scale shows the palette entry of its place on the
// 256-entry ramp (grey outside the range, the mask colour inside it).
TEST_F(ThresholdingBarTest, TheRampColumnsFollowThePaletteFormula) {
  segmentation_.GetMask(0)->SetThreshold(1024, 3072, 0, 1);
  StartTool(document_);
  control_->UpdateWindow();
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(main_, "thresholding_bar");
  const ThresholdScale& scale = control_->GetScale();
  MPalette expected;
  scale.FillPalette(expected, 1024, 3072, MColor(0, 160, 255));
  HDC dc = vx::ui::BackingDC(control_->m_hWnd);
  RECT client;
  control_->GetClientRect(&client);
  const int y = client.bottom / 2;
  int checked = 0;
  for (int entry = 0; entry < 256; entry += 3) {
    // The middle of the columns that show this entry.
    const int x = scale.GetLeft() + (2 * entry + 1) * scale.GetWidth() / 512;
    const bool onMarker = (x >= control_->GetLowPixel() - 10 && x <= control_->GetLowPixel()) ||
                          (x >= control_->GetHighPixel() && x <= control_->GetHighPixel() + 11);
    if (onMarker) continue;
    SCOPED_TRACE(entry);
    const PALETTEENTRY& e = *expected.GetEntryAddress(uint16_t(entry));
    EXPECT_EQ(vx::platform::GetPixel(dc, x, y), RGB(e.peRed, e.peGreen, e.peBlue));
    ++checked;
  }
  EXPECT_GT(checked, 70);
  // The range shows the mask colour: brighter towards its high end.
  const COLORREF low = vx::platform::GetPixel(dc, scale.LowPixel(1200), y);
  const COLORREF high = vx::platform::GetPixel(dc, scale.LowPixel(2900), y);
  EXPECT_EQ(GetRValue(low), 0);
  EXPECT_LT(GetBValue(low), GetBValue(high));
  EXPECT_GT(GetBValue(high), GetGValue(high));
}

}  // namespace
