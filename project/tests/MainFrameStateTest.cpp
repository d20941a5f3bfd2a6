/*
 * Feeds hints to a MainFrameState without any window and compares the changes it returns. SendInfo
 * and SendMode each build one hint and pass it to OnHint; the result lists the bars to show or
 * hide, what becomes of the two dialogs, and whether the active view gets the focus. The state
 * remembers the current tool bar, visualisation bar and panel between hints, so the order of calls
 * on one state matters. Expected bar lists are compared in order, with a hide ahead of the show
 * that replaces it.
 */
#include "project/MainFrameState.h"

#include <gtest/gtest.h>

#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"

namespace {

using Bar = MainFrameState::Bar;
using Changes = MainFrameState::Changes;
using Enabling = MainFrameState::Enabling;
using Visibility = MainFrameState::Visibility;
using BarChanges = std::vector<Changes::BarChange>;

// The view kind hint takes its kind from int 0: there 0 selects the 2D visualisation bar and 1 the
// 3D one.
Changes SendInfo(MainFrameState& state, int32_t code, int32_t subCode = 0, int32_t int0 = 0) {
  MUpdateInfo hint;
  hint.SetCode(code);
  hint.SetSubCode(subCode);
  hint.SetInt(0, int0);
  return state.OnHint(hint);
}

// A non-zero temporary flag marks a mode that leaves the current tool bar alone.
Changes SendMode(MainFrameState& state, uint32_t mode, uint8_t temporary = 0) {
  MUpdateMouse hint;
  hint.modeId = mode;
  hint.temporaryFlag = temporary;
  return state.OnHint(hint);
}

TEST(MainFrameStateTest, ViewKindShowsThePanelAndSwitchesTheVisualisationBar) {
  MainFrameState state;
  EXPECT_EQ(SendInfo(state, MUpdateInfo::kViewKind, 0, 0).bars,
            (BarChanges{{Bar::kProjectManagement, true}, {Bar::kVisualisation2D, true}}));
  // The same kind again changes nothing; the other kind hides the previous bar first.
  EXPECT_TRUE(SendInfo(state, MUpdateInfo::kViewKind, 0, 0).bars.empty());
  // The project management panel is already shown, so this list holds the two visualisation bars
  // alone.
  EXPECT_EQ(SendInfo(state, MUpdateInfo::kViewKind, 0, 1).bars,
            (BarChanges{{Bar::kVisualisation2D, false}, {Bar::kVisualisation3D, true}}));
  EXPECT_EQ(state.CurrentVisualisationBar(), Bar::kVisualisation3D);
  EXPECT_EQ(state.CurrentPanel(), Bar::kProjectManagement);
}

TEST(MainFrameStateTest, ToolModesSelectTheToolBar) {
  struct Case {
    uint32_t mode;
    uint8_t temporary;
    Bar expected;
    BarChanges changes;
  };
  // One state through the whole table: each row starts where the previous left it.
  const Case cases[] = {
      {2, 0, Bar::kThresholding, {{Bar::kThresholding, true}}},
      {3, 0, Bar::kRegionGrowing, {{Bar::kThresholding, false}, {Bar::kRegionGrowing, true}}},
      {7, 1, Bar::kRegionGrowing, {}},  // a temporary mode (zoom) keeps the bar
      {4, 0, Bar::kCavityFill, {{Bar::kRegionGrowing, false}, {Bar::kCavityFill, true}}},
      {5, 0, Bar::kDrawing, {{Bar::kCavityFill, false}, {Bar::kDrawing, true}}},
      {19, 0, Bar::kPolylineSelector, {{Bar::kDrawing, false}, {Bar::kPolylineSelector, true}}},
      {19, 0, Bar::kPolylineSelector, {}},
      {1, 0, Bar::kNone, {{Bar::kPolylineSelector, false}}},  // selection: no tool bar
      {1, 0, Bar::kNone, {}},
  };
  MainFrameState state;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    const Changes changes = SendMode(state, c.mode, c.temporary);
    EXPECT_EQ(changes.bars, c.changes);
    // Expected for every row, including the temporary and repeated modes that change no bar.
    EXPECT_TRUE(changes.focusActiveView);
    EXPECT_EQ(state.CurrentToolBar(), c.expected);
  }
}

