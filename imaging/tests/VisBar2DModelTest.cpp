// The rules of the 2D visualisation bar: the mask list from the mask hints, the "V" buttons and
// the active mask, the display modes, the grey window, the tools, and the closing document.
#include "imaging/VisBar2DModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseThreshold.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"

namespace {

class Document : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase&) override {}
};

const int kBar = 0;

// Masks 0, 3 and 5 in use, 3 the current one.
void UseMasks(MSegmentation& segmentation) {
  for (uint16_t m : {0, 3, 5}) segmentation.UseMask(m);
  segmentation.GetMask(5)->SetName("Skull");
  segmentation.SetCurrent(3);
}

void SendMasks(VisBar2DModel& model, MHintDocument* document, MSegmentation* segmentation,
               int32_t sub, uint32_t shown) {
  MUpdateInfo hint(nullptr, document);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(sub);
  hint.SetPointer(0, segmentation);
  hint.SetInt(1, 0);
  hint.SetInt(2, int32_t(shown));
  model.OnHint(hint);
}

std::vector<uint16_t> MasksOf(const VisBar2DModel& model) {
  std::vector<uint16_t> masks;
  for (const VisBar2DModel::Row& row : model.Rows()) masks.push_back(row.mask);
  return masks;
}

std::vector<int32_t> PicturesOf(const VisBar2DModel& model) {
  std::vector<int32_t> pictures;
  for (const VisBar2DModel::Row& row : model.Rows()) pictures.push_back(row.picture);
  return pictures;
}

TEST(VisBar2DModelTest, TheListShowsTheMasksInUseWithTheirShownBitsAndTheActiveMaskSelected) {
  MSegmentation segmentation;
  UseMasks(segmentation);
  Document document;
  VisBar2DModel model(&kBar);
  EXPECT_EQ(model.SelectedRow(), -1);

  // Sub-code 8 carries the shown set; another sub-code keeps the one the bar has.
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskDisplaySet, 0x21);
  EXPECT_EQ(model.GetDocument(), &document);
  EXPECT_EQ(MasksOf(model), (std::vector<uint16_t>{0, 3, 5}));
  EXPECT_EQ(PicturesOf(model), (std::vector<int32_t>{6, 5, 6}));
  EXPECT_EQ(model.SelectedRow(), 1);
  EXPECT_EQ(model.Rows()[2].name, MString("Skull"));
  EXPECT_EQ(model.Rows()[0].colour, MMaskTable::DefaultColor(0).GetColorRef());
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskContents, 0xFFFF);
  EXPECT_EQ(model.GetShownSet(), 0x21u);

  // A current mask that is not in use selects the first item.
  segmentation.SetCurrent(7);
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskActive, 0);
  EXPECT_EQ(model.SelectedRow(), 0);

  // Sixteen masks fill all sixteen records.
  for (uint16_t m = 0; m < 16; ++m) segmentation.UseMask(m);
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskCreate, 0);
  EXPECT_EQ(model.Rows().size(), 16u);
  EXPECT_EQ(model.Rows()[15].mask, 15);
}

TEST(VisBar2DModelTest, VButtonsToggleOtherMasksAndTheActiveSelectionShowsTheMask) {
  MSegmentation segmentation;
  UseMasks(segmentation);
  Document document;
  VisBar2DModel model(&kBar);
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskDisplaySet, 0x08);

  MUpdateInfo hint;
  EXPECT_FALSE(model.PressShow(1, hint)) << "the active mask 3 stays shown";
  EXPECT_EQ(hint.GetCode(), 0);
  EXPECT_EQ(model.GetShownSet(), 0x08u);
  EXPECT_FALSE(model.PressShow(3, hint)) << "no fourth record";

  ASSERT_TRUE(model.PressShow(2, hint));
  EXPECT_TRUE(hint.IsSentBy(&kBar));
  EXPECT_EQ(hint.GetDocument(), &document);
  EXPECT_EQ(hint.GetCode(), MUpdateInfo::kMask);
  EXPECT_EQ(hint.GetSubCode(), MUpdateInfo::kMaskDisplaySet);
  EXPECT_EQ(hint.GetPointer(0), &segmentation);
  EXPECT_EQ(hint.GetInt(1), 5);
  EXPECT_EQ(hint.GetInt(2), 0x28);
  EXPECT_EQ(PicturesOf(model), (std::vector<int32_t>{5, 6, 6}));
  ASSERT_TRUE(model.PressShow(2, hint));
  EXPECT_EQ(hint.GetInt(2), 0x08) << "a second press hides it again";

  // Mask 0 is hidden; choosing it as active shows it.
  ASSERT_TRUE(model.SelectActive(0, hint));
  EXPECT_EQ(segmentation.GetCurrent(), 0);
  EXPECT_EQ(hint.GetSubCode(), MUpdateInfo::kMaskActive);
  EXPECT_EQ(hint.GetInt(1), 0);
  EXPECT_EQ(hint.GetInt(2), 0x09);
  EXPECT_EQ(model.SelectedRow(), 0);
  EXPECT_EQ(PicturesOf(model), (std::vector<int32_t>{6, 6, 5}));
  EXPECT_FALSE(model.SelectActive(7, hint)) << "mask 7 is not listed";
  EXPECT_EQ(segmentation.GetCurrent(), 0);
}

