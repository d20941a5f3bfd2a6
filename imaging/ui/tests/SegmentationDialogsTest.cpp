// The modeless Gantry Tilt Correction and Profile dialogs from the program's templates 267 and
// 170 over the main frame: hints in, the shown tilt and plot, Reverse, OK and Cancel, Close,
// the closing project, and pictures of both.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/ui/CDlgGantryTilt.h"
#include "imaging/ui/CDlgProfile.h"
#include "imaging/ui/tests/BarTestSupport.h"
#include "platform/ui/WindowSystem.h"

namespace {

class SegmentationDialogsTest : public bar_test::BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddLayout(CDlgGantryTilt::kTemplate);
    AddLayout(CDlgProfile::kTemplate);
    ASSERT_TRUE(tilt_.Create(main_));
    ASSERT_TRUE(profile_.Create(main_));
    router_.receivers.push_back([this](MUpdateBase& hint) { tilt_.OnUpdateHint(hint); });
    router_.receivers.push_back([this](MUpdateBase& hint) { profile_.OnUpdateHint(hint); });
  }
  void TearDown() override {
    if (!IsSkipped()) {
      if (tilt_.IsWindow()) tilt_.DestroyWindow();
      if (profile_.IsWindow()) profile_.DestroyWindow();
    }
    BarTest::TearDown();
  }
  void Tilt(hint_testing::RecordingDocument& document, float tilt) {
    MUpdateInfo hint(nullptr, &document);
    hint.SetCode(MUpdateInfo::kGantryTilt);
    hint.SetFloat(0, tilt);
    Broadcast(hint);
  }
  void Click(CWnd& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       LPARAM(dialog.GetDlgItem(id)->m_hWnd));
  }
  std::vector<hint_testing::Recorded> TiltsSent(hint_testing::RecordingDocument& document) {
    std::vector<hint_testing::Recorded> sent;
    for (const auto& seen : document.OfCode(MUpdateInfo::kGantryTilt))
      if (seen.sender == &tilt_) sent.push_back(seen);
    return sent;
  }

  CDlgGantryTilt tilt_;
  CDlgProfile profile_;
};

TEST_F(SegmentationDialogsTest, TheGantryTiltDialogShowsReversesAndReturnsToEachProjectsTilt) {
  Tilt(document_, 12.5f);
  tilt_.ShowWindow(SW_SHOW);
  vx::ui::FlushEvents();
  EXPECT_EQ(vx::ui::testing::WindowText(&tilt_), "Gantry Tilt Correction");
  EXPECT_EQ(vx::ui::testing::ItemText(&tilt_, CDlgGantryTilt::kTilt), "12.5000");
  Click(tilt_, CDlgGantryTilt::kReverse);
  EXPECT_EQ(vx::ui::testing::ItemText(&tilt_, CDlgGantryTilt::kTilt), "-12.5000");
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&tilt_, "gantry_tilt_dialog");
  ASSERT_EQ(TiltsSent(document_).size(), 1u);
  EXPECT_EQ(TiltsSent(document_)[0].subCode, 1);
  EXPECT_FLOAT_EQ(TiltsSent(document_)[0].floats[0], -12.5f);
  Click(tilt_, IDCANCEL);
  EXPECT_FALSE(tilt_.IsWindowVisible());
  EXPECT_EQ(TiltsSent(document_).back().subCode, 2);
  EXPECT_FLOAT_EQ(TiltsSent(document_).back().floats[0], 12.5f);

  // The project closes while the dialog is shown: it goes with it. The next project: Cancel
  // returns to its own tilt.
  tilt_.ShowWindow(SW_SHOW);
  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  Broadcast(closing);
  EXPECT_FALSE(tilt_.IsWindowVisible());
  hint_testing::RecordingDocument next;
  Tilt(next, 4.0f);
  tilt_.ShowWindow(SW_SHOW);
  Click(tilt_, CDlgGantryTilt::kReverse);
  Click(tilt_, IDCANCEL);
  ASSERT_FALSE(TiltsSent(next).empty());
  EXPECT_FLOAT_EQ(TiltsSent(next).back().floats[0], 4.0f);
  EXPECT_EQ(TiltsSent(document_).size(), 2u) << "the closed project hears nothing";
}

TEST_F(SegmentationDialogsTest, TheProfileDialogPlotsTheProfileAndTheThresholds) {
  profile_.ShowWindow(SW_SHOW);
  vx::ui::FlushEvents();
  EXPECT_EQ(vx::ui::testing::WindowText(&profile_), "Profile");
  vx::ui::testing::SavePicture(&profile_, "profile_dialog_no_data");

  MSegmentation table;
  table.UseMask(0)->SetThreshold(1030, 1080, 0, 1);
  table.GetMask(0)->SetColor(MColor(0, 0, 255));
  MUpdateInfo masks(nullptr, &document_);
  masks.SetCode(MUpdateInfo::kMask);
  masks.SetPointer(0, &table);
  Broadcast(masks);
  std::vector<uint16_t> samples(512);
  for (uint32_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(1000 + (i * 7) % 101);
  // The profile object's hints name the document; the samples go to the model as the profile's
  // hint would give them.
  MUpdateInfo gone(nullptr, &document_);
  gone.SetCode(MUpdateInfo::kImageProfile);
  gone.SetSubCode(1);
  Broadcast(gone);
  const_cast<ProfileDialogModel&>(profile_.GetModel()).SetProfile(samples, 1000, 1100);
  profile_.Invalidate();
  profile_.UpdateWindow();
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&profile_, "profile_dialog");

  const RECT g = profile_.GraphRect();
  TEXTMETRIC metrics{};
  metrics.tmHeight = 1;
  HDC dc = vx::ui::BackingDC(profile_.m_hWnd);
  vx::platform::GetTextMetrics(dc, &metrics);
  const ProfileDialogModel::Plot plot =
      profile_.GetModel().Layout(g.left, g.top, g.right, g.bottom, metrics.tmHeight);
  ASSERT_TRUE(plot.drawn);
  using vx::platform::GetPixel;
  // The axes in black, the thresholds' lines in the mask's colour, the profile in red.
  EXPECT_EQ(GetPixel(dc, plot.left, (plot.top + plot.bottom) / 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, (plot.left + plot.right) / 2, plot.bottom), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, plot.left + 3, plot.thresholdLowY), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, plot.left + 3, plot.thresholdHighY), RGB(0, 0, 255));
  int red = 0;
  for (const auto& point : plot.profile) red += GetPixel(dc, point.x, point.y) == RGB(255, 0, 0);
  EXPECT_GT(red, int(plot.profile.size()) / 2);

  // Close tells the document and hides the dialog; the closing project drops the profile.
  Click(profile_, CDlgProfile::kClose);
  EXPECT_FALSE(profile_.IsWindowVisible());
  const auto closed = document_.OfCode(MUpdateInfo::kImageProfile);
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[1].subCode, 2);
  EXPECT_EQ(closed[1].sender, &profile_);
  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  Broadcast(closing);
  EXPECT_EQ(profile_.GetModel().GetDocument(), nullptr);
  EXPECT_FALSE(profile_.GetModel().HasData());
}

}  // namespace
