// The rules of the conversion wizard's parameter pages and of the "General parameters" dialog:
// slice positions near and past their bounds, hatch spacings checked on their unit value, the
// fields by output kind, and what Finish writes into the sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/MessageBoxService.h"
#include "rapid/MLyrParamPages.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

class LyrParamPagesTest : public testing::Test {
 protected:
  // Gives an empty text when no box was raised. Boxes pile up during a test, so in the tables
  // below neighbouring refused cases expect different messages; with equal ones, a box left by the
  // previous case would hide a missing one.
  std::string LastBox() const { return sink_.Boxes().empty() ? "" : sink_.Boxes().back().text; }
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
};

TEST_F(LyrParamPagesTest, SlicePositionsSnapToTheirBoundsAndAreChecked) {
  struct Case {
    float first, last;
    bool accepted;
    float firstAfter, lastAfter;
    const char* message;
  };
  // Values just outside a bound are moved onto it: 20.0008 becomes 20, while 20.01 is too far off
  // and is refused. NaN must be refused too, although it compares as neither below nor above a
  // bound. The zeros in refused rows are not checked.
  const Case cases[] = {
      {9.9995f, 20.0f, true, 10.0f, 20.0f, ""},  // 0.0005 mm below: the bound
      {10.5f, 20.0008f, true, 10.5f, 20.0f, ""},
      {9.99f, 20.0f, false, 0, 0, "The first slice position must be equal or higher than 10.0000."},
      {10.0f, 20.01f, false, 0, 0, "The last slice position must be equal or lower than 20.0000."},
      {15.0f, 15.0f, false, 0, 0, "The first and last slice positions must be different."},
      {NAN, 15.0f, false, 0, 0, "The first slice position must be equal or higher than 10.0000."},
  };
  for (const Case& c : cases) {
    // CheckSlicePositions changes its arguments when it snaps, so it works on copies and the table
    // keeps the typed values for the failure message.
    float first = c.first, last = c.last;
    EXPECT_EQ(MLyrParamPages::CheckSlicePositions(first, last, 10.0f, 20.0f), c.accepted)
        << c.first << " " << c.last;
    if (c.accepted) {
      EXPECT_EQ(first, c.firstAfter);
      EXPECT_EQ(last, c.lastAfter);
    } else {
      EXPECT_EQ(LastBox(), c.message);
    }
  }
  // Both pages refuse equal positions and leave their set as it was.
  MLyrFormatParams format;
  format.minSlice = format.firstSlice = 10.0f;
  format.maxSlice = format.lastSlice = 20.0f;
  auto values = MLyrParamPages::OpenFormatPage(format);
  // 12 lies inside the range of 10 to 20, so being equal is the only reason for refusal.
  values.firstSlice = values.lastSlice = 12.0f;
  EXPECT_FALSE(MLyrParamPages::FormatNext(values, format));
  EXPECT_EQ(format.firstSlice, 10.0f);
  MLyrMeshParams mesh;
  mesh.minSlice = 10.0f;
  mesh.maxSlice = 20.0f;
  auto meshValues = MLyrParamPages::LoadMesh(mesh);
  meshValues.firstSlice = meshValues.lastSlice = 12.0f;
  EXPECT_FALSE(MLyrParamPages::FinishMesh(meshValues, mesh));
  EXPECT_EQ(LastBox(), "The first and last slice positions must be different.");
}

TEST_F(LyrParamPagesTest, HatchSpacingsAreCheckedOnTheirUnitValue) {
  struct Case {
    float mm;
    bool accepted;
    int32_t units;
  };
  // One unit is 0.0001 mm, so 0.3 mm gives 3000. 0.00005 mm is above zero but only half a unit,
  // and is refused because it yields no whole positive unit. 3e5 mm would be 3,000,000,000 units,
  // more than an int32_t can hold.
  const Case cases[] = {
      {0.3f, true, 3000}, {0.0001f, true, 1}, {0.00005f, false, 0}, {0.0f, false, 0},
      {-1.0f, false, 0},  {3e5f, false, 0},   {NAN, false, 0},      {INFINITY, false, 0},
  };
  for (const Case& c : cases) {
    // Starts from a value that no row expects, so a call that accepts without storing a result is
    // noticed.
    int32_t units = -7;
    EXPECT_EQ(MLyrParamPages::HatchUnits(c.mm, &units), c.accepted) << c.mm;
    if (c.accepted) {
      EXPECT_EQ(units, c.units) << c.mm;
    }
  }
}

