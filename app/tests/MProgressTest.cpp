/*
 * Drives the progress reporter through runs (Begin to End) and steps (BeginStep to EndStep) and
 * checks what arrives at a recorder serving as both its display and its dialog factory. A run sets
 * the title and decides whether a dialog is needed; a step sets the range from which positions
 * become percentages. Updates carry a reason, the status text, the percentage and whether a run is
 * open, so the tests read either the last update or the whole list. Runs and steps nest, and the
 * calls must pair up; several tests pin down what happens when they do not.
 */
#include "app/MProgress.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/RecordingProgressDisplay.h"
#include "resources/StringTable.h"

namespace {

using Update = RecordingProgressDisplay::Update;

// A reporter wired to a recorder that stands for the main window and makes the dialogs.
struct Reporter {
  Reporter() {
    progress.SetDisplay(&screen);
    progress.SetDialogFactory(&screen);
  }
  // Declared before the reporter, so it is destroyed after it: a reporter that goes away with a
  // dialog open still closes it through the recorder.
  RecordingProgressDisplay screen;
  MProgress progress;
};

// The texts are compared with "" and not with null, which EXPECT_STREQ tells apart: the getters
// give an empty string before the first run.
TEST(MProgress, StartsClosedAndCountingUp) {
  const MProgress p;
  EXPECT_EQ(p.GetOpenCount(), 0);
  EXPECT_EQ(p.GetStepDepth(), 0);
  EXPECT_EQ(p.GetPassCount(), 0);
  EXPECT_EQ(p.GetPercentage(), 0);
  EXPECT_EQ(p.GetMinimum(), 0.0);
  EXPECT_EQ(p.GetMaximum(), 0.0);
  EXPECT_TRUE(p.IsCountingUp());
  EXPECT_STREQ(p.GetTitle(), "");
  EXPECT_STREQ(p.GetStatusText(), "");
  EXPECT_FALSE(p.IsDialogOpen());
}

TEST(MProgress, BeginShowsTheTitleInTheMainWindow) {
  Reporter r;
  r.progress.Begin("Exporting 3DD", false);
  EXPECT_EQ(r.progress.GetOpenCount(), 1);
  EXPECT_FALSE(r.screen.IsDialogOpen());
  ASSERT_EQ(r.screen.GetUpdates().size(), 1u);
  const Update u = r.screen.GetLastUpdate();
  EXPECT_EQ(u.reason, kProgressTextAndPosition);
  EXPECT_EQ(u.percentage, 0);
  EXPECT_EQ(u.statusText, "Exporting 3DD");
  EXPECT_TRUE(u.runOpen);
}

// A dialog is wanted when it is forced or when no main window is showing. If the factory cannot
// make one, the run goes on without it and the main window still gets its update.
TEST(MProgress, WhereTheDialogOpens) {
  const struct {
    const char* what;
    bool mainWindow, showing, force, dialogsAvailable, wantDialog;
  } cases[] = {
      {"main window in front", true, true, false, true, false},
      {"main window minimised", true, false, false, true, true},
      {"forced", true, true, true, true, true},
      {"no main window", false, false, false, true, true},
      {"dialog cannot be made", true, false, false, false, false},
  };
  for (const auto& c : cases) {
    RecordingProgressDisplay screen;
    screen.SetShowing(c.showing);
    screen.SetDialogsAvailable(c.dialogsAvailable);
    MProgress p;
    // The recorder stays the dialog factory even when it is not the display, so the case without a
    // main window can still open a dialog.
    p.SetDisplay(c.mainWindow ? &screen : nullptr);
    p.SetDialogFactory(&screen);
    p.Begin("Re-Initialising 2D Mode", c.force);
    EXPECT_EQ(screen.IsDialogOpen(), c.wantDialog) << c.what;
    EXPECT_EQ(p.IsDialogOpen(), c.wantDialog) << c.what;
    if (c.wantDialog) {
      EXPECT_EQ(screen.GetDialogText(), "Re-Initialising 2D Mode") << c.what;
      EXPECT_EQ(screen.GetDialogPosition(), 0) << c.what;
    }
    // Begin sends one update to the main window whether or not it is showing; a dialog comes in
    // addition to it and does not replace it.
    EXPECT_EQ(screen.GetUpdates().size(), c.mainWindow ? 1u : 0u) << c.what;
    p.End();
    EXPECT_FALSE(screen.IsDialogOpen()) << c.what;
  }
}

// Position 50 of 0..200 is 25 %. EndStep fills the bar to 100 although the position never got
// there.
TEST(MProgress, DialogFollowsEveryUpdate) {
  Reporter r;
  r.screen.SetShowing(false);
  r.progress.Begin("Cutting runlength", false);
  r.progress.BeginStep(0, 200, "Z=%u", 17u);
  r.progress.SetPosition(50);
  EXPECT_EQ(r.screen.GetDialogText(), "Cutting runlength (Z=17)");
  EXPECT_EQ(r.screen.GetDialogPosition(), 25);
  r.progress.EndStep();
  EXPECT_EQ(r.screen.GetDialogPosition(), 100);
  r.progress.End();
  EXPECT_FALSE(r.screen.IsDialogOpen());
}

// The dialog belongs to the run that opened it. The inner run asks for one by force but finds one
// open, so it only changes the text, and its End leaves the dialog to the outer run.
TEST(MProgress, NestedRunsShareOneDialog) {
  Reporter r;
  r.screen.SetShowing(false);
  r.progress.Begin("outer", false);
  r.progress.Begin("inner", true);
  EXPECT_EQ(r.screen.GetOpenDialogCount(), 1);
  EXPECT_EQ(r.screen.GetDialogsOpened(), 1);
  EXPECT_EQ(r.screen.GetDialogText(), "inner");
  r.progress.End();
  EXPECT_TRUE(r.screen.IsDialogOpen());
  r.progress.End();
  EXPECT_FALSE(r.screen.IsDialogOpen());
}

// The counterpart: the outer run needs no dialog because the main window is showing, so the forced
// one belongs to the inner run and closes while the outer run is still open.
TEST(MProgress, DialogOfAnInnerRunClosesWithIt) {
  Reporter r;
  r.progress.Begin("outer", false);
  r.progress.Begin("Scanning for SCSI devices", true);
  EXPECT_TRUE(r.screen.IsDialogOpen());
  r.progress.End();
  EXPECT_FALSE(r.screen.IsDialogOpen());
  EXPECT_EQ(r.progress.GetOpenCount(), 1);
  r.progress.End();
  EXPECT_EQ(r.screen.GetDialogsOpened(), 1);
}

TEST(MProgress, DestroyingTheReporterClosesItsDialog) {
  RecordingProgressDisplay screen;
  {
    // The inner scope destroys the reporter without an End while the recorder lives on to be asked
    // about the dialog.
    MProgress p;
    p.SetDialogFactory(&screen);
    p.Begin("Unloading Images", true);
    EXPECT_TRUE(screen.IsDialogOpen());
  }
  EXPECT_FALSE(screen.IsDialogOpen());
}

// End puts the value back to the minimum of the last range, here 10 and not 0, which makes the
// percentage (10 - 10) / 10 = 0.
TEST(MProgress, EndShowsReadyAndResetsThePosition) {
  Reporter r;
  r.progress.Begin("Exporting 3DD", false);
  r.progress.BeginStep(10, 20, nullptr);
  r.progress.SetPosition(15);
  r.progress.End();
  EXPECT_EQ(r.progress.GetOpenCount(), 0);
  EXPECT_EQ(r.progress.GetValue(), 10.0);
  EXPECT_EQ(r.progress.GetPercentage(), 0);
  const Update u = r.screen.GetLastUpdate();
  EXPECT_EQ(u.reason, kProgressTextAndPosition);
  EXPECT_EQ(u.percentage, 0);
  EXPECT_FALSE(u.runOpen);
  EXPECT_EQ(u.statusText, r.progress.GetStatusText());
  // The text comes from the string table, which a test program may lack. The skip leaves the test
  // at this point, so the checks that need no resource stand before it.
  if (vx::resources::FindString(MProgress::kReadyTextId) == nullptr)
    GTEST_SKIP() << "string resource 57345 is not in the string table";
  EXPECT_STREQ(r.progress.GetStatusText(), "Ready.");
}

// A step without a format shows the title alone on the first pass and the pass number from the
// second on. A step with a format shows its text in brackets instead, but still counts as a pass:
// four steps, pass count 4.
TEST(MProgress, StepTexts) {
  Reporter r;
  r.progress.Begin("Region growing", false);
  r.progress.BeginStep(0, 5000, nullptr);
  EXPECT_STREQ(r.progress.GetStatusText(), "Region growing");
  r.progress.EndStep();
  r.progress.BeginStep(0, 5000, nullptr);
  EXPECT_STREQ(r.progress.GetStatusText(), "Region growing : Pass 2");
  r.progress.EndStep();
  r.progress.BeginStep(0, 1, "Z=%u", 42u);
  EXPECT_STREQ(r.progress.GetStatusText(), "Region growing (Z=42)");
  r.progress.EndStep();
  // The percent sign and backslash arrive in an argument and must come out unchanged, so the
  // finished text may not be used as a format again.
  r.progress.BeginStep(0, 1, "%s", "100% \"a\\b\"");
  EXPECT_STREQ(r.progress.GetStatusText(), "Region growing (100% \"a\\b\")");
  EXPECT_EQ(r.progress.GetPassCount(), 4);
  EXPECT_EQ(r.screen.GetLastUpdate().reason, kProgressTextAndPosition);
  EXPECT_EQ(r.screen.GetLastUpdate().statusText, "Region growing (100% \"a\\b\")");
}

// Each case follows a finished step, so the bar stands at 100 when the new one begins. An empty
// range (0..0) or a reversed one (5..2) counts as complete and shows 100, while the value is still
// the minimum.
TEST(MProgress, EachStepShowsItsOwnStart) {
  const struct {
    double minimum, maximum;
    int32_t want;
  } cases[] = {{0, 50, 0}, {10, 20, 0}, {0, 0, 100}, {5, 2, 100}};
  for (const auto& c : cases) {
    Reporter r;
    r.progress.Begin("t", false);
    r.progress.BeginStep(0, 1, nullptr);
    r.progress.EndStep();
    ASSERT_EQ(r.screen.GetLastUpdate().percentage, 100);
    r.progress.BeginStep(c.minimum, c.maximum, nullptr);
    EXPECT_EQ(r.screen.GetLastUpdate().percentage, c.want) << c.minimum << ".." << c.maximum;
    EXPECT_EQ(r.progress.GetValue(), c.minimum);
  }
}

// A step over either end stops at that end and flips the direction. From 30, another 30 would give
// 60: it stops at 50 and counts down, to 20, then to 0 and up again. The last row flips it too: 10
// - 15 while counting up stops at 0 and turns down.
TEST(MProgress, AdvanceRunsBackFromTheEndsOfTheRange) {
  Reporter r;
  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 50, nullptr);
  const struct {
    double delta, wantValue;
    bool wantUp;
    int32_t wantPercentage;
  } steps[] = {
      {30, 30, true, 60}, {30, 50, false, 100}, {30, 20, false, 40},
      {30, 0, true, 0},   {10, 10, true, 20},   {-15, 0, false, 0},
  };
  for (const auto& s : steps) {
    r.progress.Advance(s.delta);
    EXPECT_EQ(r.progress.GetValue(), s.wantValue) << s.delta;
    EXPECT_EQ(r.progress.IsCountingUp(), s.wantUp) << s.delta;
    EXPECT_EQ(r.progress.GetPercentage(), s.wantPercentage) << s.delta;
  }
}

