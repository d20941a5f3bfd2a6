// The profile dialog's rules without its window: the plot's layout (ticks, label step, labels,
// the profile and the thresholds), Auto Scale, a profile without values inside the image, and
// the hints that fill and drop it.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/MSegmentation.h"
#include "imaging/ProfileDialogModel.h"
#include "objects/tests/RecordingHints.h"

namespace {

// A graph frame whose plot rectangle is `width` × `height` (50 off the left, 10 off the rest).
ProfileDialogModel::Plot LayoutFor(const ProfileDialogModel& model, int32_t width, int32_t height,
                                   int32_t textHeight) {
  return model.Layout(0, 0, width + 60, height + 20, textHeight);
}

TEST(ProfileDialogModelTest, LabelStepsFitTheHeight) {
  struct Case {
    uint32_t n;
    int32_t fit;
    uint32_t step;
  };
  const Case cases[] = {{101, 18, 10},   {90, 18, 5},     {4096, 18, 250}, {4096, 4, 1000},
                        {4096, 3, 4096}, {4096, 0, 4096}, {1, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ProfileDialogModel::LabelStep(c.n, c.fit), c.step);
  }
}

TEST(ProfileDialogModelTest, ThePlotOfAProfile) {
  int dialog = 0;
  ProfileDialogModel model(&dialog);
  EXPECT_TRUE(LayoutFor(model, 500, 300, 16).noData);
  std::vector<uint16_t> samples(1000);
  for (uint32_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(1000 + i % 101);
  model.SetProfile(samples, 1000, 1100);
  const ProfileDialogModel::Plot plot = LayoutFor(model, 500, 300, 16);
  ASSERT_TRUE(plot.drawn);
  EXPECT_EQ(plot.left, 50);
  EXPECT_EQ(plot.bottom, 310);
  // 1000 samples: ticks at 0, 50, ..., 950.
  ASSERT_EQ(plot.sampleTicks.size(), 20u);
  EXPECT_EQ(plot.sampleTicks[0], 50);
  EXPECT_EQ(plot.sampleTicks[19], 50 + 950 * 500 / 1000);
  // 101 values in 300 pixels with a 16-pixel font: 18 fit, step 10; labels 1010 .. 1090 that
  // fit, then lo and hi.
  EXPECT_EQ(plot.lo, 1000u);
  EXPECT_EQ(plot.hi, 1100u);
  EXPECT_EQ(plot.step, 10u);
  ASSERT_GE(plot.labels.size(), 3u);
  EXPECT_EQ(plot.labels[0].value, 1010u);
  EXPECT_EQ(plot.labels[plot.labels.size() - 2].value, 1000u);
  EXPECT_EQ(plot.labels.back().value, 1100u);
  EXPECT_EQ(plot.labels.back().y, 310 - int32_t(100 * 300.0 / 101));
  for (size_t k = 0; k + 2 < plot.labels.size(); ++k) {
    EXPECT_EQ(plot.labels[k].value % 10, 0u);
    EXPECT_GE(plot.labels[k].y - 16, plot.top);
    EXPECT_LE(plot.labels[k].y + 16, plot.bottom);
  }
  EXPECT_EQ(plot.profile.size(), 1000u);
  EXPECT_EQ(plot.profile[0].y, 310);
  // Without Auto Scale the profile is a thin band near the bottom of 0 .. 4095.
  model.ToggleAutoScale();
  const ProfileDialogModel::Plot flat = LayoutFor(model, 500, 300, 16);
  EXPECT_EQ(flat.lo, 0u);
  EXPECT_EQ(flat.hi, 4095u);
  EXPECT_EQ(flat.labels[0].value, flat.step) << "from lo in steps; lo itself sits on the axis";
  for (const auto& point : flat.profile) EXPECT_GT(point.y, 310 - 300 * 1101 / 4096 - 1);
  // A frame too small: only the frame.
  model.ToggleAutoScale();
  EXPECT_FALSE(model.Layout(0, 0, 60, 300, 16).drawn);
  EXPECT_FALSE(model.Layout(0, 0, 500, 20, 16).drawn);
}

TEST(ProfileDialogModelTest, AProfileWithoutValuesInsideTheImageUsesTheWholeScale) {
  int dialog = 0;
  ProfileDialogModel model(&dialog);
  model.SetProfile(std::vector<uint16_t>(512, 1), 0xFFFF, 0);
  const ProfileDialogModel::Plot plot = LayoutFor(model, 400, 200, 14);
  ASSERT_TRUE(plot.drawn);
  EXPECT_EQ(plot.lo, 0u);
  EXPECT_EQ(plot.hi, 4095u);
}

TEST(ProfileDialogModelTest, HintsSetTheThresholdsAndTheClosingDocumentDropsTheProfile) {
  int dialog = 0;
  ProfileDialogModel model(&dialog);
  hint_testing::RecordingDocument document;
  MSegmentation table;
  table.UseMask(0)->SetThreshold(300, 2000, 0, 1);
  table.GetMask(0)->SetColor(MColor(0, 0, 255));
  MUpdateInfo hint;
  hint_testing::Address(hint, &document, MUpdateInfo::kMask, 0);
  hint.SetPointer(0, &table);
  EXPECT_TRUE(model.OnHint(hint));
  EXPECT_EQ(model.GetThresholdLow(), 300);
  EXPECT_EQ(model.GetThresholdColour(), MColor(0, 0, 255));
  MUpdateInfo preview;
  hint_testing::Address(preview, &document, MUpdateInfo::kThreshold, 0);
  preview.SetInt(0, 500);
  preview.SetInt(1, 40000);
  EXPECT_TRUE(model.OnHint(preview));
  EXPECT_EQ(model.GetThresholdLow(), 500);
  EXPECT_EQ(model.GetThresholdHigh(), 4095);

  MUpdateInfo gone;
  hint_testing::Address(gone, &document, MUpdateInfo::kImageProfile, 1);
  model.SetProfile({1, 2, 3}, 1, 3);
  model.OnHint(gone);
  EXPECT_FALSE(model.HasData());
  EXPECT_EQ(model.GetDocument(), &document);
  model.SetProfile({1, 2, 3}, 1, 3);
  MUpdateInfo closing;
  hint_testing::Address(closing, &document, MUpdateInfo::kDocumentClosing, 0);
  model.OnHint(closing);
  EXPECT_FALSE(model.HasData());
  EXPECT_EQ(model.GetDocument(), nullptr);
  model.Close();
  EXPECT_TRUE(document.hints.empty());
}

}  // namespace