TEST_F(LyrParamPagesTest, TheCalculationPageChecksOnlyItsEnabledFields) {
  MLyrFormatParams set;
  // CLI: no hatch field is enabled, so a zero spacing there is not looked at.
  auto values = MLyrParamPages::LoadCalculation(set, 0);
  EXPECT_FLOAT_EQ(values.hatchX, 0.3f);
  values.hatchX = 0.0f;
  values.sliceResolution = 400;
  ASSERT_TRUE(MLyrParamPages::FinishCalculation(values, 0, set)) << LastBox();
  // The zero typed into the disabled field is neither refused nor written: the set keeps its 3000
  // units, while the enabled resolution is taken over.
  EXPECT_EQ(set.hatchX, 3000);
  EXPECT_EQ(set.sliceResolution, 400);

  struct Case {
    uint32_t kind;
    int field;  // 0 x, 1 y, 2 x colour, 3 y colour hatching space
    float mm;
    const char* message;
  };
  // Kind 1 checks the plain spacings and kind 4 the colour ones as well. A spacing too large for
  // the unit value gets the same "greater than zero" message as one that is too small.
  const Case cases[] = {
      {1, 0, 0.0f, "The x hatching space should be greater than zero."},
      {1, 1, 0.00005f, "The y hatching space should be greater than zero."},
      {4, 2, 3e5f, "The x color hatching space should be greater than zero."},
      {4, 3, -0.1f, "The y color hatching space should be greater than zero."},
  };
  for (const Case& c : cases) {
    MLyrFormatParams refused;
    auto typed = MLyrParamPages::LoadCalculation(refused, c.kind);
    // Lets the table choose the field by index; the order must match the numbering given in Case.
    float* fields[4] = {&typed.hatchX, &typed.hatchY, &typed.hatchXColour, &typed.hatchYColour};
    *fields[c.field] = c.mm;
    // A valid change made beside the bad spacing. The set must still hold 10 afterwards, which
    // shows that a refused page writes nothing at all.
    typed.layerHeight = 2.0f;
    EXPECT_FALSE(MLyrParamPages::FinishCalculation(typed, c.kind, refused)) << c.message;
    EXPECT_EQ(LastBox(), c.message);
    EXPECT_EQ(refused.layerHeight, 10.0f);
  }

  // F&S shows 40 and keeps it, whatever is typed.
  auto fs = MLyrParamPages::LoadCalculation(set, 4);
  // The set still holds the 400 stored earlier, so the 40 comes from the output kind and not from
  // the set.
  EXPECT_EQ(fs.sliceResolution, 40);
  EXPECT_FALSE(MLyrParamPages::CalculationFieldsOf(4).resolution);
  fs.sliceResolution = 999;
  fs.hatchX = 0.25f;
  ASSERT_TRUE(MLyrParamPages::FinishCalculation(fs, 4, set));
  EXPECT_EQ(set.sliceResolution, 40);
  EXPECT_EQ(set.hatchX, 2500);

  // The dialog's ranges.
  fs.layerThickness = 0.004f;
  EXPECT_FALSE(MLyrParamPages::FinishCalculation(fs, 4, set));
  EXPECT_EQ(LastBox(), "Please enter a number between 0.005 and 20.");
  // The thickness has to be valid again, or its own range message would come up instead of the one
  // for the scale.
  fs.layerThickness = 0.5f;
  fs.scale = 101.0f;
  EXPECT_FALSE(MLyrParamPages::FinishCalculation(fs, 4, set));
  EXPECT_EQ(LastBox(), "Please enter a number between 0.01 and 100.");
}

