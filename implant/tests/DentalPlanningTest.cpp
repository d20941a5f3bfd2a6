// Planning along the dental polyline: the Reformat series, the reslices at a clicked point,
// the implants between two others and at a distance, each on a straight curve along x where
// arc lengths are x coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"

namespace {

// Runs the planning operations of IVDentalPolyline and checks what they produce and announce.
// PlanningTest gives each test a fresh polyline, an engine whose document is the HintLog, and a
// scripted message box sink that supplies the answer when Reformat asks. Reformat and
// CreateReslicesAtPoint are followed through the hints they send, while PlanImplantsBetween and
// PlaceImplantAtDistance hand back their objects through output parameters. CreateImplantReslice
// has to run on a reference implant before its reslice angles can be copied to another one.
class HintLog : public MHintDocument {
 public:
  // The code is logged for every MUpdateInfo, the details just for hints whose object 0 is a
  // reslice, so the vectors can differ in length. Deletions are not told apart from creations
  // here, which is why positions are compared before the first delete.
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    if (info == nullptr) return;
    codes.push_back(info->GetCode());
    if (IVReslice* r = IVReslice::From(static_cast<MDynBase*>(info->GetObject(0)))) {
      resliceX.push_back(r->centre[0]);
      resliceWord.push_back(r->GetDetachWord());
      resliceSources.push_back(r->GetDependencyCount());
    }
  }
  int Count(int32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }
  std::vector<int32_t> codes;
  std::vector<float> resliceX;
  // Each announced reslice's dependency kind word and number of sources.
  std::vector<uint32_t> resliceWord;
  std::vector<uint32_t> resliceSources;
};

class PlanningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetDocument(&log_);
    // 0 … 40.5 mm along x in three segments at z 5.
    Line().SetPoints({{0, 0, 5}, {10, 0, 5}, {25, 0, 5}, {40.5f, 0, 5}});
  }
  IVDentalPolyline& Line() { return *IVDentalPolyline::From(line_); }
  // The implant stands straight down and 13 mm long: z 5 puts p2 at z -8. Y is left as
  // constructed.
  MObjectRef Implant(float x, float z = 5) {
    MObjectRef implant("IVCylImplant");
    IVCylImplant* i = IVCylImplant::From(implant);
    i->p1[0] = x;
    i->p1[2] = z;
    i->p2[0] = x;
    i->p2[2] = z - 13;
    return implant;
  }

  MObjectRef line_{"IVDentalPolyline"};
  RecordingEngine engine_;
  HintLog log_;
  vx::platform::ScriptMessageBoxSink boxes_;
  // Declared after boxes_, which it refers to, so that it is destroyed first.
  vx::platform::ScopedMessageBoxSink scope_{boxes_};
};