TEST(MProgress, OnlyChangedPercentagesAreShown) {
  Reporter r;
  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 5000, nullptr);
  // Drops the updates of Begin and BeginStep, so that the list starts with the first advance. One
  // percent is 50 advances here, so 5000 calls give 100 updates, 1 to 100.
  r.screen.ClearUpdates();
  for (int i = 0; i < 5000; ++i) r.progress.Advance(1);
  const std::vector<int32_t> shown = r.screen.GetPositionsShown();
  ASSERT_EQ(shown.size(), 100u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int32_t>(i + 1));
  for (const Update& u : r.screen.GetUpdates()) EXPECT_EQ(u.reason, kProgressPosition);
}

// Unlike Advance, SetPosition keeps a value outside the range as it is: 60 of 0..50 gives 120 %,
// and -10 gives -20 %. Both turn the direction.
TEST(MProgress, SetPositionPastTheEndTurnsTheDirection) {
  Reporter r;
  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 50, nullptr);
  r.progress.SetPosition(60);
  EXPECT_EQ(r.progress.GetPercentage(), 120);
  EXPECT_EQ(r.screen.GetLastUpdate().percentage, 120);
  EXPECT_FALSE(r.progress.IsCountingUp());

  r.progress.SetPosition(10);  // ignored: only turns the direction back
  EXPECT_EQ(r.progress.GetValue(), 60.0);
  EXPECT_TRUE(r.progress.IsCountingUp());
  EXPECT_EQ(r.progress.GetPercentage(), 120);

  r.progress.SetPosition(25);
  EXPECT_EQ(r.progress.GetValue(), 25.0);
  EXPECT_EQ(r.progress.GetPercentage(), 50);
  EXPECT_TRUE(r.progress.IsCountingUp());

  r.progress.SetPosition(-10);
  EXPECT_EQ(r.progress.GetPercentage(), -20);
  EXPECT_FALSE(r.progress.IsCountingUp());
}

