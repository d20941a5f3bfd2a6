// The Thresholding bar's rules without its window: the scale's arithmetic and ramp palette, the
// start of an operation from the tool hint, the clamping of typed and stepped values, Apply,
// Cancel, the question when another tool is chosen, and the closing document.
#include <gtest/gtest.h>

#include <climits>

#include "imaging/MMask.h"
#include "imaging/MUpdateMouseCavity.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "imaging/ThresholdScale.h"
#include "imaging/ThresholdingBarModel.h"
#include "objects/tests/RecordingHints.h"
#include "objects/MPalette.h"

namespace {

TEST(ThresholdScaleTest, MapsValuesAndPixelsBothWays) {
  ThresholdScale scale;
  scale.Place(0, 422);  // width 400: 10.24 levels a pixel
  EXPECT_EQ(scale.GetLeft(), 10);
  EXPECT_EQ(scale.GetRightLimit(), 410);
  EXPECT_EQ(scale.GetWidth(), 401);
  scale.Place(0, 421);
  ASSERT_EQ(scale.GetWidth(), 400);
  struct Case {
    int32_t value, lowPixel, highPixel;
  };
  const Case cases[] = {{0, 10, 10}, {1024, 110, 110}, {1250, 132, 132}, {4095, 409, 409},
                        {4096, 410, 410}, {5000, 498, 410}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(scale.LowPixel(c.value), c.lowPixel);
    EXPECT_EQ(scale.HighPixel(c.value), c.highPixel);
  }
  struct Back {
    int32_t pixel, lowValue, lowPixel, highValue, highPixel;
  };
  const Back backs[] = {
      {0, 0, 10, 0, 10},           // before the scale: both raised to its left end
      {110, 1024, 110, 1024, 110}, // 100 pixels of 10.24
      {410, 4085, 409, 4095, 410}, // the right end: no upper limit
      {500, 4085, 409, 4095, 500},
  };
  for (const Back& b : backs) {
    SCOPED_TRACE(b.pixel);
    int32_t low = b.pixel, high = b.pixel;
    EXPECT_EQ(scale.LowValue(low), b.lowValue);
    EXPECT_EQ(low, b.lowPixel);
    EXPECT_EQ(scale.HighValue(high), b.highValue);
    EXPECT_EQ(high, b.highPixel);
  }
}

TEST(ThresholdScaleTest, MaximaAreClampedAndANarrowScaleDividesByNothing) {
  ThresholdScale scale;
  scale.Place(0, 421);
  struct Case {
    int32_t maximum;
    uint16_t kept;
  };
  for (const Case& c : {Case{65535, 4095}, Case{-3, 0}, Case{1500, 1500}, Case{4095, 4095}}) {
    SCOPED_TRACE(c.maximum);
    scale.SetMaximum(c.maximum);
    EXPECT_EQ(scale.GetMaximum(), c.kept);
    EXPECT_EQ(scale.GetSpan(), c.kept + 1);
    EXPECT_EQ(scale.GetMinimum(), 0);
  }
  scale.SetMaximum(1499);  // span 1500
  int32_t pixel = 410;
  EXPECT_EQ(scale.HighValue(pixel), 4095) << "above the maximum: no upper limit";
  pixel = 200;
  EXPECT_EQ(scale.HighValue(pixel), 712);

  // A control 21 pixels wide or less has no scale: everything maps to value 0 at its left end.
  scale.SetMaximum(4095);
  for (int32_t right : {21, 15, 0}) {
    SCOPED_TRACE(right);
    scale.Place(0, right);
    EXPECT_LT(scale.GetWidth(), 1);
    int32_t low = 30, high = 30;
    EXPECT_EQ(scale.LowValue(low), 0);
    EXPECT_EQ(scale.HighValue(high), 0);
    EXPECT_EQ(scale.LowPixel(3000), scale.GetLeft());
    EXPECT_EQ(scale.HighPixel(3000), scale.GetLeft());
  }
}

TEST(ThresholdScaleTest, TheRampShowsTheRangeInTheMaskColourOverAGreyScale) {
  ThresholdScale scale;
  scale.Place(0, 421);
  MPalette palette;
  const MColor colour(200, 100, 40);
  scale.FillPalette(palette, 1024, 3072, colour);
  const ThresholdScale::RangeRamp ramp = scale.RampOf(1024, 3072, colour);
  EXPECT_EQ(ramp.first, 64);
  EXPECT_EQ(ramp.last, 192);
  EXPECT_EQ(ramp.from, MColor(50, 25, 10));
  EXPECT_EQ(ramp.to, MColor(150, 75, 30));
  const auto entry = [&](uint16_t i) { return *palette.GetEntryAddress(i); };
  EXPECT_EQ(entry(10).peRed, 10);  // grey below the range
  EXPECT_EQ(entry(10).peGreen, 10);
  EXPECT_EQ(entry(64).peRed, 50);
  EXPECT_EQ(entry(128).peRed, 50 + 64 * 100 / 128);
  EXPECT_EQ(entry(128).peBlue, 10 + 64 * 20 / 128);
  EXPECT_EQ(entry(192).peGreen, 75);
  EXPECT_EQ(entry(250).peBlue, 250);  // grey above
  // The high end beyond the maximum is taken at the maximum; the last index stays in the table.
  scale.SetMaximum(1499);
  const ThresholdScale::RangeRamp top = scale.RampOf(500, 4095, MColor(255, 0, 0));
  EXPECT_EQ(top.first, 85);
  EXPECT_EQ(top.last, 255);
  EXPECT_EQ(top.to, MColor(254, 0, 0));
}

class ThresholdingBarModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mask_.SetThreshold(1250, 4095, 0, 0);
    mask_.SetColor(MColor(0, 200, 0));
  }
  // The grey window of a project, as the document announces it on opening.
  void GreyWindow(hint_testing::RecordingDocument& document, int32_t high) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kGreyWindow, 0);
    hint.SetInt(0, 0);
    hint.SetInt(1, high);
    model_.OnHint(hint);
  }
  ThresholdingBarModel::Reaction StartTool(hint_testing::RecordingDocument& document) {
    MUpdateMouseThreshold tool(nullptr, &document);
    tool.modeId = 2;
    tool.mask = &mask_;
    return model_.OnHint(tool);
  }
  ThresholdingBarModel::Reaction OtherTool(hint_testing::RecordingDocument& document) {
    MUpdateMouseCavity tool(nullptr, &document);
    tool.modeId = 4;
    return model_.OnHint(tool);
  }
  void Closing(hint_testing::RecordingDocument& document) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kDocumentClosing, 0);
    model_.OnHint(hint);
  }

  int bar_ = 0;
  ThresholdingBarModel model_{&bar_};
  MMask mask_;
  hint_testing::RecordingDocument document_;
};

