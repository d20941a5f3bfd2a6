// The implant properties dialog's state over the catalogue: which type and length a system
// opens on, what a type change keeps, and the texts an implant opens the dialog with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implant/ImplantCatalogue.h"
#include "implant/ImplantProperties.h"
#include "implant/IVCylImplant.h"

namespace {

using vx::implant::ImplantProperties;

// Follows the dialog's state from an implant's texts to the accepted values. Opened fills in the
// system, type and length texts and calls Open, which settles them against the catalogue and sets
// the variant and diameter. Selecting another type or system settles them again, and Accept hands
// out the length as a number or refuses. The last test runs the whole round, PresetFrom, Open,
// Accept and ApplyTo, on an implant that must come out as it went in.
ImplantProperties Opened(uint32_t system, const char* type, const char* length) {
  ImplantProperties state;
  state.system = system;
  state.typeText = type;
  state.lengthText = length;
  state.Open();
  return state;
}

TEST(ImplantProperties, OpensOnTheImplantsTypeAndLengthElseTheDefaults) {
  struct Case {
    const char* caption;
    uint32_t system;
    const char* type;
    const char* length;
    const char* typeShown;
    const char* lengthShown;
    // The code of the variant behind the type, or −1 where the type is a plain diameter such as
    // "3.3".
    int32_t variant;
    float diameter;
  };
  // A type is looked up in its own system's list only, so "3.75 (Standard)" in system 1 falls back
  // to "3.3". The length is settled after that against the list of the type shown: 13 survives the
  // fallback, while an unlisted 7 under "3.30 (MKII)" becomes 13, the third entry.
  const std::vector<Case> cases = {
      {"a new implant", 0, "3.75 (Standard)", "13", "3.75 (Standard)", "13", 0, 3.75f},
      {"a type of another system gives the default", 1, "3.75 (Standard)", "13", "3.3", "13", -1,
       3.3f},
      {"case is ignored in the type", 2, "3.25 (ice)", "10", "3.25 (ICE)", "10", 3, 3.25f},
      {"an unknown length gives the third", 0, "3.30 (MKII)", "7", "3.30 (MKII)", "13", 1, 3.3f},
      {"two lengths only: the last", 3, "6.5", "10", "6.5", "15", -1, 6.5f},
      {"a plain diameter", 7, "5.50", "40", "5.50", "40", -1, 5.5f},
      {"the Thread type of 6 mm", 6, "6 (Thread)", "13", "6 (Thread)", "13", 8, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const ImplantProperties state = Opened(c.system, c.type, c.length);
    // The text shown is the catalogue's own spelling, so "3.25 (ice)" comes back as "3.25 (ICE)".
    EXPECT_EQ(state.typeText, c.typeShown);
    EXPECT_EQ(state.lengthText, c.lengthShown);
    EXPECT_EQ(state.variantCode, c.variant);
    EXPECT_FLOAT_EQ(state.diameter, c.diameter);
  }
}

TEST(ImplantProperties, ATypeChangeKeepsALengthTheNewListHas) {
  ImplantProperties state = Opened(0, "3.75 (Standard)", "7");
  ASSERT_EQ(state.lengthText, "7");
  state.SelectType(0);  // "3.30 (MKII)": no 7 mm
  EXPECT_EQ(state.lengthText, "13");
  // The length replaced before is not remembered: this type does offer 7, yet the 13 put in its
  // place stays, because it is in the list too.
  state.SelectType(1);  // back to "3.75 (Standard)", which has 13
  EXPECT_EQ(state.lengthText, "13");
  state.SelectSystem(2);  // 3I opens on "3.75 (Self-Tapping)", which has 13
  EXPECT_EQ(state.typeText, "3.75 (Self-Tapping)");
  EXPECT_EQ(state.variantCode, 2);
  EXPECT_EQ(state.lengthText, "13");
  float length = 0;
  ASSERT_TRUE(state.Accept(length));
  EXPECT_FLOAT_EQ(length, 13.0f);
}

TEST(ImplantProperties, OkNeedsATypeAndALength) {
  ImplantProperties state = Opened(9, "", "");
  float length = 0;
  EXPECT_TRUE(state.Types().empty());
  EXPECT_FALSE(state.Accept(length));
  // Choosing a system also chooses a type and a length from it, so Accept succeeds with no further
  // selection.
  state.SelectSystem(4);
  EXPECT_TRUE(state.Accept(length));
  EXPECT_EQ(state.typeText, "3.3 (solid)(two-part)");
  EXPECT_FLOAT_EQ(length, 12.0f);
  state.SelectType(99);  // outside the list: nothing changes
  // The index still points at the first type, so an index past the end of the list neither clears
  // nor moves the selection.
  EXPECT_EQ(state.SelectedType(), 0);
}

TEST(ImplantProperties, TheOpeningTextsMatchTheCatalogueEntries) {
  struct Case {
    uint32_t system;
    int32_t variant;
    float diameter;
    const char* text;
  };
  // The text is the diameter without trailing zeros, 4.0 giving "4", followed by the variant's
  // words in brackets. A variant of −1 adds no brackets, and a variant the system lacks, 7 in
  // system 0, gives an empty text.
  const std::vector<Case> cases = {
      {0, 0, 3.75f, "3.75 (Standard)"}, {0, 1, 4.0f, "4 (MKII)"},
      {0, 7, 4.0f, ""},                  {2, 3, 3.25f, "3.25 (ICE)"},
      {2, -1, 5.0f, "5"},                {4, 6, 3.5f, "3.5 (hollow)(two-part)"},
      {4, 4, 4.1f, "4.1 (solid)(two-part)"}, {7, -1, 6.25f, "6.25"},
      {3, -1, 4.5f, "4.5"},              {1, -1, 3.3f, "3.3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::implant::TypeText(c.system, c.variant, c.diameter), c.text) << c.text;
    // Every non-empty text selects its own entry.
    if (*c.text != '\0') {
      EXPECT_GE(vx::implant::FindType(*vx::implant::FindSystem(c.system), c.text), 0) << c.text;
    }
  }
  EXPECT_EQ(vx::implant::LengthText(13.0f), "13");
  EXPECT_EQ(vx::implant::LengthText(11.5f), "11.5");
}


TEST(ImplantProperties, OkWithoutAChangeGivesTheImplantBackItsValues) {
  struct Case {
    uint32_t system;
    int32_t type;
    // Half of the catalogue's diameter: 1.875 belongs to "3.75 (Standard)".
    float radius;
    float length;
  };
  // A new implant, an ICE type of 3I, a hollow ITI type, and Acromed's 6.25 mm.
  for (const Case& c : std::vector<Case>{{0, 0, 1.875f, 13.0f},
                                         {2, 3, 1.625f, 11.5f},
                                         {4, 6, 1.75f, 10.0f},
                                         {7, -1, 3.125f, 40.0f}}) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << " type " << c.type);
    IVCylImplant implant;
    implant.p2[2] = -20.0f;
    implant.system = c.system;
    implant.type = c.type;
    implant.radius = c.radius;
    implant.length = c.length;
    ImplantProperties state;
    // The order matters: PresetFrom takes the texts from the implant, Open finds their catalogue
    // entries, and only then can Accept give the length that ApplyTo writes.
    state.PresetFrom(implant);
    state.Open();
    float length = 0.0f;
    ASSERT_TRUE(state.Accept(length));
    state.ApplyTo(implant, length);
    EXPECT_EQ(implant.system, c.system);
    EXPECT_EQ(implant.type, c.type);
    EXPECT_FLOAT_EQ(implant.radius, c.radius);
    // The loop sets the radius but never the diameter, so this value has to come from ApplyTo.
    EXPECT_FLOAT_EQ(implant.diameter, 2.0f * c.radius);
    EXPECT_FLOAT_EQ(implant.length, c.length);
    EXPECT_GT(implant.GetMesh().GetMesh().TriangleCount(), 0u);
  }
}

}  // namespace
