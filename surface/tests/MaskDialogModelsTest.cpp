// The state of the mask dialogs (the masks listed, Calculate 3D and its quality records, the 3D
// generation parameters) and the texts of STL Properties, without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/MMaskTable.h"
#include "surface/calculation/C3DQualitySettings.h"
#include "surface/calculation/Calculate3DModel.h"
#include "surface/calculation/GenerationParametersModel.h"
#include "surface/calculation/MaskChoiceModel.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/StlPropertiesTexts.h"
#include "surface/tests/MaskTableFixture.h"
#include "surface/tests/TestFiles.h"

namespace {

using mask_fixture::FourMasks;

TEST(MaskChoiceModel, ListsTheThresholdedMasksInUseWithTheirCheckMarks) {
  MaskChoiceModel model;
  const MMaskTable table = FourMasks();
  model.Load(table);
  ASSERT_EQ(model.Rows().size(), 3u);
  // The rows carry the mask's index in the table, which need not match the number in its name:
  // index 6 is listed as "Mask 7".
  const uint16_t masks[] = {1, 3, 6};
  const char* names[] = {"Bone", "Skin", "Mask 7"};
  const bool checked[] = {true, false, true};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(model.Rows()[k].mask, masks[k]);
    EXPECT_STREQ(model.Rows()[k].name.c_str(), names[k]);
    EXPECT_EQ(model.Rows()[k].checked, checked[k]);
  }
  // Mask 4 has its check mark set and is still absent from the rows above, so a check mark alone
  // does not get a mask listed. Loading must leave that mark as it was.
  EXPECT_EQ(table.GetMask(4)->GetCheckFlag(), 1) << "check marks are only read";
  // A second Load replaces the rows of the first instead of adding to them.
  model.Load(MMaskTable());
  EXPECT_TRUE(model.Rows().empty()) << "no mask in use";
}

TEST(MaskChoiceModel, CheckedMasksGoInAscendingOrderAndNoneIsRefused) {
  struct Case {
    std::vector<uint16_t> checked;
    bool accepted;
    std::vector<uint16_t> masks;
  };
  // The input is the order of ticking, the result is sorted and free of duplicates: {3, 1} becomes
  // {1, 3} and {1, 1} becomes {1}. An empty choice is refused with a message, and the error stays
  // empty when the choice is accepted.
  const Case cases[] = {
      {{3, 1}, true, {1, 3}},
      {{6}, true, {6}},
      {{1, 1}, true, {1}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> masks;
    MString error;
    EXPECT_EQ(MaskChoiceModel::CheckedMasks(c.checked, &masks, &error), c.accepted);
    EXPECT_EQ(masks, c.masks);
    EXPECT_STREQ(error.c_str(), c.accepted ? "" : "Please select some masks first.");
  }
}

// Gives each test its own settings file in a scratch directory. The file does not exist until a
// test or a model writes it.
class QualityModelsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.IsReady()); }
  // A settings file whose three levels have reduction on and xy resolution 7.
  void WriteAllReduced() {
    std::string text;
    for (uint32_t level = 0; level < 3; ++level)
      text += std::string("[") + C3DQualitySettings::SectionName(level) +
              "]\nUseReduction=TRUE\nxyResolution=7\n";
    ASSERT_TRUE(test_files::WriteAll(path_, text));
  }
  // Loads a new record from the file, so it shows what has been written and not what a model still
  // holds in memory.
  C3DQualitySettings Read(uint32_t level) const {
    C3DQualitySettings record(level);
    record.Load(path_.c_str());
    return record;
  }
  test_files::ScratchDirectory scratch_;
  // Must stay declared after scratch_: members are initialised in order of declaration, and this
  // initialiser calls scratch_.
  std::string path_ = scratch_.File("quorvand.ini");
};

