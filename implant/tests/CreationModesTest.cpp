// The implant and the free reslice drawn in a slice view: what a drawn pair of points makes,
// and the press, drag and release of the two creation modes.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/tests/ModePane.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "implant/IVCylImplant.h"
#include "implant/IVReslice.h"
#include "implant/MUpdateCreateCylImplant.h"
#include "implant/MUpdateCreateReslice.h"
#include "objects/IVAxis.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/objects/IVParSTLData.h"

namespace {

constexpr float kNan = NAN;

// A pair of points for CreateDrawn, with whether it should return true and announce an object;
// both tests of drawn objects run through the same table.
struct PointsCase {
  const char* caption;
  float first[3], second[3];
  bool made;
};
// The line across slices differs only in the third coordinate, 5 against 9, so a comparison of
// column and row alone would wrongly take its points as equal. The bad coordinate sits once in the
// second point and once in the first, so both points have to be checked.
const PointsCase kPointsCases[] = {
    {"a line", {10, 20, 5}, {10, 40, 5}, true},
    {"a line across slices", {10, 20, 5}, {10, 20, 9}, true},
    {"equal points", {10, 20, 5}, {10, 20, 5}, false},
    {"a point not finite", {10, 20, 5}, {kNan, 20, 5}, false},
    {"an infinite point", {INFINITY, 20, 5}, {10, 20, 5}, false},
};

// Calls CreateDrawn directly, without a mode or a pane; the objects it announces through source
// arrive in log.
TEST(DrawnObjectsTest, AnImplantStartsAtTheFirstPointWithTheCatalogueDefaults) {
  for (const PointsCase& c : kPointsCases) {
    SCOPED_TRACE(c.caption);
    CreatedObjects log;
    MUpdateInfo source(&log);
    MObjectRef axis("IVAxisOrient");
    // An origin of its own lets the check further down tell that the implant was placed in this
    // axis.
    IVAxisOrient::From(axis.GetObject())->SetOrigin(1, 2, 3);
    EXPECT_EQ(IVCylImplant::CreateDrawn(source, axis.GetObject(), c.first, c.second), c.made);
    // Stops the test on a wrong count, because made[0] is read below.
    ASSERT_EQ(log.made.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const IVCylImplant* implant = IVCylImplant::From(log.made[0].object);
    ASSERT_NE(implant, nullptr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(implant->p1[k], c.first[k]);
      EXPECT_EQ(implant->p2[k], c.second[k]);
    }
    EXPECT_EQ(implant->diameter, 3.75f);
    EXPECT_EQ(implant->radius, 1.875f);
    EXPECT_EQ(implant->length, 13.0f);
    EXPECT_EQ(implant->extra, 200.0f);
    EXPECT_EQ(implant->system, 0u);
    EXPECT_EQ(implant->type, 0);
    EXPECT_TRUE(implant->active && implant->visible);
    EXPECT_EQ(implant->shading, IVCylImplant::kShaded);
    // The mesh runs 13 mm from the first point whatever the distance of the second.
    float minX, maxX, minY, maxY, minZ, maxZ;
    implant->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
    // In the case across slices the points are only 4 apart, so an extent above 12.9 can come only
    // from the length of 13. The other line, 20 long, would not show the difference by itself.
    EXPECT_GT(std::max({maxX - minX, maxY - minY, maxZ - minZ}), 12.9f);
    ASSERT_NE(implant->GetAxisOrient(), nullptr);
    float ox, oy, oz;
    implant->GetAxisOrient()->GetOrigin(ox, oy, oz);
    // The origin set above was (1, 2, 3), whose sum is 6.
    EXPECT_EQ(ox + oy + oz, 6.0f);
    const IVParSTLData* record = IVParSTLData::From(log.made[0].record.GetObject());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->displayMode, IVParSTLData::kModeSurface);
    const MColor& colour = record->IVParBaseLine::color;
    EXPECT_EQ(colour.red + 0, 255);
    EXPECT_EQ(colour.green + 0, 64);
    EXPECT_EQ(colour.blue + 0, 64);
  }
}

// Checks the names against a number read at run time, since other tests in the same program may
// already have used some.
TEST(DrawnObjectsTest, AFreeResliceTakesTheNextFreeNameOnlyWhenMade) {
  MObjectRef probe("IVReslice");
  IVReslice::From(probe)->SetKind(IVReslice::kFree);
  // Skips the leading letter and reads the number behind it: when the probe is F4, next starts at
  // 5.
  int next = std::stoi(IVReslice::From(probe)->GetName().c_str() + 1) + 1;
  for (const PointsCase& c : kPointsCases) {
    SCOPED_TRACE(c.caption);
    CreatedObjects log;
    MUpdateInfo source(&log);
    // No axis is given here, and a usable pair must still make a reslice.
    EXPECT_EQ(IVReslice::CreateDrawn(source, nullptr, c.first, c.second), c.made);
    ASSERT_EQ(log.made.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const IVReslice* reslice = IVReslice::From(log.made[0].object);
    ASSERT_NE(reslice, nullptr);
    EXPECT_NE(log.made[0].record.GetObject()->Cast(&IVParReslice::classIVParReslice), nullptr);
    EXPECT_EQ(reslice->GetKind(), IVReslice::kFree);
    // next rises only for cases that get past the continue above, so after a probe F4 the two made
    // reslices must be F5 and F6.
    EXPECT_EQ(std::string(reslice->GetName().c_str()), "F" + std::to_string(next++));
    EXPECT_TRUE(reslice->active && reslice->visible);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(reslice->p1[k], c.first[k]);
      EXPECT_EQ(reslice->p2[k], c.second[k]);
    }
  }
}

// Has to be this exact value, since the modes recognise the background by equality.
constexpr float kBackground = -FLT_MAX;
constexpr float kDepth = 0.25f;

// One mouse event given to a mode.
struct Event {
  // kLostCapture stands for CancelDrag, which takes no position, so the table gives zeros for it.
  enum Kind { kPress, kDrag, kRelease, kLostCapture } kind;
  int32_t x, y;
  float depth;
};

// A sequence of events and its expected result; first and second are compared only when made is
// true.
struct ModeCase {
  const char* caption;
  std::vector<Event> events;
  // The device points of the object made; none when `made` is false.
  bool made;
  float first[3], second[3];
};

// The expected second point is the last drag over the image, not the release: in the first case
// the release is at (61, 51) and the object must end at (60, 50). The cases that make nothing
// still end with a release, which must find no usable line.
const ModeCase kModeCases[] = {
    {"press, drag, release",
     {{Event::kPress, 20, 30, kDepth}, {Event::kDrag, 40, 30, kDepth},
      {Event::kDrag, 60, 50, kDepth}, {Event::kRelease, 61, 51, kDepth}},
     true, {20, 30, kDepth}, {60, 50, kDepth}},
    {"drags over the background are skipped",
     {{Event::kPress, 20, 30, kDepth}, {Event::kDrag, 60, 30, kDepth},
      {Event::kDrag, 70, 70, kBackground}, {Event::kRelease, 70, 70, kBackground}},
     true, {20, 30, kDepth}, {60, 30, kDepth}},
    {"a press over the background",
     {{Event::kPress, 20, 30, kBackground}, {Event::kDrag, 60, 30, kDepth},
      {Event::kRelease, 60, 30, kDepth}},
     false, {}, {}},
    {"a release without a drag",
     {{Event::kPress, 20, 30, kDepth}, {Event::kRelease, 60, 30, kDepth}},
     false, {}, {}},
    {"a drag back to the press point",
     {{Event::kPress, 20, 30, kDepth}, {Event::kDrag, 60, 30, kDepth},
      {Event::kDrag, 20, 30, kDepth}, {Event::kRelease, 20, 30, kDepth}},
     false, {}, {}},
    {"a lost capture",
     {{Event::kPress, 20, 30, kDepth}, {Event::kDrag, 60, 30, kDepth},
      {Event::kLostCapture, 0, 0, 0}, {Event::kRelease, 60, 30, kDepth}},
     false, {}, {}},
    {"a refused press after a drawn line leaves nothing of it",
     {{Event::kPress, 20, 30, kDepth}, {Event::kDrag, 60, 30, kDepth},
      {Event::kLostCapture, 0, 0, 0}, {Event::kPress, 20, 30, kBackground},
      {Event::kRelease, 60, 30, kDepth}},
     false, {}, {}},
};

// Runs the events on the mode; a press is taken exactly when it is not over the background.
void Feed(MUpdateCreateByDrag& mode, IVEngine& engine, const std::vector<Event>& events) {
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::kPress:
        // The answer is checked at each press, so a wrongly accepted press shows up even when no
        // object comes of it.
        EXPECT_EQ(mode.LButtonDown(engine, 1, e.x, e.y, e.depth), e.depth != kBackground);
        break;
      case Event::kDrag:
        mode.LButtonDrag(engine, 1, e.x, e.y, e.depth);
        break;
      case Event::kRelease:
        mode.LButtonUp(engine, 0, e.x, e.y, e.depth);
        break;
      case Event::kLostCapture:
        mode.CancelDrag();
        break;
    }
  }
}

