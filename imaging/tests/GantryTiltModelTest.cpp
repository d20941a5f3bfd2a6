// The gantry tilt dialog's rules without its window: the tilt from the hints, Reverse applied at
// once, OK and Cancel, and Cancel in a second project returning to that project's own tilt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imaging/GantryTiltModel.h"
#include "objects/tests/RecordingHints.h"

namespace {

class GantryTiltModelTest : public ::testing::Test {
 protected:
  bool Tilt(hint_testing::RecordingDocument& document, float tilt, int32_t subCode = 0) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kGantryTilt, subCode);
    hint.SetFloat(0, tilt);
    return model_.OnHint(hint);
  }
  void Closing(hint_testing::RecordingDocument& document) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kDocumentClosing, 0);
    model_.OnHint(hint);
  }

  int dialog_ = 0;
  GantryTiltModel model_{&dialog_};
  hint_testing::RecordingDocument document_;
};

TEST_F(GantryTiltModelTest, ReverseTwiceReturnsAndCancelGoesBackToTheFirstTilt) {
  EXPECT_TRUE(Tilt(document_, 12.5f));
  EXPECT_EQ(std::string(model_.GetText().c_str()), "12.5000");
  model_.Reverse();
  EXPECT_EQ(std::string(model_.GetText().c_str()), "-12.5000");
  model_.Reverse();
  EXPECT_FLOAT_EQ(model_.GetTilt(), 12.5f);
  const auto reversals = document_.OfCode(MUpdateInfo::kGantryTilt);
  ASSERT_EQ(reversals.size(), 2u);
  EXPECT_EQ(reversals[0].subCode, 1);
  EXPECT_FLOAT_EQ(reversals[0].floats[0], -12.5f);
  EXPECT_EQ(reversals[1].subCode, 1);
  model_.Reverse();
  model_.Cancel();
  EXPECT_EQ(document_.hints.back().subCode, 2);
  EXPECT_FLOAT_EQ(document_.hints.back().floats[0], 12.5f);
  EXPECT_FLOAT_EQ(model_.GetTilt(), 12.5f);
  // OK makes the tilt the one to return to.
  model_.Reverse();
  model_.Ok();
  EXPECT_FLOAT_EQ(model_.GetOriginalTilt(), -12.5f);
  EXPECT_FLOAT_EQ(document_.hints.back().floats[0], -12.5f);
  // A later tilt hint keeps the one to return to.
  Tilt(document_, 3.0f);
  EXPECT_FLOAT_EQ(model_.GetOriginalTilt(), -12.5f);
}

TEST_F(GantryTiltModelTest, TwoProjectsInARowCancelGivesTheSecondItsOwnTilt) {
  Tilt(document_, 12.5f);
  Closing(document_);
  EXPECT_EQ(model_.GetDocument(), nullptr);
  hint_testing::RecordingDocument next;
  Tilt(next, -7.25f);
  model_.Reverse();
  model_.Cancel();
  EXPECT_FLOAT_EQ(next.hints.back().floats[0], -7.25f);
  EXPECT_TRUE(document_.hints.empty()) << "nothing reaches the closed project";
}

TEST_F(GantryTiltModelTest, NothingIsSentWithoutATiltAndBadTiltsAreIgnored) {
  model_.Cancel();
  model_.Ok();
  model_.Reverse();
  EXPECT_TRUE(document_.hints.empty()) << "no tilt yet: never FLT_MAX as a tilt";
  EXPECT_FALSE(Tilt(document_, std::nanf("")));
  EXPECT_FALSE(Tilt(document_, INFINITY));
  EXPECT_EQ(model_.GetOriginalTilt(), GantryTiltModel::kNoTilt);
  MUpdateInfo own(&dialog_, &document_);
  own.SetCode(MUpdateInfo::kGantryTilt);
  own.SetFloat(0, 5.0f);
  EXPECT_FALSE(model_.OnHint(own));
}

}  // namespace
