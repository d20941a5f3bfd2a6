#include "app/EnablingConditions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using C = EnablingConditions;

EnablingState OpenProject() {
  EnablingState state;
  state.projectOpen = true;
  return state;
}

TEST(EnablingConditionsTest, TheTableHoldsEveryIdOnceInOrderWithADistinctName) {
  std::set<std::string> names;
  for (int i = 0; i < C::kCount; ++i) {
    const C::Condition& row = C::Table()[i];
    EXPECT_EQ(row.id, i);
    ASSERT_NE(row.holds, nullptr);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(C::FindByName(row.name), &row);
    EXPECT_EQ(C::Find(row.id), &row);
  }
  EXPECT_EQ(C::FindByName("no such condition"), nullptr);
  EXPECT_EQ(C::FindByName(nullptr), nullptr);
  EXPECT_EQ(C::Find(C::kCount), nullptr);
  EXPECT_FALSE(C::Holds(C::kCount, OpenProject()));
}

TEST(EnablingConditionsTest, NoConditionHoldsWhileNothingIsOpen) {
  const EnablingState nothing;
  for (int i = 0; i < C::kCount; ++i)
    EXPECT_FALSE(C::Holds(C::Id(i), nothing)) << C::Table()[i].name;
}

TEST(EnablingConditionsTest, EachConditionFollowsItsRule) {
  struct Case {
    const char* what;
    C::Id id;
    void (*change)(EnablingState&);
    bool holds;
  };
  const Case cases[] = {
      {"an open project", C::kProjectOpen, [](EnablingState&) {}, true},
      {"a mask not thresholded", C::kMaskThresholded, [](EnablingState&) {}, false},
      {"a thresholded mask", C::kMaskThresholded,
       [](EnablingState& s) { s.maskThresholded = true; }, true},
      {"a thresholded mask without a project", C::kMaskThresholded,
       [](EnablingState& s) { s.maskThresholded = true, s.projectOpen = false; }, false},
      {"no active view", C::k2DViewActive, [](EnablingState&) {}, false},
      {"an active 2D view", C::k2DViewActive, [](EnablingState& s) { s.viewActive = true; }, true},
      {"an active 3D view is no 2D view", C::k2DViewActive,
       [](EnablingState& s) { s.viewActive = s.view3D = true; }, false},
      {"an active 3D view", C::k3DViewActive,
       [](EnablingState& s) { s.viewActive = s.view3D = true; }, true},
      {"a 3D flag without an active view", C::k3DViewActive,
       [](EnablingState& s) { s.view3D = true; }, false},
      {"images of an open project", C::kImagesLoaded, [](EnablingState&) {}, true},
      {"the unloaded flag without a 3D view", C::kImagesLoaded,
       [](EnablingState& s) { s.imagesUnloaded = true; }, true},
      {"a 3D view with the images kept", C::kImagesLoaded,
       [](EnablingState& s) { s.view3DCount = 1; }, true},
      {"a 3D view with the images unloaded", C::kImagesLoaded,
       [](EnablingState& s) { s.view3DCount = 2, s.imagesUnloaded = true; }, false},
      {"no tilt", C::kTiltCorrectable, [](EnablingState&) {}, false},
      {"a tilt", C::kTiltCorrectable, [](EnablingState& s) { s.tiltAngle = -12.5f; }, true},
      {"a tilt, the unload setting, no 3D view", C::kTiltCorrectable,
       [](EnablingState& s) { s.tiltAngle = 3.0f, s.unloadImagesSetting = true; }, true},
      {"a tilt and a 3D view without the unload setting", C::kTiltCorrectable,
       [](EnablingState& s) { s.tiltAngle = 3.0f, s.view3DCount = 1; }, true},
      {"a tilt, the unload setting and a 3D view", C::kTiltCorrectable,
       [](EnablingState& s) {
         s.tiltAngle = 3.0f, s.unloadImagesSetting = true, s.view3DCount = 1;
       },
       false},
      {"printing", C::kNever, [](EnablingState& s) { s.viewActive = true; }, false},
  };
  for (const Case& c : cases) {
    EnablingState state = OpenProject();
    c.change(state);
    EXPECT_EQ(C::Holds(c.id, state), c.holds) << c.what;
  }
}

TEST(EnablingConditionsTest, AListHoldsWhenEveryConditionDoes) {
  EnablingState state = OpenProject();
  state.viewActive = true;
  const C::Id editing[] = {C::kProjectOpen, C::k2DViewActive, C::kImagesLoaded};
  EXPECT_TRUE(C::HoldsAll(editing, 3, state));
  state.view3D = true;
  EXPECT_FALSE(C::HoldsAll(editing, 3, state));
  EXPECT_TRUE(C::HoldsAll(nullptr, 0, EnablingState()));
}

}  // namespace