TEST_F(QualityModelsTest, OpeningCalculate3DClearsEveryReductionInTheFile) {
  WriteAllReduced();
  Calculate3DModel model(path_.c_str());
  MString error;
  ASSERT_TRUE(model.Open(&error)) << error.c_str();
  EXPECT_EQ(model.Level(), C3DQualitySettings::kLow);
  EXPECT_FALSE(model.Filtered());
  const std::string text = test_files::ReadAll(path_);
  for (uint32_t level = 0; level < 3; ++level) {
    const C3DQualitySettings record = Read(level);
    EXPECT_FALSE(record.GetReduction());
    EXPECT_EQ(record.GetXyResolution(), 7) << "the other values stay";
  }
  // Counts the key in the raw text as well, because a record read back as false does not prove
  // that the key was written. All three sections must hold it.
  size_t falses = 0;
  for (size_t at = text.find("UseReduction=FALSE"); at != std::string::npos;
       at = text.find("UseReduction=FALSE", at + 1))
    ++falses;
  EXPECT_EQ(falses, 3u);
}

TEST_F(QualityModelsTest, ASettingsFileWithoutSectionsGivesTheDefaultTable) {
  // The file exists but has none of the quality sections, so the values checked below can come
  // only from the built-in defaults.
  ASSERT_TRUE(test_files::WriteAll(path_, "[Convert]\nDefTemplate=ct.tpl\n"));
  Calculate3DModel model(path_.c_str());
  ASSERT_TRUE(model.Open(nullptr));
  const int32_t xy[] = {3, 2, 1};
  const float tolerance[] = {1.5f, 0.6666667f, 0.5f};
  for (uint32_t level = 0; level < 3; ++level) {
    const C3DQualitySettings& record = model.Levels().Record(level);
    EXPECT_EQ(record.GetXyResolution(), xy[level]);
    EXPECT_EQ(record.GetTolerance(), tolerance[level]);
    EXPECT_EQ(record.GetBufferSize(), 16);
    EXPECT_EQ(Read(level).GetXyResolution(), xy[level]) << "written back";
  }
}

TEST_F(QualityModelsTest, FilteredFollowsTheSelectedLevelAndOptionsSelectTheirLevel) {
  Calculate3DModel model(path_.c_str());
  ASSERT_TRUE(model.Open(nullptr));
  model.SelectLevel(C3DQualitySettings::kMedium);
  // The flag belongs to the selected level, here Medium. High keeps its own, so switching to it
  // shows false again.
  model.SetFiltered(true);
  EXPECT_TRUE(model.Filtered());
  model.SelectLevel(C3DQualitySettings::kHigh);
  EXPECT_FALSE(model.Filtered());
  model.SelectLevel(7);
  EXPECT_EQ(model.Level(), C3DQualitySettings::kHigh) << "no such level";
  // Writes the levels held in memory to the file, where the Options dialog will read them;
  // Medium's reduction is found there right after.
  ASSERT_TRUE(model.BeforeOptions(nullptr));
  EXPECT_TRUE(Read(C3DQualitySettings::kMedium).GetReduction());
  // The Options dialog turned High's reduction on and closed with High.
  C3DQualitySettings high = Read(C3DQualitySettings::kHigh);
  high.SetReduction(true);
  ASSERT_TRUE(high.SaveLevel(path_.c_str()));
  // Low is selected first so that the move to High can come only from AfterOptions. It must also
  // read the file again, since High's reduction was changed there without the model knowing.
  model.SelectLevel(C3DQualitySettings::kLow);
  model.AfterOptions(C3DQualitySettings::kHigh);
  EXPECT_EQ(model.Level(), C3DQualitySettings::kHigh);
  EXPECT_TRUE(model.Filtered());
  model.SetFiltered(false);
  std::vector<uint16_t> masks;
  MString error;
  // Accept sorts the masks and saves the levels too: the reduction just cleared for High is read
  // back as false from the file.
  ASSERT_TRUE(model.Accept({3, 1}, &masks, &error));
  EXPECT_EQ(masks, (std::vector<uint16_t>{1, 3}));
  EXPECT_FALSE(Read(C3DQualitySettings::kHigh).GetReduction());
  EXPECT_FALSE(model.Accept({}, &masks, &error));
  EXPECT_STREQ(error.c_str(), "Please select some masks first.");
}

