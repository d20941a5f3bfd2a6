// The planning dialogs' values: the polyline and reslice names the lists show, the checks OK
// makes, and the polyline settings as the dialog's texts and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "foundation/MObjectRef.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/PlanningChoices.h"

namespace {

using vx::implant::PlanningField;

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
    PlanningField field = PlanningField::kNone;
    EXPECT_EQ(choice.Check(&error, &field), c.field == PlanningField::kNone);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ((error.GetLength() == 0), c.field == PlanningField::kNone);
  }
  // Along the curve a distance of any sign is a place; only one that is no number is refused.
  for (float distance : {-3.0f, 0.0f, 7.0f, nan, inf}) {
    vx::implant::ImplantAtDistanceChoice at;
    at.distance = distance;
    vx::implant::TranslateImplantChoice translate;
    translate.distance = distance;
    PlanningField field = PlanningField::kNone;
    EXPECT_EQ(at.Check(nullptr, &field), std::isfinite(distance)) << distance;
    EXPECT_EQ(translate.Check(nullptr, nullptr), std::isfinite(distance)) << distance;
  }
}

TEST(PlanningChoices, ThePolylineSettingsGoToTextsAndBack) {
  IVDentalPolyline::Settings settings;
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
}

TEST(PlanningChoices, SettingsTextsThatAreNoValidValueAreRefused) {
  struct Case {
    const char* step;
    const char* width;
    const char* count;
    const char* spacing;
    PlanningField field;  // kNone: accepted
  };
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
    const vx::implant::DentalPolylineTexts texts{c.step, c.width, c.count, c.spacing};
    IVDentalPolyline::Settings settings;
    MString error;
    PlanningField field = PlanningField::kNone;
    EXPECT_EQ(texts.To(settings, &error, &field), c.field == PlanningField::kNone);
    EXPECT_EQ(field, c.field);
    if (c.field != PlanningField::kNone) {
      EXPECT_FALSE((error.GetLength() == 0));
      EXPECT_EQ(settings.reformatStep, IVDentalPolyline::Settings().reformatStep) << "unchanged";
      EXPECT_TRUE(IVDentalPolyline().SetSettings(IVDentalPolyline::Settings()));
    } else {
      EXPECT_TRUE(IVDentalPolyline().SetSettings(settings)) << "the polyline takes them";
    }
  }
}

}  // namespace