TEST(MainFrameStateTest, ClosingTheDocumentHidesEveryBarAndEndsTheBlock) {
  MainFrameState state;
  // These three hints put up the panel, a visualisation bar and a tool bar and start the block, so
  // the close has something of each kind to undo.
  SendInfo(state, MUpdateInfo::kViewKind, 0, 1);
  SendMode(state, 2);
  SendInfo(state, MUpdateInfo::kGantryTilt, 0);
  ASSERT_TRUE(state.BlocksCommands());
  const Changes changes = SendInfo(state, MUpdateInfo::kDocumentClosing);
  // Bars are hidden in the reverse of the order in which they came up: tool bar, visualisation
  // bar, panel.
  EXPECT_EQ(changes.bars, (BarChanges{{Bar::kThresholding, false},
                                      {Bar::kVisualisation3D, false},
                                      {Bar::kProjectManagement, false}}));
  // The profile dialog is told to hide although no hint here showed it, so a close does not depend
  // on what was open.
  EXPECT_EQ(changes.profile, Visibility::kHide);
  EXPECT_EQ(changes.gantryTilt, Visibility::kHide);
  EXPECT_FALSE(state.BlocksCommands());
  EXPECT_EQ(state.CurrentToolBar(), Bar::kNone);
  EXPECT_EQ(state.CurrentVisualisationBar(), Bar::kNone);
  EXPECT_EQ(state.CurrentPanel(), Bar::kNone);
  // With nothing shown a second close hides no bar.
  EXPECT_TRUE(SendInfo(state, MUpdateInfo::kDocumentClosing).bars.empty());
}

TEST(MainFrameStateTest, ProfileAndGantryTiltHintsShowTheDialogs) {
  struct Case {
    int32_t code, subCode;
    Visibility profile, gantryTilt;
    bool blocks;  // after the hint, starting from no block
  };
  const Case cases[] = {
      {MUpdateInfo::kImageProfile, 0, Visibility::kShow, Visibility::kKeep, false},
      {MUpdateInfo::kImageProfile, 1, Visibility::kShow, Visibility::kKeep, false},
      {MUpdateInfo::kImageProfile, 2, Visibility::kKeep, Visibility::kKeep, false},
      {MUpdateInfo::kGantryTilt, 0, Visibility::kKeep, Visibility::kShow, true},
      {MUpdateInfo::kGantryTilt, 1, Visibility::kKeep, Visibility::kKeep, false},
      {MUpdateInfo::kGantryTilt, 2, Visibility::kKeep, Visibility::kHide, false},
      {MUpdateInfo::kThreshold, 0, Visibility::kKeep, Visibility::kKeep, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << "/" << c.subCode);
    // A new state for each row, so that a block started by one gantry tilt row cannot carry over
    // into the next.
    MainFrameState state;
    const Changes changes = SendInfo(state, c.code, c.subCode);
    EXPECT_EQ(changes.profile, c.profile);
    EXPECT_EQ(changes.gantryTilt, c.gantryTilt);
    EXPECT_TRUE(changes.bars.empty());
    EXPECT_FALSE(changes.focusActiveView);
    EXPECT_EQ(state.BlocksCommands(), c.blocks);
  }
  // Sub-code 1 neither starts nor ends a block that runs.
  MainFrameState state;
  SendInfo(state, MUpdateInfo::kGantryTilt, 0);
  SendInfo(state, MUpdateInfo::kGantryTilt, 1);
  EXPECT_TRUE(state.BlocksCommands());
  SendInfo(state, MUpdateInfo::kGantryTilt, 2);
  EXPECT_FALSE(state.BlocksCommands());
}

