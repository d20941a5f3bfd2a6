// Fit on a surface: a click on a sphere's mesh fits a sphere of its radius there and announces
// it, a miss says so, and the model searched is always the one of the engine's document.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "app/ViewModeTable.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCadModel.h"
#include "cad/MCadModelSource.h"
#include "cad/tests/RecordingDocument.h"
#include "cad/MMouseModeFitSurface.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/MessageBoxService.h"

namespace {

// A document that holds no model.
class PlainDocument : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase&) override { ++hints; }
  int hints = 0;
};

class FitSurfaceMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sphere of radius 10 about the origin; device points are millimetres (the chain is
    // the identity).
    IVSphere::From(sphere_)->GetShape().radius = 10;
    IVSphere::From(sphere_)->RebuildMesh(0.1f);
    ASSERT_TRUE(withSphere_.model.AddObject(sphere_));
    engine_.SetDocument(&withSphere_);
    MMouseModeFitSurface::SetFitSurfaceMode(&IVSphere::classIVSphere);
  }
  void TearDown() override { MMouseModeFitSurface::SetFitSurfaceMode(nullptr); }

  // A click at device (x, y) with the depth z, press and release.
  bool Click(float x, float y, float z) {
    const bool taken = mode_.LButtonDown(engine_, 0, int32_t(x), int32_t(y), z);
    if (taken) mode_.LButtonUp(engine_, 0, int32_t(x), int32_t(y), z);
    return taken;
  }

  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scope_{boxes_};
  RecordingEngine engine_;
  RecordingDocument withSphere_;
  MObjectRef sphere_{"IVSphere"};
  MMouseModeFitSurface mode_{view_modes::kFitSurface, nullptr};
};

TEST_F(FitSurfaceMode, AClickOnASphereMeshFitsASphereOfItsRadiusAndAnnouncesIt) {
  EXPECT_TRUE(Click(0, 10, 0));
  ASSERT_EQ(withSphere_.created.size(), 1u);
  IVSphere* fitted = IVSphere::From(withSphere_.created[0]);
  ASSERT_NE(fitted, nullptr);
  EXPECT_NE(fitted, IVSphere::From(sphere_));
  EXPECT_NEAR(fitted->GetShape().radius, 10.0f, 0.05f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fitted->GetShape().centre[k], 0.0f, 0.05f) << k;
  EXPECT_GT(fitted->GetMesh().TriangleCount(), 0);
  EXPECT_NE(withSphere_.records[0].GetObject(), nullptr);
  EXPECT_TRUE(boxes_.Boxes().empty());

  // A second fit is another object; the first stays with the document.
  EXPECT_TRUE(Click(10, 0, 0));
  ASSERT_EQ(withSphere_.created.size(), 2u);
  EXPECT_NE(withSphere_.created[1].GetObject(), withSphere_.created[0].GetObject());
  EXPECT_NEAR(IVSphere::From(withSphere_.created[0])->GetShape().radius, 10.0f, 0.05f);
  EXPECT_EQ(mode_.GetResult().GetObject(), withSphere_.created[1].GetObject());
}

TEST_F(FitSurfaceMode, NothingIsFittedOverTheBackgroundOrAwayFromEverySurface) {
  // A press over the background takes nothing and makes no primitive.
  EXPECT_FALSE(mode_.LButtonDown(engine_, 0, 0, 10, -FLT_MAX));
  EXPECT_EQ(mode_.GetResult().GetObject(), nullptr);
  // A press on the sphere released over the background searches nothing.
  ASSERT_TRUE(mode_.LButtonDown(engine_, 0, 0, 10, 0));
  mode_.LButtonUp(engine_, 0, 40, 40, -FLT_MAX);
  EXPECT_TRUE(withSphere_.created.empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
  // Far from the sphere: the box, nothing announced.
  EXPECT_TRUE(Click(0, 30, 0));
  EXPECT_TRUE(withSphere_.created.empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, MMouseModeFitSurface::kNotFound);
  // Without a fit kind the mode takes no press.
  MMouseModeFitSurface::SetFitSurfaceMode(nullptr);
  EXPECT_FALSE(mode_.LButtonDown(engine_, 0, 0, 10, 0));
}

TEST_F(FitSurfaceMode, TheModelSearchedIsTheEngineDocumentsAtEachRelease) {
  // Two documents open: the engine names the one without the sphere, then one with no model at
  // all, then the sphere's again.
  RecordingDocument empty;
  engine_.SetDocument(&empty);
  EXPECT_TRUE(Click(0, 10, 0));
  EXPECT_TRUE(empty.created.empty());
  EXPECT_TRUE(withSphere_.created.empty());
  PlainDocument plain;
  engine_.SetDocument(&plain);
  EXPECT_TRUE(Click(0, 10, 0));
  EXPECT_EQ(plain.hints, 0);
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
  // The press in one document, the release after the view's document changed: the release's.
  ASSERT_TRUE(mode_.LButtonDown(engine_, 0, 0, 10, 0));
  engine_.SetDocument(&withSphere_);
  mode_.LButtonUp(engine_, 0, 0, 10, 0);
  EXPECT_EQ(withSphere_.created.size(), 1u);
}

TEST(FitSurfaceKinds, TheFitCommandsNameTheirPrimitives) {
  using namespace view_modes;
  EXPECT_EQ(MMouseModeFitSurface::KindOfCommand(kCmdFitPlane), &IVPlane::classIVPlane);
  EXPECT_EQ(MMouseModeFitSurface::KindOfCommand(kCmdFitCylinder), &IVCylinder::classIVCylinder);
  EXPECT_EQ(MMouseModeFitSurface::KindOfCommand(kCmdFitSphere), &IVSphere::classIVSphere);
  EXPECT_EQ(MMouseModeFitSurface::KindOfCommand(kCmdSphere), nullptr);
}

}  // namespace