// Converting a double that does not fit into int32_t is undefined in C++, so the percentage is
// held at the limits of the type, and NaN becomes 0.
TEST(MProgress, PercentageOfAPositionFarOutsideTheRangeSaturates) {
  const struct {
    double value;
    int32_t want;
  } cases[] = {{1e300, std::numeric_limits<int32_t>::max()},
               {-1e300, std::numeric_limits<int32_t>::min()},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    // A new reporter for each case, because a position out of range turns the direction and the
    // next position could then be ignored.
    Reporter r;
    r.progress.Begin("t", false);
    r.progress.BeginStep(0, 1, nullptr);
    // Moves the bar to 50 % first, so that the 0 expected for NaN cannot be the start value left
    // over.
    r.progress.SetPosition(0.5);
    r.progress.SetPosition(c.value);
    EXPECT_EQ(r.progress.GetPercentage(), c.want) << c.value;
  }
}

// Only the outermost step owns the bar. Deeper steps raise the depth, but their ranges, texts and
// positions are dropped: the value stays 40 of 100 until the depth is back at 1.
TEST(MProgress, NestedStepsAreOnlyCountedUntilTheyEnd) {
  Reporter r;
  r.progress.Begin("Exporting 3DD", false);
  r.progress.BeginStep(0, 100, "slices");
  r.progress.SetPosition(40);
  r.screen.ClearUpdates();

  r.progress.BeginStep(0, 10, "inner");
  r.progress.BeginStep(0, 10, "innermost");
  EXPECT_EQ(r.progress.GetStepDepth(), 3);
  r.progress.SetPosition(5);
  r.progress.Advance(3);
  r.progress.EndStep();  // depth 3 back to 2: nothing shown
  EXPECT_TRUE(r.screen.GetUpdates().empty());
  EXPECT_EQ(r.progress.GetValue(), 40.0);
  EXPECT_EQ(r.progress.GetMaximum(), 100.0);
  EXPECT_STREQ(r.progress.GetStatusText(), "Exporting 3DD (slices)");

  r.progress.EndStep();  // depth 2 back to 1: the outer bar is filled
  EXPECT_EQ(r.progress.GetStepDepth(), 1);
  EXPECT_EQ(r.progress.GetValue(), 100.0);
  EXPECT_EQ(r.progress.GetPercentage(), 100);
  EXPECT_EQ(r.screen.GetPositionsShown(), (std::vector<int32_t>{100}));

  r.progress.EndStep();
  EXPECT_EQ(r.progress.GetStepDepth(), 0);
  EXPECT_EQ(r.screen.GetLastUpdate().reason, kProgressPosition);
}

