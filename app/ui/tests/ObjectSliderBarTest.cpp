// The object slider bar from the program's layout 140 on a frame: range hints set and enable the
// slider, the closing document disables it, and a drag with the real pointer (XTest) sends the
// values as hint 17 to the document.
#include <gtest/gtest.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/ui/CObjectSliderBar.h"
#include "objects/MUpdateInfo.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

// Records the code-17 hints it receives: (sub-code, low, high, value).
class RecordingDocument : public MHintDocument {
 public:
  struct Move {
    int32_t subCode, low, high, value;
  };
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr || info->GetCode() != MUpdateInfo::kSlicePosition) return;
    moves.push_back({info->GetSubCode(), info->GetInt(0), info->GetInt(1), info->GetInt(2)});
  }
  std::vector<Move> moves;
};

void SendRange(CObjectSliderBar& bar, MHintDocument* document, int32_t end, int32_t value) {
  MUpdateInfo hint(nullptr, document);
  hint.SetCode(MUpdateInfo::kSlicePosition);
  hint.SetSubCode(1 | 4);
  hint.SetInt(0, 0);
  hint.SetInt(1, end);
  hint.SetInt(2, value);
  bar.OnHint(hint);
}

// How many of the slider's top 40 rows minus how many of its bottom 40 rows differ from the
// bar's background, in a column beside the trough that crosses the thumb: the thumb makes its end
// of the slider count more.
int ThumbTowardsTop(CWnd& slider) {
  RECT client;
  slider.GetClientRect(&client);
  const int x = client.right / 2 + 6;
  const COLORREF background = vx::ui::testing::ScreenPixel(&slider, x, client.bottom / 2);
  int difference = 0;
  for (int y = 0; y < 40; ++y) {
    difference += vx::ui::testing::ScreenPixel(&slider, x, y) != background;
    difference -= vx::ui::testing::ScreenPixel(&slider, x, client.bottom - 1 - y) != background;
  }
  return difference;
}

class ObjectSliderBarTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    const std::string layout =
        vx::ui::testing::DialogLayout(VX_RESOURCES, CObjectSliderBar::kTemplate);
    ASSERT_FALSE(layout.empty());
    vx::ui::testing::Resources().Add(RT_DIALOG, CObjectSliderBar::kTemplate, layout);
    frame_ = new CFrameWnd;
    ASSERT_TRUE(
        frame_->Create(nullptr, "Slider", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 400}, nullptr, 0));
    ASSERT_TRUE(bar_.Create(frame_, WS_VISIBLE | CBRS_RIGHT));
    frame_->EnableDocking(CBRS_ALIGN_ANY);
    bar_.EnableDocking(CBRS_ALIGN_RIGHT);
    frame_->DockControlBar(&bar_);
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
      RECT client;
      bar_.GetSlider().GetClientRect(&client);
      return client.bottom > 100;
    }));
  }
  void TearDown() override {
    if (CFrameWnd::Exists(frame_) && frame_->IsWindow()) frame_->DestroyWindow();
    UiTest::TearDown();
  }

  CFrameWnd* frame_ = nullptr;
  CObjectSliderBar bar_;
};

TEST_F(ObjectSliderBarTest, RangesEnableTheSliderAndTheClosingDocumentDisablesIt) {
  CSliderCtrl& slider = bar_.GetSlider();
  EXPECT_FALSE(slider.IsWindowEnabled()) << "disabled until a range arrives";
  RecordingDocument document;
  SendRange(bar_, &document, 40, 0);
  EXPECT_TRUE(slider.IsWindowEnabled());
  EXPECT_EQ(slider.GetRangeMin(), 0);
  EXPECT_EQ(slider.GetRangeMax(), 39);
  EXPECT_EQ(slider.GetPos(), 39) << "value 0 at the bottom";
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(frame_, "object_slider_bottom");
  EXPECT_LT(ThumbTowardsTop(slider), 0) << "the thumb drawn at the bottom";
  SendRange(bar_, &document, 40, 39);
  EXPECT_EQ(slider.GetPos(), 0) << "the largest value at the top";
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(frame_, "object_slider_top");
  EXPECT_GT(ThumbTowardsTop(slider), 0) << "the thumb drawn at the top";

  // A move of the slider reaches the document as hint 17; the bar's own hint does not reset it.
  slider.SetPos(9);
  bar_.SendMessage(WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider.GetSafeHwnd()));
  ASSERT_EQ(document.moves.size(), 1u);
  EXPECT_EQ(document.moves[0].subCode, 5);
  EXPECT_EQ(document.moves[0].high, 39);
  EXPECT_EQ(document.moves[0].value, 30);
  EXPECT_EQ(slider.GetPos(), 9);

  MUpdateInfo closing(nullptr, &document);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  bar_.OnHint(closing);
  EXPECT_FALSE(slider.IsWindowEnabled());
  bar_.SendMessage(WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider.GetSafeHwnd()));
  EXPECT_EQ(document.moves.size(), 1u) << "nothing reaches a closed document";
}

TEST_F(ObjectSliderBarTest, ADragWithThePointerSendsValuesWhileDraggingAndAtTheEnd) {
  RecordingDocument document;
  SendRange(bar_, &document, 40, 0);
  CSliderCtrl& slider = bar_.GetSlider();
  RECT rect;
  slider.GetWindowRect(&rect);
  const int x = (rect.left + rect.right) / 2;
  wxUIActionSimulator input;
  const auto settle = [] {
    for (int k = 0; k < 5; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  };
  // From the thumb at the bottom to past the top.
  input.MouseMove(x, rect.bottom - 6);
  settle();
  input.MouseDown();
  settle();
  for (int y = rect.bottom - 6; y > rect.top - 20; y -= 10) {
    input.MouseMove(x, y);
    settle();
  }
  input.MouseUp();
  settle();
  ASSERT_TRUE(vx::ui::testing::FlushUntil(
      [&] { return !document.moves.empty() && document.moves.back().subCode == 5; }));
  EXPECT_EQ(slider.GetPos(), 0);
  EXPECT_EQ(document.moves.back().value, 39) << "dragged to the top: the largest value";
  bool dragging = false;
  for (const RecordingDocument::Move& move : document.moves) dragging |= move.subCode == 3;
  EXPECT_TRUE(dragging);
}

}  // namespace