TEST_F(ThresholdingBarModelTest, TheToolHintStartsOnTheMaskOrAThirdOfALowGreyWindow) {
  struct Case {
    int32_t windowHigh;
    uint8_t thresholded;
    int32_t low, high;
    size_t previews;
  };
  const Case cases[] = {
      {1500, 0, 500, 4095, 1},   // never thresholded, window ends below 2000: a third, previewed
      {2000, 0, 1250, 4095, 0},  // window ends at 2000: the mask's pair 0, no preview
      {1500, 1, 1250, 4095, 0},  // thresholded: the mask's own
      {65535, 0, 1250, 4095, 0}, // the maximum clamped to 4095
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowHigh);
    hint_testing::RecordingDocument document;
    mask_.SetThreshold(1250, 4095, 0, c.thresholded);
    GreyWindow(document, c.windowHigh);
    EXPECT_EQ(StartTool(document), ThresholdingBarModel::Reaction::kRefresh);
    EXPECT_EQ(model_.GetLow(), c.low);
    EXPECT_EQ(model_.GetHigh(), c.high);
    EXPECT_EQ(model_.GetSavedLow(), c.low);
    EXPECT_EQ(model_.GetSavedThresholded(), c.thresholded);
    EXPECT_FALSE(model_.IsPending());
    EXPECT_EQ(model_.GetColour(), MColor(0, 200, 0));
    const auto previews = document.OfCode(MUpdateInfo::kThreshold);
    ASSERT_EQ(previews.size(), c.previews);
    if (c.previews == 1) {
      EXPECT_EQ(previews[0].subCode, 0);
      EXPECT_EQ(previews[0].ints[0], 500);
      EXPECT_EQ(previews[0].ints[1], 4095);
      EXPECT_EQ(previews[0].sender, &bar_);
    }
  }
}

TEST_F(ThresholdingBarModelTest, ChangesAreClampedPreviewedAndPending) {
  StartTool(document_);
  struct Case {
    const char* what;
    int32_t low, high, shownLow, shownHigh;
  };
  const Case cases[] = {
      {"inside", 100, 2000, 100, 2000},
      {"both ends outside", -5, 40000, 0, 4095},
      {"crossed: low to high", 3000, 1000, 1000, 1000},
      {"saturated ends", INT32_MIN, INT32_MAX, 0, 4095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    document_.hints.clear();
    model_.ApplyValues(c.low, c.high);
    EXPECT_EQ(model_.GetLow(), c.shownLow);
    EXPECT_EQ(model_.GetHigh(), c.shownHigh);
    EXPECT_TRUE(model_.IsPending());
    ASSERT_EQ(document_.hints.size(), 1u);
    EXPECT_EQ(document_.hints[0].code, MUpdateInfo::kThreshold);
    EXPECT_EQ(document_.hints[0].subCode, 0);
    EXPECT_EQ(document_.hints[0].ints[0], c.shownLow);
    EXPECT_EQ(document_.hints[0].ints[1], c.shownHigh);
  }
}

TEST_F(ThresholdingBarModelTest, TypedTextSaturatesInsteadOfWrapping) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"40000", 40000},         {"-25536", -25536},
                        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
                        {"", 0},                   {"abc", 0},
                        {" 12x", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ThresholdingBarModel::ParseValue(c.text), c.value);
  }
  StartTool(document_);
  model_.TakeTexts("0", "40000");  // the Max edit left with 40000 shows 4095, not -25536
  EXPECT_EQ(model_.GetHigh(), 4095);
  model_.TakeTexts("100", "5000");
  EXPECT_EQ(model_.GetHigh(), 4095);
  EXPECT_EQ(model_.GetLow(), 100);
}