TEST_F(PlanningTest, ReformatLaysASeriesAlongTheWholeCurveAndAsksBeforeReplacingIt) {
  IVDentalPolyline& line = Line();
  ASSERT_TRUE(line.Reformat(engine_));
  // Centres lie 1 mm apart from 0 to 40; a centre at 41 would be past the end at 40.5.
  EXPECT_EQ(line.GetReformatReslices().size(), 41u);
  EXPECT_EQ(log_.Count(MUpdateInfo::kObjectCreated), 41);
  EXPECT_FALSE(line.active);
  // A vertex reached exactly starts a new segment: no two reslices share a centre.
  for (size_t k = 0; k < log_.resliceX.size(); ++k) EXPECT_FLOAT_EQ(log_.resliceX[k], float(k));
  // Number 10 is centred on the vertex at x 10, where two segments meet. Its end is compared
  // without sign, since either side of the curve will do.
  const IVReslice* tenth = IVReslice::From(line.GetReformatReslices()[10]);
  EXPECT_FALSE(tenth->active);
  EXPECT_NEAR(std::fabs(tenth->p1[1]), 17.5f, 1e-5) << "35 mm across the curve";

  // Inactive: nothing; Delete Reformat brings it back.
  EXPECT_FALSE(line.Reformat(engine_));
  ASSERT_TRUE(line.DeleteReformat(engine_));
  EXPECT_EQ(log_.Count(MUpdateInfo::kObjectDeleted), 41);
  EXPECT_TRUE(line.active);

  ASSERT_TRUE(line.Reformat(engine_));
  boxes_.Answer(IDNO);
  EXPECT_FALSE(line.Reformat(engine_)) << "inactive again";
  // Setting the flag by hand keeps the existing series, so this call gets past the active check
  // and as far as the question. The answer IDNO makes it fail with the 41 reslices kept.
  line.active = true;
  EXPECT_FALSE(line.Reformat(engine_));
  EXPECT_EQ(line.GetReformatReslices().size(), 41u);
  boxes_.Answer(IDYES);
  // Cleared so that the counts below cover the replacement alone: 41 deletions and 41 creations.
  log_.codes.clear();
  ASSERT_TRUE(line.Reformat(engine_));
  EXPECT_EQ(log_.Count(MUpdateInfo::kObjectDeleted), 41);
  EXPECT_EQ(log_.Count(MUpdateInfo::kObjectCreated), 41);

  // A step that cannot move along the curve ends the series.
  line.DeleteReformat(engine_);
  IVDentalPolyline::Settings tiny;
  // The step is positive, so SetSettings accepts it, but 40.5 mm divided by it would ask for about
  // 4e31 reslices. The size check below holds the series to its cap.
  tiny.reformatStep = 1e-30f;
  ASSERT_TRUE(line.SetSettings(tiny));
  ASSERT_TRUE(line.Reformat(engine_));
  EXPECT_LE(line.GetReformatReslices().size(), IVDentalPolyline::kMaxReformatReslices);
}