TEST(VisBar2DModelTest, ModesWindowAndRangeFollowTheHintsAndGoOutAsHints) {
  Document document;
  VisBar2DModel model(&kBar);
  MUpdateInfo in(nullptr, &document);
  struct ModesCase {
    int32_t sub, shades, masks;
    int32_t shownShades, shownMasks;
  };
  const ModesCase cases[] = {
      {1, 2, 1, 2, 0},   // only the shades
      {2, 0, 1, 2, 1},   // only the masks
      {3, 7, -1, 2, 1},  // values outside 0 .. 2 keep both
      {3, 0, 2, 0, 2},
  };
  for (const ModesCase& c : cases) {
    in.SetCode(MUpdateInfo::kDisplayChoices2D);
    in.SetSubCode(c.sub);
    in.SetInt(0, c.shades);
    in.SetInt(1, c.masks);
    EXPECT_TRUE(model.OnHint(in).data);
    EXPECT_EQ(model.GetShadesMode(), c.shownShades);
    EXPECT_EQ(model.GetMasksMode(), c.shownMasks);
  }
  MUpdateInfo out;
  model.ChooseShades(1, out);
  EXPECT_EQ(out.GetCode(), MUpdateInfo::kDisplayChoices2D);
  EXPECT_EQ(out.GetSubCode(), 1);
  EXPECT_EQ(out.GetInt(0), 1);
  EXPECT_FALSE(out.IsSet(1));
  model.ChooseMasks(-1, out);
  EXPECT_EQ(out.GetSubCode(), 2);
  EXPECT_EQ(out.GetInt(1), 2) << "no selection keeps the mode";
  EXPECT_FALSE(out.IsSet(0));

  in.Clear();
  in.SetCode(MUpdateInfo::kGreyWindow);
  in.SetInt(0, 0);
  in.SetInt(1, 2047);
  EXPECT_TRUE(model.OnHint(in).range);
  EXPECT_EQ(model.RangeMaximum(), 2047);
  in.SetCode(MUpdateInfo::kContrast);
  in.SetInt(0, 1);
  in.SetInt(1, 100);
  in.SetInt(2, 70000);
  EXPECT_TRUE(model.OnHint(in).window);
  EXPECT_EQ(model.Low(), 100);
  EXPECT_EQ(model.High(), 32767) << "saturated, not wrapped";

  ASSERT_TRUE(model.MoveWindow(200, 900, out));
  EXPECT_EQ(out.GetCode(), MUpdateInfo::kContrast);
  EXPECT_EQ(out.GetDocument(), &document);
  EXPECT_EQ(out.GetInt(0), 1);
  EXPECT_EQ(out.GetInt(1), 200);
  EXPECT_EQ(out.GetInt(2), 900);
  VisBar2DModel fresh(&kBar);
  EXPECT_FALSE(fresh.MoveWindow(200, 900, out)) << "no contrast hint before a document is known";
  EXPECT_EQ(fresh.Low(), 200);
}

TEST(VisBar2DModelTest, TheThresholdingToolDisablesTheCombosAndOtherToolsResendTheModes) {
  Document document;
  VisBar2DModel model(&kBar);
  MUpdateMouseThreshold threshold(nullptr, &document);
  VisBar2DModel::Change change = model.OnHint(threshold);
  EXPECT_TRUE(change.disableCombos);
  EXPECT_FALSE(change.sendModes);
  EXPECT_EQ(model.GetDocument(), &document);

  MUpdateMouse temporary(nullptr, nullptr);
  temporary.temporaryFlag = 1;
  change = model.OnHint(temporary);
  EXPECT_FALSE(change.enableCombos || change.disableCombos);
  EXPECT_EQ(model.GetDocument(), &document) << "a temporary tool is ignored";

  MUpdateMouse selection(nullptr, &document);
  change = model.OnHint(selection);
  EXPECT_TRUE(change.enableCombos);
  EXPECT_TRUE(change.sendModes);
  MUpdateInfo modes;
  model.MakeModesHint(modes);
  EXPECT_EQ(modes.GetSubCode(), 3);
  EXPECT_EQ(modes.GetInt(0), 0);
  EXPECT_EQ(modes.GetInt(1), 0);

  MUpdateMouse own(&kBar, &document);
  EXPECT_FALSE(model.OnHint(own).enableCombos) << "the bar's own hints are dropped";
}

TEST(VisBar2DModelTest, TheClosingDocumentEmptiesTheListAndDropsTheSegmentation) {
  MSegmentation segmentation;
  UseMasks(segmentation);
  Document document, other;
  VisBar2DModel model(&kBar);
  SendMasks(model, &document, &segmentation, MUpdateInfo::kMaskDisplaySet, 0x01);

  MUpdateInfo closing(nullptr, &other);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  EXPECT_FALSE(model.OnHint(closing).clear) << "another document's closing";
  EXPECT_EQ(model.Rows().size(), 3u);
  closing.SetSource(nullptr, &document);
  EXPECT_TRUE(model.OnHint(closing).clear);
  EXPECT_EQ(model.GetDocument(), nullptr);
  EXPECT_EQ(model.GetSegmentation(), nullptr);
  EXPECT_TRUE(model.Rows().empty());
  MUpdateInfo hint;
  EXPECT_FALSE(model.PressShow(0, hint));
  EXPECT_FALSE(model.SelectActive(0, hint));
  EXPECT_FALSE(model.MoveWindow(1, 2, hint)) << "nothing reaches the closed document";
}

}  // namespace