TEST_F(QualityModelsTest, AWriteThatFailsIsReportedWithThePath) {
  // The directory "missing" is not created, so the file cannot be opened for writing.
  const std::string blocked = scratch_.File("missing/quorvand.ini");
  Calculate3DModel model(blocked.c_str());
  MString error;
  EXPECT_FALSE(model.Open(&error));
  EXPECT_NE(std::string(error.c_str()).find(blocked), std::string::npos) << error.c_str();
  std::vector<uint16_t> masks;
  // The choice itself is valid, so this fails on the write, and the caller gets no masks to
  // calculate with.
  EXPECT_FALSE(model.Accept({1}, &masks, &error));
  EXPECT_TRUE(masks.empty());
  GenerationParametersModel parameters(blocked.c_str());
  parameters.Open(0);
  EXPECT_FALSE(parameters.Accept(parameters.Shown(), &error));
}

TEST_F(QualityModelsTest, GenerationParametersStoreTheShownValuesIntoTheLevelLeft) {
  GenerationParametersModel model(path_.c_str());
  model.Open(9);
  EXPECT_EQ(model.Level(), C3DQualitySettings::kLow) << "an unset level shows Low";
  // Shown hands out a copy. Edits to it reach the model only when it is passed back through
  // ChangeLevel or Accept.
  QualityFields low = model.Shown();
  EXPECT_EQ(low.xyResolution, 3);
  low.xyResolution = 5;
  low.reduction = 1;
  // The fields go to the level being left, Low, before High becomes the current one. Storing them
  // after the switch would put Low's 5 into High.
  model.ChangeLevel(C3DQualitySettings::kHigh, low);
  EXPECT_EQ(model.Level(), C3DQualitySettings::kHigh);
  QualityFields high = model.Shown();
  EXPECT_EQ(high.xyResolution, 1);
  EXPECT_EQ(high.reduction, 0);
  high.angle = 90;
  high.tolerance = 0.25f;
  EXPECT_FALSE(Read(0).GetReduction()) << "nothing written before OK";
  // Stores the shown fields into High and then writes the levels, including the edit kept for Low
  // since the switch. Medium was never shown and keeps its default of 2.
  ASSERT_TRUE(model.Accept(high, nullptr));
  EXPECT_EQ(Read(0).GetXyResolution(), 5);
  EXPECT_TRUE(Read(0).GetReduction());
  EXPECT_EQ(Read(2).GetAngle(), 90);
  EXPECT_EQ(Read(2).GetTolerance(), 0.25f);
  EXPECT_EQ(Read(1).GetXyResolution(), 2);
}

TEST(StlPropertiesTexts, BoxInMillimetresWithTwoDecimalsAndTheFormatRestored) {
  // A format different from the two decimals of the texts, so that the check on 1.5f below can
  // tell whether Of put it back.
  ASSERT_TRUE(MString::SetDefaultFormat(MString::kFloatFormat, "%.3f"));
  MTriangleMesh mesh;
  // Sizes are in 1/10000 mm and the box is centred on the origin. In x it runs from −86728 to
  // 86728, and after the shift by −36728 from −123456 to 50000, which reads as −12.35 and 5.00.
  ASSERT_TRUE(mesh.MakeBox(173456, 20000, 40000));
  ASSERT_TRUE(mesh.Translate(-36728, 0, 0));
  const StlPropertiesTexts texts = StlPropertiesTexts::Of(mesh);
  const char* expected[6] = {"-12.35", "-1.00", "-2.00", "5.00", "1.00", "2.00"};
  for (int k = 0; k < 6; ++k) EXPECT_STREQ(texts.box[k].c_str(), expected[k]) << k;
  EXPECT_STREQ(texts.triangles.c_str(), "12");
  EXPECT_STREQ(MString(1.5f).c_str(), "1.500") << "the format in force before";
  // The default format is shared by all MString objects, so it is set to "%f" again for the tests
  // that follow.
  ASSERT_TRUE(MString::SetDefaultFormat(MString::kFloatFormat, "%f"));

  // A mesh without triangles has no extent to measure; its six box texts must still read 0.00.
  const MTriangleMesh empty;
  const StlPropertiesTexts none = StlPropertiesTexts::Of(empty);
  EXPECT_STREQ(none.triangles.c_str(), "0");
  for (int k = 0; k < 6; ++k) EXPECT_STREQ(none.box[k].c_str(), "0.00") << k;
}

}  // namespace
