// Placing the label frames on the slices of a conversion run: which frames are drawn, which
// are reported, and the distance images they leave in the label image.
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBoxService.h"
#include "surface/labels/MLabelPlacement.h"

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

namespace {

// A used label with its frame box (x0, y0)–(x1, y1) and its slab.
void AddLabel(MLabelSet& set, int32_t slot, const char* text, int32_t x0, int32_t y0, int32_t x1,
              int32_t y1, float zBottom, float zTop) {
  MLabelFont& label = set.labels[slot];
  label.SetText(text);
  label.zBottom = zBottom;
  label.zTop = zTop;
  MSliceBox box;
  box.Extend(x0, y0);
  box.Extend(x1, y1);
  ASSERT_TRUE(label.SetFrame(box, 0));
  set.MarkSlotUsed(slot);
}

uint16_t PixelAt(const MImage16& image, int32_t x, int32_t y) {
  return image.GetPixels()[size_t(y) * image.GetColumns() + size_t(x)];
}

class LabelPlacement : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(placement_.CreateImage(100, 80)); }

  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
    return texts;
  }

  MLabelSet set_;
  MLabelPlacement placement_;
  ScriptMessageBoxSink boxes_;
  ScopedMessageBoxSink scope_{boxes_};
};

}  // namespace

TEST_F(LabelPlacement, FramesInsideTheImageOnTheSliceAreDrawn) {
  AddLabel(set_, 0, "inside", 10, 10, 20, 20, 0.0f, 5.0f);
  AddLabel(set_, 2, "also", 50, 50, 60, 60, 1.0f, 1.0f);
  AddLabel(set_, 3, "later", 30, 30, 40, 40, 6.0f, 9.0f);
  AddLabel(set_, 4, "freed", 30, 30, 40, 40, 0.0f, 9.0f);
  set_.slotMask &= ~(1u << 4);
  bool changed = false;
  ASSERT_TRUE(placement_.PlaceLabels(set_, 1.0f, changed));
  EXPECT_TRUE(changed);
  ASSERT_EQ(placement_.GetCount(), 2);
  EXPECT_EQ(placement_.GetBoxes()[0], (MLabelPlacement::Box{10, 10, 20, 20}));
  EXPECT_EQ(placement_.GetBoxes()[1], (MLabelPlacement::Box{50, 50, 60, 60}));

  const MImage16& image = *placement_.GetLabelImage();
  EXPECT_EQ(PixelAt(image, 10, 10), 32716);  // edge
  EXPECT_EQ(PixelAt(image, 15, 15), 33216);  // 5 pixels inside
  EXPECT_EQ(PixelAt(image, 55, 55), 33216);  // the second box, merged by maximum
  EXPECT_EQ(PixelAt(image, 60, 55), 32716);
  EXPECT_EQ(PixelAt(image, 25, 15), 32216);  // 5 pixels beside the first box
  EXPECT_EQ(PixelAt(image, 0, 0), 31316);    // 14 pixels from its corner
  EXPECT_TRUE(Reports().empty());

  ASSERT_FALSE(placement_.PlaceLabels(set_, 5.5f, changed));
  EXPECT_EQ(placement_.GetCount(), 0);
  placement_.FreeBoxes();
  EXPECT_EQ(placement_.GetCount(), 0);
}

TEST_F(LabelPlacement, AFailingLabelIsReportedOnceOnItsFirstFailingSlice) {
  AddLabel(set_, 0, "inside", 10, 10, 20, 20, 0.0f, 9.0f);
  AddLabel(set_, 1, "right", 90, 10, 100, 20, 0.0f, 9.0f);  // x = 100 is past the image
  AddLabel(set_, 2, "corner", -5, 70, 10, 85, 0.0f, 9.0f);  // two sides outside
  AddLabel(set_, 3, "short", 95, 10, 120, 20, 0.0f, 1.0f);  // fails on one slice only
  bool changed = false;
  for (float z : {1.0f, 2.0f, 3.0f}) {
    ASSERT_TRUE(placement_.PlaceLabels(set_, z, changed)) << z;
    EXPECT_EQ(placement_.GetCount(), 1) << z;
  }
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"Failed placing label right", "Failed placing label short"}));
  EXPECT_EQ(boxes_.Boxes()[0].icon, MB_ICONEXCLAMATION);
  EXPECT_EQ(placement_.GetFailureCount(0), 0);
  EXPECT_EQ(placement_.GetFailureCount(1), 3);
  EXPECT_EQ(placement_.GetFailureCount(2), 6);
  EXPECT_EQ(placement_.GetFailureCount(3), 1);
}

TEST(LabelPlacementImage, NothingIsPlacedWithoutALabelImage) {
  MLabelSet set;
  AddLabel(set, 0, "inside", 1, 1, 2, 2, 0.0f, 9.0f);
  MLabelPlacement placement;
  bool changed = false;
  EXPECT_FALSE(placement.PlaceLabels(set, 1.0f, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(placement.GetLabelImage(), nullptr);
  EXPECT_FALSE(placement.CreateImage(0, 10));
  EXPECT_EQ(placement.GetLabelImage(), nullptr);
}