TEST_F(LyrParamPagesTest, TheFormatPageSetsTheExtensionsAndTheLabelMode) {
  MLyrFormatParams set;
  set.extension = ".sli";
  set.outputs.emplace_back("/out/head");
  set.outputs.emplace_back("/out/neck.cli");
  set.colourFlags = {1, 1};
  set.minSlice = set.firstSlice = 0.0f;
  set.maxSlice = set.lastSlice = 5.0f;
  set.labelMode = -1;
  // Opening the page already changes the set: "/out/head" gains the extension and "/out/neck.cli"
  // has its own replaced. The page's colour flags start cleared although the set holds ones.
  auto values = MLyrParamPages::OpenFormatPage(set);
  EXPECT_STREQ(set.outputs[0].GetPath(), "/out/head.sli");
  EXPECT_STREQ(set.outputs[1].GetPath(), "/out/neck.sli");
  EXPECT_EQ(values.colourFlags, (std::vector<uint8_t>{0, 0}));
  values.colourFlags[1] = 1;
  // A descending build is stored as reverseBuild 1.
  values.descending = true;
  ASSERT_TRUE(MLyrParamPages::FormatNext(values, set));
  EXPECT_EQ(set.labelMode, 0);  // the buttons were hidden
  EXPECT_EQ(set.reverseBuild, 1);
  EXPECT_EQ(set.colourFlags, (std::vector<uint8_t>{0, 1}));
}

TEST_F(LyrParamPagesTest, ReductionValuesAreWrittenOnlyWithReduction) {
  MLyrMeshParams set;
  set.minSlice = 1.0f;
  set.maxSlice = 9.0f;
  set.firstSlice = 1.0f;
  set.lastSlice = 9.0f;
  set.reduce = 1;
  auto values = MLyrParamPages::LoadMesh(set);
  values.reduce = false;
  values.reductionTolerance = 0.7f;
  values.xyResolution = 0.25f;
  ASSERT_TRUE(MLyrParamPages::FinishMesh(values, set));
  EXPECT_EQ(set.reduce, 0);
  // The 0.7 typed while reduction was off is dropped and the set keeps 0.1, whereas the xy
  // resolution is written either way.
  EXPECT_FLOAT_EQ(set.reductionTolerance, 0.1f);
  EXPECT_FLOAT_EQ(set.xyResolution, 0.25f);
  // The same page values with only the switch turned on now store the 0.7, so the switch alone
  // decides.
  values.reduce = true;
  ASSERT_TRUE(MLyrParamPages::FinishMesh(values, set));
  EXPECT_FLOAT_EQ(set.reductionTolerance, 0.7f);
}

TEST_F(LyrParamPagesTest, TheGeneralDialogChecksRangesAndEnabledSpacings) {
  MLyrParamPages::GeneralValues values;
  values.layerThickness = 0.1f;
  values.scale = 1.0f;
  values.hatchX = values.hatchY = 0.2f;
  // The colour spacings are left at their defaults, which would be refused if enabled, as the last
  // two cases show.
  EXPECT_TRUE(MLyrParamPages::CheckGeneral(values));  // colour fields disabled
  struct Case {
    void (*change)(MLyrParamPages::GeneralValues&);
    const char* message;
  };
  const Case cases[] = {
      {[](auto& v) { v.layerThickness = 25.0f; }, "Please enter a number between 0.005 and 20."},
      {[](auto& v) { v.scale = 0.0f; }, "Please enter a number between 0.01 and 100."},
      {[](auto& v) { v.hatchX = -1.0f; }, "Enter a suitable hatching space for the x direction"},
      {[](auto& v) { v.hatchY = 0.0f; }, "Enter a suitable hatching space for the y direction"},
      {[](auto& v) { v.colourXEnabled = true; },
       "Enter a suitable color hatching space for the x direction"},
      {[](auto& v) { v.colourYEnabled = true; },
       "Enter a suitable color hatching space for the y direction"},
  };
  for (const Case& c : cases) {
    // Each case spoils one thing in a fresh copy of the valid values, so the message can only come
    // from that change.
    MLyrParamPages::GeneralValues changed = values;
    c.change(changed);
    EXPECT_FALSE(MLyrParamPages::CheckGeneral(changed)) << c.message;
    EXPECT_EQ(LastBox(), c.message);
  }
  // With hatching switched off, even a negative x spacing is accepted, because it is not checked.
  values.hatchingEnabled = false;
  values.hatchX = -1.0f;
  EXPECT_TRUE(MLyrParamPages::CheckGeneral(values));
}

}  // namespace