TEST(MainFrameStateTest, CommandEnabling) {
  using C = MainFrameState::Command;
  struct Case {
    uint32_t id;
    Enabling withoutProject, withProject;
  };
  const Case cases[] = {
      {C::kFileNew, Enabling::kDisabled, Enabling::kDisabled},
      {C::kFilePrint, Enabling::kDisabled, Enabling::kDisabled},
      {C::kFilePrintPreview, Enabling::kDisabled, Enabling::kDisabled},
      {C::kFilePrintSetup, Enabling::kDisabled, Enabling::kDisabled},
      {C::kMaskManagement, Enabling::kDisabled, Enabling::kDisabled},
      {C::kProjectInfo, Enabling::kDisabled, Enabling::kEnabled},
      {C::kOrganizeImages, Enabling::kDisabled, Enabling::kEnabled},
      {C::kAdvancedScsi, Enabling::kEnabled, Enabling::kEnabled},
      {C::kImport, Enabling::kEnabled, Enabling::kEnabled},
      {C::kConversionWizard, Enabling::kEnabled, Enabling::kEnabled},
      {C::kSupportWizard, Enabling::kEnabled, Enabling::kEnabled},
      {C::kPreferences, Enabling::kEnabled, Enabling::kEnabled},
      {C::kNewWindow3Way, Enabling::kEnabled, Enabling::kEnabled},
      {C::kNewWindow4Way, Enabling::kEnabled, Enabling::kEnabled},
      {C::kTutorial, Enabling::kEnabled, Enabling::kEnabled},
      {C::kToolProperties, Enabling::kDisabled, Enabling::kDisabled},
      {C::kVisualisationProperties, Enabling::kDisabled, Enabling::kDisabled},
      {C::kProjectManagementToggle, Enabling::kDisabled, Enabling::kDisabled},
      {57601, Enabling::kNotFrames, Enabling::kNotFrames},  // File/Open is the application's
  };
  // No hint has been sent, so no bar is current and the three toggle commands have nothing to act
  // on; that is why the table has them disabled even with a project.
  const MainFrameState state;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.id);
    // In this table the project flag makes a difference for two commands, project info and
    // organize images.
    EXPECT_EQ(state.CommandEnabling(c.id, false), c.withoutProject);
    EXPECT_EQ(state.CommandEnabling(c.id, true), c.withProject);
  }
}

TEST(MainFrameStateTest, TogglesFollowTheirPointers) {
  using C = MainFrameState::Command;
  MainFrameState state;
  // Without a current tool bar the toggle has no bar to name and must return no change.
  EXPECT_TRUE(state.Toggle(C::kToolProperties, false).bars.empty());
  SendInfo(state, MUpdateInfo::kViewKind, 0, 0);
  SendMode(state, 3);
  EXPECT_EQ(state.CommandEnabling(C::kToolProperties, true), Enabling::kEnabled);
  EXPECT_EQ(state.CommandEnabling(C::kVisualisationProperties, true), Enabling::kEnabled);
  // Enabled with no project, because this command depends on the current panel and not on the
  // project flag.
  EXPECT_EQ(state.CommandEnabling(C::kProjectManagementToggle, false), Enabling::kEnabled);
  // The second argument says whether the bar is visible now: true gives a hide, false a show.
  EXPECT_EQ(state.Toggle(C::kToolProperties, true).bars,
            (BarChanges{{Bar::kRegionGrowing, false}}));
  // The earlier hint already showed this bar, yet false still yields a show, so the caller's flag
  // decides and not what the state last reported.
  EXPECT_EQ(state.Toggle(C::kVisualisationProperties, false).bars,
            (BarChanges{{Bar::kVisualisation2D, true}}));
  EXPECT_EQ(state.Toggle(C::kProjectManagementToggle, true).bars,
            (BarChanges{{Bar::kProjectManagement, false}}));
  // A toggle leaves the pointer: the bar hidden by hand is still the one the command names.
  EXPECT_EQ(state.CurrentToolBar(), Bar::kRegionGrowing);
}

}  // namespace