// EndStep leaves the range in place with the value at its maximum, so later advances still have
// something to work on.
TEST(MProgress, PositionsAfterTheStepWorkOnItsRange) {
  Reporter r;
  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 10, nullptr);
  r.progress.EndStep();
  r.progress.Advance(4);  // counting up at the maximum: stops there and turns
  EXPECT_EQ(r.progress.GetValue(), 10.0);
  EXPECT_FALSE(r.progress.IsCountingUp());
  r.progress.Advance(4);
  EXPECT_EQ(r.progress.GetValue(), 6.0);
  EXPECT_EQ(r.progress.GetPercentage(), 60);
}

// With no run open, BeginStep neither counts nor stores its range, which is why the maximum is
// still 0.
TEST(MProgress, CallsOutsideARunChangeNothing) {
  Reporter r;
  r.progress.BeginStep(0, 10, "Z=%u", 1u);
  r.progress.SetPosition(5);
  r.progress.Advance(1);
  r.progress.EndStep();
  EXPECT_TRUE(r.screen.GetUpdates().empty());
  EXPECT_EQ(r.progress.GetStepDepth(), 0);
  EXPECT_EQ(r.progress.GetPassCount(), 0);
  EXPECT_EQ(r.progress.GetMaximum(), 0.0);
}

TEST(MProgress, BeginStepTurnsTheDirectionUpEvenOutsideARun) {
  Reporter r;
  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 10, nullptr);
  r.progress.Advance(20);
  ASSERT_FALSE(r.progress.IsCountingUp());
  r.progress.End();
  r.progress.BeginStep(0, 10, nullptr);
  EXPECT_TRUE(r.progress.IsCountingUp());
}