// A pane of 100 × 80 pixels whose engine sends its hints to the log, the pane the sender.
struct Pane : ModePane {
  // Making the pane the source is what lets the test compare the sender of a hint with the pane.
  Pane() : ModePane(100, 80) { engine.SetSource(this, &log); }
  CreatedObjects log;
};

// Runs each event sequence through both modes, because the line handling is shared and only Create
// differs.
TEST(CreationModesTest, APressDragAndReleaseMakesOneObjectFromTheFeedbackLine) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.caption);
    for (int which = 0; which < 2; ++which) {
      // A new pane and mode for each run, so that neither the log nor a line is carried over from
      // the case before.
      Pane pane;
      std::unique_ptr<MUpdateCreateByDrag> mode;
      if (which == 0)
        mode = std::make_unique<MUpdateCreateCylImplant>(7, nullptr);
      else
        mode = std::make_unique<MUpdateCreateReslice>(10, nullptr);
      MObjectRef axis("IVAxisOrient");
      IVAxisOrient::From(axis.GetObject())->SetOrigin(5, -3, 2);
      ASSERT_TRUE(mode->SetAxis(axis.GetObject()));
      Feed(*mode, pane.engine, c.events);
      // Holds for refused and cancelled sequences too, since each one ends with a release.
      EXPECT_FALSE(mode->IsDrawing());
      ASSERT_EQ(pane.log.made.size(), c.made ? 1u : 0u);
      if (!c.made) continue;
      EXPECT_EQ(pane.log.made[0].sender, &pane);
      // Copies, because DeviceToAxis overwrites the points it is given and the table is constant.
      float first[3] = {c.first[0], c.first[1], c.first[2]};
      float second[3] = {c.second[0], c.second[1], c.second[2]};
      // The expected points go through the mode's own conversion. The test therefore shows that
      // the right device points were used, not that the conversion itself is correct.
      mode->DeviceToAxis(pane.engine, first);
      mode->DeviceToAxis(pane.engine, second);
      // Filled in by either branch, so that the comparison of points and axis below is written
      // once for both classes.
      const float* p1 = nullptr;
      const float* p2 = nullptr;
      IVObject* object = nullptr;
      if (which == 0) {
        IVCylImplant* implant = IVCylImplant::From(pane.log.made[0].object);
        ASSERT_NE(implant, nullptr);
        EXPECT_EQ(implant->length, 13.0f);
        p1 = implant->p1, p2 = implant->p2, object = implant;
      } else {
        IVReslice* reslice = IVReslice::From(pane.log.made[0].object);
        ASSERT_NE(reslice, nullptr);
        EXPECT_EQ(reslice->GetKind(), IVReslice::kFree);
        p1 = reslice->p1, p2 = reslice->p2, object = reslice;
      }
      for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(p1[k], first[k]) << k;
        EXPECT_FLOAT_EQ(p2[k], second[k]) << k;
      }
      // The object is placed in the mode's axis.
      ASSERT_NE(object->GetAxisOrient(), nullptr);
      // The origin must be the (5, -3, 2) given to the mode before the events.
      float ox, oy, oz;
      object->GetAxisOrient()->GetOrigin(ox, oy, oz);
      EXPECT_EQ(ox, 5.0f);
      EXPECT_EQ(oy, -3.0f);
      EXPECT_EQ(oz, 2.0f);
    }
  }
}