TEST_F(PlanningTest, AClickPlacesAResliceWithSideReslicesAroundIt) {
  IVDentalPolyline& line = Line();
  // The call takes a point but no segment, so the segment comes from hitIndex, which a hit test
  // would otherwise have set.
  line.hitIndex = 1;
  const float q[3] = {1.5f, 0.5f, 5};
  line.CreateReslicesAtPoint(engine_, q);
  // The order is the placed reslice, the sides before it, then the sides after it. Two are due on
  // either side at 1 mm spacing, but 1.5 - 2 = -0.5 lies before the start of the curve and is left
  // out.
  EXPECT_EQ(log_.resliceX, (std::vector<float>{1.5f, 0.5f, 2.5f, 3.5f}));
  // The placed reslice follows the polyline, its sides follow the placed reslice.
  EXPECT_EQ(log_.resliceWord, (std::vector<uint32_t>{0, 1, 1, 1}));
  EXPECT_EQ(log_.resliceSources, (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(line.GetResliceCounter(), 1u);
  // Four reslices were created, yet the click counts once and the list of placed reslices holds
  // the middle one alone.
  ASSERT_EQ(line.GetPlacedReslices().size(), 1u);
  EXPECT_TRUE(IVReslice::From(line.GetPlacedReslices()[0])->active);
}

TEST_F(PlanningTest, ImplantsBetweenTwoDivideTheArcInEqualParts) {
  IVDentalPolyline& line = Line();
  struct Case {
    float from, to, minimal;
    // A number of 0 leaves the count to the minimal distance.
    int32_t number;
    std::vector<float> xs;
  };
  // From 5 to 35 the arc is 30; 30 / 7 gives 4 whole parts of 7.5 and so three implants between
  // them. From 5 to 15 a single part fits, which is a success with no implants. A fixed number of
  // 2 cuts the 21 mm from 5 to 26 into three parts of 7.
  const std::vector<Case> cases = {
      {5, 26, 3, 2, {12, 19}},  // two whatever the minimal distance
      {5, 35, 7, 0, {12.5f, 20, 27.5f}},
      {35, 5, 7, 0, {12.5f, 20, 27.5f}},  // in reverse order
      {5, 19, 7, 0, {12}},
      {5, 15, 7, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    // The two differ in z, 8 against 5, so that the check below can tell whose z the new implants
    // take.
    MObjectRef first = Implant(c.from, 8), second = Implant(c.to);
    std::vector<MObjectRef> implants, records, reslices, resliceRecords;
    ASSERT_TRUE(line.PlanImplantsBetween(implants, records, reslices, resliceRecords,
                                         *IVCylImplant::From(first), *IVCylImplant::From(second),
                                         c.minimal, c.number, false));
    // Must stop the test on a mismatch, because the loop indexes implants by the expected
    // positions.
    ASSERT_EQ(implants.size(), c.xs.size());
    for (size_t k = 0; k < c.xs.size(); ++k) {
      const IVCylImplant* implant = IVCylImplant::From(implants[k]);
      EXPECT_NEAR(implant->p1[0], c.xs[k], 1e-4);
      EXPECT_EQ(implant->p1[2], 8.0f) << "the first implant's z";
      EXPECT_EQ(implant->p2[2], 8.0f - implant->length) << "straight down";
      EXPECT_TRUE(implant->inReslice);
      EXPECT_NEAR(IVReslice::From(reslices[k])->centre[0], c.xs[k], 1e-4);
    }
  }
  std::vector<MObjectRef> implants, records, reslices, resliceRecords;
  MObjectRef first = Implant(5), second = Implant(35);
  EXPECT_FALSE(line.PlanImplantsBetween(implants, records, reslices, resliceRecords,
                                        *IVCylImplant::From(first), *IVCylImplant::From(second), 0,
                                        0, false))
      << "a minimal distance of 0 is refused";
  // The count is held at the most a plan may hold.
  ASSERT_TRUE(line.PlanImplantsBetween(implants, records, reslices, resliceRecords,
                                       *IVCylImplant::From(first), *IVCylImplant::From(second),
                                       0.1f, 0, true));
  // 30 mm at 0.1 mm would make room for about 299 implants.
  EXPECT_EQ(implants.size(), size_t(IVDentalPolyline::kMaxPlannedImplants));
}

TEST_F(PlanningTest, AnImplantAtADistanceFollowsTheCurveAndCanStandParallel) {
  IVDentalPolyline& line = Line();
  MObjectRef reference = Implant(20);
  IVCylImplant& ref = *IVCylImplant::From(reference);
  MObjectRef reslice, record;
  // This sets inReslice and resliceAngle on the reference, which the orientation below and the
  // parallel placement depend on. The log is passed in directly here, not through the engine.
  ASSERT_TRUE(line.CreateImplantReslice(reslice, record, &log_, ref));
  EXPECT_TRUE(ref.inReslice);
  EXPECT_NEAR(ref.resliceAngle, IVReslice::From(reslice)->GetAngle(), 1e-6);
  EXPECT_EQ(log_.Count(MUpdateInfo::kObjectCreated), 1);
  ref.SetOrientation(ref.resliceAngle, 10, 5);

  for (bool towardsEnd : {false, true}) {
    MObjectRef implant, implantRecord, placed, placedRecord;
    ASSERT_TRUE(line.PlaceImplantAtDistance(implant, implantRecord, placed, placedRecord, ref, 7,
                                            towardsEnd, true, true));
    const IVCylImplant& made = *IVCylImplant::From(implant);
    // 7 mm along the curve from x 20 is 27 towards the end and 13 towards the start.
    EXPECT_NEAR(made.p1[0], towardsEnd ? 27.0f : 13.0f, 1e-4);
    float inPlane = 0, cross = 0;
    // The angles are read relative to the new implant's own reslice, so a match means the tilt was
    // carried over and not just the end points.
    ASSERT_TRUE(made.GetAnglesInReslice(inPlane, cross));
    EXPECT_NEAR(inPlane, 10.0f, 1e-3) << "parallel to the reference in its reslice";
    EXPECT_NEAR(cross, 5.0f, 1e-3);
  }
  // Far from the curve there is no reslice to give.
  MObjectRef away = Implant(20);
  IVCylImplant::From(away)->p1[1] = 700;
  EXPECT_FALSE(line.CreateImplantReslice(reslice, record, &log_, *IVCylImplant::From(away)));
}

}  // namespace