// Two steps begin and one ends, so the depth is 1 at End. Were it kept, the step of the second run
// would be at depth 2 and its position 5 would not be shown. The text without a pass number shows
// that the passes start again too.
TEST(MProgress, AStepLeftOpenIsForgottenWhenTheLastRunEnds) {
  Reporter r;
  r.progress.Begin("first", false);
  r.progress.BeginStep(0, 10, nullptr);
  r.progress.BeginStep(0, 10, nullptr);  // an early return skips its EndStep
  r.progress.EndStep();
  r.progress.End();
  EXPECT_EQ(r.progress.GetStepDepth(), 0);

  r.progress.Begin("second", false);
  r.progress.BeginStep(0, 10, nullptr);
  r.progress.SetPosition(5);
  EXPECT_EQ(r.screen.GetLastUpdate().percentage, 50);
  EXPECT_EQ(r.screen.GetLastUpdate().statusText, "second");
}

// The counts stop at 0. If the two extra calls took the count to -2, the next Begin would only
// reach -1 and its run would not count as open.
TEST(MProgress, UnbalancedEndsDoNotCloseLaterRuns) {
  Reporter r;
  r.progress.End();
  r.progress.End();
  EXPECT_EQ(r.progress.GetOpenCount(), 0);
  r.progress.EndStep();
  EXPECT_EQ(r.progress.GetStepDepth(), 0);

  r.progress.Begin("t", false);
  r.progress.BeginStep(0, 4, nullptr);
  r.progress.Advance(1);
  EXPECT_EQ(r.progress.GetPercentage(), 25);
  r.progress.End();
  EXPECT_FALSE(r.screen.GetLastUpdate().runOpen);
}

// The new text stands without the title or brackets, and the update repeats the current
// percentage, 3 of 10, with a reason that names the text alone.
TEST(MProgress, SetTextReplacesTheStatusTextOnly) {
  Reporter r;
  r.progress.Begin("Import", false);
  r.progress.BeginStep(0, 10, nullptr);
  r.progress.SetPosition(3);
  r.progress.SetText("Reading %d of %d", 3, 10);
  EXPECT_STREQ(r.progress.GetStatusText(), "Reading 3 of 10");
  const Update u = r.screen.GetLastUpdate();
  EXPECT_EQ(u.reason, kProgressText);
  EXPECT_EQ(u.statusText, "Reading 3 of 10");
  EXPECT_EQ(u.percentage, 30);
  EXPECT_EQ(r.progress.GetUpdateReason(), kProgressText);
}

// The global functions work on the one shared reporter. The ten updates are one from Begin, four
// for each step (start 0, position 1 of 4, advance to 3 of 4, end) and one from End, so the second
// step starts at index 5.
TEST(MProgress, GlobalFunctionsDriveTheProgramsReporter) {
  RecordingProgressDisplay screen;
  MProgress& p = MProgress::Instance();
  p.SetDisplay(&screen);
  p.SetDialogFactory(&screen);

  ProgressBegin("Cutting runlength", false);
  for (unsigned z = 0; z < 2; ++z) {
    ProgressBeginStep(0.0, 4.0, "Z=%u", z);
    ProgressSetPosition(1.0);
    ProgressAdvance(2.0);
    ProgressEndStep();
  }
  ProgressEnd();

  // The shared reporter outlives this test while the recorder is a local, so both pointers are
  // taken back before it goes out of scope.
  p.SetDisplay(nullptr);
  p.SetDialogFactory(nullptr);
  std::vector<std::string> texts;
  for (const Update& u : screen.GetUpdates()) texts.push_back(u.statusText);
  EXPECT_EQ(screen.GetPositionsShown(),
            (std::vector<int32_t>{0, 0, 25, 75, 100, 0, 25, 75, 100, 0}));
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "Cutting runlength");
  EXPECT_EQ(texts[1], "Cutting runlength (Z=0)");
  EXPECT_EQ(texts[5], "Cutting runlength (Z=1)");
  EXPECT_FALSE(screen.GetLastUpdate().runOpen);
  EXPECT_EQ(p.GetOpenCount(), 0);
  EXPECT_FALSE(screen.IsDialogOpen());
}

}  // namespace
