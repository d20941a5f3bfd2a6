// The object slider bar's rules: code-17 hints set range, page and thumb (largest value at the
// top), the bar's own hints are dropped, hint 8 forgets the document, and a move sends code 17.
#include "app/ObjectSliderState.h"

#include <gtest/gtest.h>

#include "objects/MUpdateInfo.h"

namespace {

class Document : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase&) override {}
};

MUpdateInfo* SliceHint(MUpdateInfo& hint, int32_t flags, int32_t low, int32_t end, int32_t value) {
  hint.SetCode(MUpdateInfo::kSlicePosition);
  hint.SetSubCode(flags);
  hint.SetInt(0, low);
  hint.SetInt(1, end);
  hint.SetInt(2, value);
  return &hint;
}

TEST(ObjectSliderState, RangeHintsPlaceTheLargestValueAtTheTop) {
  struct Case {
    int32_t flags, low, end, value;
    bool enable;
    int32_t high, page, position;
  } cases[] = {
      {1 | 2, 0, 40, 0, true, 39, 3, 39},  // value 0: thumb at the bottom
      {1 | 4, 0, 40, 39, true, 39, 3, 0},  // the largest value: at the top
      {1, 0, 40, 39, true, 39, 3, 39},     // no value flag: value 0
      {1 | 2, 10, 300, 100, true, 299, 28, 199},
      {1 | 2, 0, 40, 50, true, 39, 3, 0},           // above the end: clamped to the top
      {1 | 2, 0, 70000, 4, true, 4463, 446, 4459},  // read as unsigned 16-bit: end 4464
      {2, 0, 40, 3, false, 0, 0, 0},                // no range flag: 0 .. −1, disabled
      {1 | 2, 50, 20, 0, false, 0, 0, 0},           // end below low
      {1 | 2, 5, 5, 0, false, 0, 0, 0},
  };
  Document document;
  for (const Case& c : cases) {
    int bar = 0;
    ObjectSliderState state(&bar);
    MUpdateInfo hint(nullptr, &document);
    const ObjectSliderState::Slider s =
        state.OnHint(*SliceHint(hint, c.flags, c.low, c.end, c.value));
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.low << ".." << c.end << " " << c.value);
    EXPECT_EQ(s.enable, c.enable);
    EXPECT_EQ(s.disable, !c.enable);
    if (!c.enable) continue;
    EXPECT_EQ(s.low, c.low);
    EXPECT_EQ(s.high, c.high);
    EXPECT_EQ(s.page, c.page);
    EXPECT_EQ(s.position, c.position);
    EXPECT_EQ(state.GetDocument(), &document);
  }
}

TEST(ObjectSliderState, OwnHintsAreDroppedAndClosingForgetsTheDocument) {
  int bar = 0;
  ObjectSliderState state(&bar);
  Document document;
  MUpdateInfo move(nullptr, nullptr);
  EXPECT_FALSE(state.MakeMoveHint(0, 39, 0, false, move)) << "no document yet";
  EXPECT_EQ(move.GetCode(), 0);

  MUpdateInfo range(nullptr, &document);
  ASSERT_TRUE(state.OnHint(*SliceHint(range, 1, 0, 40, 0)).enable);
  // Dragging to the top sends value 39 and high 39; sub-code 3 while dragging, 5 at the end.
  ASSERT_TRUE(state.MakeMoveHint(0, 39, 0, false, move));
  EXPECT_TRUE(move.IsSentBy(&bar));
  EXPECT_EQ(move.GetDocument(), &document);
  EXPECT_EQ(move.GetCode(), MUpdateInfo::kSlicePosition);
  EXPECT_EQ(move.GetSubCode(), 3);
  EXPECT_EQ(move.GetInt(0), 0);
  EXPECT_EQ(move.GetInt(1), 39);
  EXPECT_EQ(move.GetInt(2), 39);
  ASSERT_TRUE(state.MakeMoveHint(0, 39, 0, true, move));
  EXPECT_EQ(move.GetSubCode(), 5);
  // The bar's own hint, delivered back to it, changes nothing.
  const ObjectSliderState::Slider own = state.OnHint(move);
  EXPECT_FALSE(own.enable || own.disable);

  MUpdateInfo closing(nullptr, &document);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  EXPECT_TRUE(state.OnHint(closing).disable);
  EXPECT_EQ(state.GetDocument(), nullptr);
  EXPECT_FALSE(state.MakeMoveHint(0, 39, 0, true, move)) << "nothing acts on a closed project";
}

}  // namespace
