// The planning dialogs' values: the polyline and reslice names the lists show, the checks OK
// makes, and the polyline settings as the dialog's texts and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "foundation/MObjectRef.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/PlanningChoices.h"

namespace {

using vx::implant::PlanningField;

// Checks the values behind the planning dialogs without opening a window. The choices share one
// pattern: they are filled in, Check or To decides whether OK may go ahead, and a refusal names
// the field at fault and can give an error text. The settings and location types also go the other
// way, taking their values from an object and writing them back, and here the rule is that OK
// without a change leaves the object as it was. Strings turns the lists of names into standard
// strings for comparison.
std::vector<std::string> Strings(const std::vector<MString>& names) {
  std::vector<std::string> texts;
  for (const MString& name : names) texts.emplace_back(name.c_str());
  return texts;
}

TEST(PlanningChoices, TheListsNameTheModelsPolylinesAndReslicesInOrder) {
  MCadModel model;
  EXPECT_TRUE(vx::implant::DentalPolylineNames(model).empty());
  for (const char* name : {"D1", "D2"}) {
    MObjectRef line("IVDentalPolyline");
    IVDentalPolyline::From(line)->SetName(name);
    ASSERT_TRUE(model.AddObject(line));
  }
  // The reslice goes into the same model as the polylines, which shows that each list picks out
  // its own class.
  MObjectRef reslice("IVReslice");
  IVReslice::From(reslice)->SetName("R7");
  ASSERT_TRUE(model.AddObject(reslice));
  EXPECT_EQ(Strings(vx::implant::DentalPolylineNames(model)),
            (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(Strings(vx::implant::ResliceNames(model)), std::vector<std::string>{"R7"});
}

TEST(PlanningChoices, OkRefusesADistanceOrCountOutsideTheRange) {
  struct Case {
    const char* caption;
    float distance;
    int32_t count;
    PlanningField field;  // kNone: accepted
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A count runs from 0 to 32, where 0 means no fixed number, and a distance must be finite and
  // above 0. NaN needs its own case because each ordered comparison with it is false, so a test
  // for "not above 0" written as d <= 0 would let it pass.
  const std::vector<Case> cases = {
      {"the presets", 7.0f, 4, PlanningField::kNone},
      {"as many as fit", 7.0f, 0, PlanningField::kNone},
      {"the most", 0.5f, 32, PlanningField::kNone},
      {"one too many", 7.0f, 33, PlanningField::kCount},
      {"a negative count", 7.0f, -1, PlanningField::kCount},
      {"a distance of 0", 0.0f, 4, PlanningField::kDistance},
      {"a negative distance", -3.0f, 4, PlanningField::kDistance},
      {"no number", nan, 4, PlanningField::kDistance},
      {"beyond a float", inf, 4, PlanningField::kDistance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    vx::implant::ImplantsBetweenChoice choice;
    choice.minDistance = c.distance;
    choice.implantCount = c.count;
    MString error;
    // Starts at kNone and must still be kNone after an accepted choice, as the comparison below
    // expects.
    PlanningField field = PlanningField::kNone;
    EXPECT_EQ(choice.Check(&error, &field), c.field == PlanningField::kNone);
    EXPECT_EQ(field, c.field);
    // The error text is filled exactly when the choice is refused.
    EXPECT_EQ((error.GetLength() == 0), c.field == PlanningField::kNone);
  }
  // Along the curve a distance of any sign is a place; only one that is no number is refused.
  for (float distance : {-3.0f, 0.0f, 7.0f, nan, inf}) {
    vx::implant::ImplantAtDistanceChoice at;
    at.distance = distance;
    vx::implant::TranslateImplantChoice translate;
    translate.distance = distance;
    PlanningField field = PlanningField::kNone;
    // Both output pointers may be null, for a caller that wants only the answer.
    EXPECT_EQ(at.Check(nullptr, &field), std::isfinite(distance)) << distance;
    EXPECT_EQ(translate.Check(nullptr, nullptr), std::isfinite(distance)) << distance;
  }
}

TEST(PlanningChoices, ThePolylineSettingsGoToTextsAndBack) {
  IVDentalPolyline::Settings settings;
  // Only this value departs from the presets; the other texts expected below, 35, 4 and 1, are the
  // defaults of Settings.
  settings.reformatStep = 1.5f;
  vx::implant::DentalPolylineTexts texts;
  texts.From(settings);
  EXPECT_EQ(texts.reformatStep, "1.5");
  EXPECT_EQ(texts.width, "35");
  EXPECT_EQ(texts.sideCount, "4");
  EXPECT_EQ(texts.sideSpacing, "1");
  IVDentalPolyline::Settings back;
  ASSERT_TRUE(texts.To(back, nullptr, nullptr));
  EXPECT_EQ(back.reformatStep, 1.5f);
  EXPECT_EQ(back.resliceWidth, 35.0f);
  EXPECT_EQ(back.sideCount, 4);
  EXPECT_EQ(back.sideSpacing, 1.0f);
  // A distance "%.1f" would round keeps its digits, so that OK without a change keeps it.
  settings.sideSpacing = 0.25f;
  // A third has no short decimal form. A float needs up to nine significant digits to come back
  // exactly, so the text must carry that many for the strict comparison below to hold.
  settings.resliceWidth = 1.0f / 3.0f;
  texts.From(settings);
  EXPECT_EQ(texts.sideSpacing, "0.25");
  ASSERT_TRUE(texts.To(back, nullptr, nullptr));
  EXPECT_EQ(back.sideSpacing, 0.25f);
  EXPECT_EQ(back.resliceWidth, 1.0f / 3.0f);
}

TEST(PlanningChoices, SettingsTextsThatAreNoValidValueAreRefused) {
  struct Case {
    const char* step;
    const char* width;
    const char* count;
    const char* spacing;
    PlanningField field;  // kNone: accepted
  };
  // The number must fill the whole text, so "4x" and "2.5" are no counts. The value must also
  // survive as a float: 1e-60 would shrink to 0 and 1e60 would overflow, though a double holds
  // both. Counts end at 100, which the first case reaches and 101 passes.
  const std::vector<Case> cases = {
      {"0.25", "40", "100", "2", PlanningField::kNone},
      {"abc", "40", "4", "1", PlanningField::kReformatStep},
      {"0", "40", "4", "1", PlanningField::kReformatStep},
      {"1e-60", "40", "4", "1", PlanningField::kReformatStep},
      {"1", "", "4", "1", PlanningField::kWidth},
      {"1", "1e60", "4", "1", PlanningField::kWidth},
      {"1", "40", "4", "nan", PlanningField::kSideSpacing},
      {"1", "40", "4", "-1", PlanningField::kSideSpacing},
      {"1", "40", "101", "1", PlanningField::kSideCount},
      {"1", "40", "-1", "1", PlanningField::kSideCount},
      {"1", "40", "2.5", "1", PlanningField::kSideCount},
      {"1", "40", "4x", "1", PlanningField::kSideCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.width << " " << c.count << " "
                                    << c.spacing);
    // The braces fill the members in the order they are declared: step, width, count, spacing.
    // Reordering the members of DentalPolylineTexts would silently swap the texts here, as they
    // share one type.
    const vx::implant::DentalPolylineTexts texts{c.step, c.width, c.count, c.spacing};
    IVDentalPolyline::Settings settings;
    MString error;
    PlanningField field = PlanningField::kNone;
    EXPECT_EQ(texts.To(settings, &error, &field), c.field == PlanningField::kNone);
    EXPECT_EQ(field, c.field);
    if (c.field != PlanningField::kNone) {
      EXPECT_FALSE((error.GetLength() == 0));
      // To must not write a value before it knows that all of them are good, so the step keeps its
      // preset even when a later field is the one refused.
      EXPECT_EQ(settings.reformatStep, IVDentalPolyline::Settings().reformatStep) << "unchanged";
      EXPECT_TRUE(IVDentalPolyline().SetSettings(IVDentalPolyline::Settings()));
    } else {
      // Ties the two checks together: whatever To lets through, SetSettings has to accept, or OK
      // would close on settings that the polyline then turns down.
      EXPECT_TRUE(IVDentalPolyline().SetSettings(settings)) << "the polyline takes them";
    }
  }
}

TEST(PlanningChoices, TheImplantsLocationComesBackUnchangedOnOk) {
  struct Case {
    float angle, inPlane, cross;
    bool down;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 5, true}, {30, 10, 5, true}, {90, -80, 5, false},
                                         {-60, 10, -5, false}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.inPlane << " " << c.down);
    IVCylImplant implant;
    implant.p1[0] = 10.0f;
    implant.p2[0] = 10.0f;
    // The second end lies below the first or above it. The tilts have to come back for both, and
    // ApplyTo must not swing an upward axis round to point down.
    implant.p2[2] = c.down ? -13.0f : 13.0f;
    implant.resliceAngle = c.angle;
    // The tilts are measured against a reslice, so PresetFrom works only for an implant marked as
    // lying in one; the loose implant further down is refused.
    implant.inReslice = true;
    ASSERT_TRUE(implant.SetOrientation(c.angle, c.inPlane, c.cross));
    // Kept after SetOrientation, since that call is what tilts the axis and moves p2.
    const float p2[3] = {implant.p2[0], implant.p2[1], implant.p2[2]};
    vx::implant::ImplantLocation location;
    ASSERT_TRUE(location.PresetFrom(implant));
    EXPECT_NEAR(location.inPlaneTilt, c.inPlane, 1e-3f);
    EXPECT_NEAR(location.crossTilt, c.cross, 1e-3f);
    // The turn is the stored angle itself and is compared exactly, while the tilts are worked out
    // from the axis and need a tolerance.
    EXPECT_EQ(location.turn, c.angle);
    ASSERT_TRUE(location.Check(nullptr, nullptr));
    ASSERT_TRUE(location.ApplyTo(implant));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(implant.p2[k], p2[k], 1e-4f) << k;
  }
  // Without a reslice there is nothing to edit; a tilt that is no number is refused.
  IVCylImplant loose;
  loose.p2[2] = -13.0f;
  vx::implant::ImplantLocation location;
  location.crossTilt = 3.0f;
  EXPECT_FALSE(location.PresetFrom(loose));
  // A refused preset leaves the location alone: the 3 set beforehand is still there.
  EXPECT_EQ(location.crossTilt, 3.0f);
  location.crossTilt = std::numeric_limits<float>::quiet_NaN();
  PlanningField field = PlanningField::kNone;
  EXPECT_FALSE(location.Check(nullptr, &field));
  EXPECT_EQ(field, PlanningField::kCrossTilt);
}

TEST(PlanningChoices, AResliceTurnedToItsOwnAngleStaysWhereItIs) {
  // −90 is the delicate angle, as −90 and 90 describe the same line. From (10, 20) it puts p1 at
  // (−40, 20) and p2 at (60, 20); read back as 90, the two would change places.
  for (float degrees : {-90.0f, -45.0f, 0.0f, 30.0f, 89.0f}) {
    SCOPED_TRACE(degrees);
    IVReslice reslice;
    reslice.InitAtPoint(10.0f, 20.0f, degrees);
    const float p1[3] = {reslice.p1[0], reslice.p1[1], reslice.p1[2]};
    vx::implant::ResliceLocation location;
    location.PresetFrom(reslice);
    ASSERT_TRUE(location.Check(nullptr, nullptr));
    location.ApplyTo(reslice);
    // A line has no direction: its ends may trade places.
    const bool same = std::fabs(reslice.p1[0] - p1[0]) < 1e-3f;
    const float* end = same ? reslice.p1 : reslice.p2;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(end[k], p1[k], 1e-3f) << k;
  }
  vx::implant::ResliceLocation location;
  location.turn = std::numeric_limits<float>::infinity();
  PlanningField field = PlanningField::kNone;
  EXPECT_FALSE(location.Check(nullptr, &field));
  EXPECT_EQ(field, PlanningField::kAngle);
  vx::implant::ResliceForImplantChoice choice;
  // A fresh choice asks for a new reslice at a given angle and passes as it stands. With this
  // choice the angle counts, so one that is no number is refused.
  EXPECT_EQ(choice.choice, vx::implant::kNewResliceWithAngle);
  EXPECT_TRUE(choice.Check(nullptr, nullptr));
  choice.angle = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(choice.Check(nullptr, nullptr));
}

}  // namespace