TEST_F(ThresholdingBarModelTest, SpinStepsStayInsideAndPushTheOtherEnd) {
  StartTool(document_);  // 1250 .. 4095
  model_.SpinLow(0, -1);
  EXPECT_EQ(model_.GetLow(), 0) << "the low spin at its end stays 0";
  model_.SpinLow(4095, 1);
  EXPECT_EQ(model_.GetLow(), 4095);
  EXPECT_EQ(model_.GetHigh(), 4095);
  model_.SpinHigh(100, -1);
  EXPECT_EQ(model_.GetHigh(), 99);
  EXPECT_EQ(model_.GetLow(), 99) << "the low end follows a high end below it";
  model_.SpinHigh(0, -1);
  EXPECT_EQ(model_.GetHigh(), 0);
}

TEST_F(ThresholdingBarModelTest, ApplyAndCancelSendTheirRanges) {
  mask_.SetThreshold(1250, 4095, 0, 1);
  StartTool(document_);
  model_.ApplyValues(300, 900);
  document_.hints.clear();
  model_.Apply(310, 910);
  EXPECT_FALSE(model_.IsPending());
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].subCode, 1);
  EXPECT_EQ(document_.hints[0].ints[0], 310);
  EXPECT_EQ(document_.hints[0].ints[1], 910);

  model_.ApplyValues(400, 800);
  document_.hints.clear();
  model_.Cancel();
  EXPECT_FALSE(model_.IsPending());
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].subCode, 2);
  EXPECT_EQ(document_.hints[0].ints[0], 1250);
  EXPECT_EQ(document_.hints[0].ints[1], 4095);
  EXPECT_EQ(document_.hints[0].ints[2], 1);
  EXPECT_EQ(model_.GetLow(), 1250);
}

TEST_F(ThresholdingBarModelTest, AnotherToolAsksOnlyWhenAChangeIsPending) {
  StartTool(document_);
  EXPECT_EQ(OtherTool(document_), ThresholdingBarModel::Reaction::kNone)
      << "nothing changed: no question";
  StartTool(document_);
  model_.ApplyValues(200, 3000);
  MUpdateMouse temporary(nullptr, &document_);
  temporary.temporaryFlag = 1;
  EXPECT_EQ(model_.OnHint(temporary), ThresholdingBarModel::Reaction::kNone);
  EXPECT_TRUE(model_.IsPending()) << "a temporary mode keeps the operation";
  EXPECT_EQ(OtherTool(document_), ThresholdingBarModel::Reaction::kAsk);
  EXPECT_FALSE(model_.IsPending());
  document_.hints.clear();
  model_.Answer(true);
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].subCode, 1);
  EXPECT_EQ(document_.hints[0].ints[0], 200);
  model_.Answer(false);
  EXPECT_EQ(document_.hints.back().subCode, 2);
}

TEST_F(ThresholdingBarModelTest, TheClosingDocumentDropsThePendingOperation) {
  StartTool(document_);
  model_.ApplyValues(200, 3000);
  hint_testing::RecordingDocument other;
  Closing(other);
  EXPECT_EQ(model_.GetDocument(), &document_) << "another document's closing changes nothing";
  Closing(document_);
  EXPECT_EQ(model_.GetDocument(), nullptr);
  EXPECT_FALSE(model_.IsPending());
  // The next project: choosing Region Growing asks nothing, and Apply or Cancel send nothing.
  hint_testing::RecordingDocument next;
  EXPECT_EQ(OtherTool(next), ThresholdingBarModel::Reaction::kNone);
  Closing(next);
  document_.hints.clear();
  model_.ApplyValues(10, 20);
  model_.Apply(10, 20);
  model_.Cancel();
  EXPECT_TRUE(document_.hints.empty());
  EXPECT_TRUE(next.hints.empty());
  EXPECT_FALSE(model_.IsPending());
}

// The bar's own hints come back to it through the main frame and change nothing.
TEST_F(ThresholdingBarModelTest, OwnHintsAreDropped) {
  MUpdateInfo own(&bar_, &document_);
  own.SetCode(MUpdateInfo::kGreyWindow);
  own.SetInt(1, 100);
  EXPECT_EQ(model_.OnHint(own), ThresholdingBarModel::Reaction::kNone);
  EXPECT_EQ(model_.GetMaximum(), 4095);
}

}  // namespace