// Follows the feedback line through the pixels of the pane: drawn by a drag, moved by the next one
// and gone after the release.
TEST(CreationModesTest, TheFeedbackLineIsErasedBeforeTheNextAndAtTheRelease) {
  Pane pane;
  MUpdateCreateCylImplant mode(7, nullptr);
  // The whole picture before any event; later comparisons with it find a stray pixel anywhere in
  // the pane.
  const std::vector<uint32_t> before = pane.Pixels();
  // The pixel (30, 10) lies halfway along the first line, from (10, 10) to (50, 10), and off the
  // second one.
  const uint32_t background = pane.target.At(30, 10);
  EXPECT_FALSE(mode.SetCursor(pane.engine, 10, 10, kBackground));
  EXPECT_TRUE(mode.SetCursor(pane.engine, 10, 10, kDepth));
  ASSERT_TRUE(mode.LButtonDown(pane.engine, 1, 10, 10, kDepth));
  EXPECT_EQ(pane.Pixels(), before) << "the press draws nothing";
  mode.LButtonDrag(pane.engine, 1, 50, 10, kDepth);
  EXPECT_NE(pane.target.At(30, 10), background);
  // The second line runs down from (10, 10) to (10, 50). It passes (10, 30) but not (30, 10), so
  // the two pixels show separately that the old line went and the new one came.
  mode.LButtonDrag(pane.engine, 1, 10, 50, kDepth);
  EXPECT_EQ(pane.target.At(30, 10), background) << "the first line is erased";
  EXPECT_NE(pane.target.At(10, 30), background);
  mode.LButtonUp(pane.engine, 0, 10, 50, kDepth);
  // Equal pictures mean that the second line was inverted back in full, including the pixels near
  // the press point that both lines had touched.
  EXPECT_EQ(pane.Pixels(), before) << "the release erases the line";
  EXPECT_EQ(pane.log.made.size(), 1u);
  // The mode stays ready for the next implant.
  ASSERT_TRUE(mode.LButtonDown(pane.engine, 1, 60, 10, kDepth));
  // Another press, drag and release on the same mode object, with nothing reset in between, must
  // bring the log to two objects.
  mode.LButtonDrag(pane.engine, 1, 60, 40, kDepth);
  mode.LButtonUp(pane.engine, 0, 60, 40, kDepth);
  EXPECT_EQ(pane.log.made.size(), 2u);
}

}  // namespace
