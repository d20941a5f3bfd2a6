#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "platform/MessageBoxService.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "surface/tests/TestFiles.h"

namespace {

using namespace surface_volumes;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

constexpr const char* kViewer = "/usr/bin/tovrmlx3d";

class MeshJobRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    MProgress::Instance().SetDisplay(&display_);
    VolumeSpec spec;
    spec.columns = 40;
    spec.rows = 40;
    spec.slices = 40;
    spec.firstPosition = 10.0f;
    ASSERT_TRUE(WriteMaskVolume(Volume(), spec, Sphere(20, 20, 20, 12, 1)));
  }
  void TearDown() override { MProgress::Instance().SetDisplay(nullptr); }

  std::string Volume() const { return scratch_.File("ball.3dd"); }

  void Fill(MLyrMeshJob& job, uint8_t outputType) {
    job.inputs.emplace_back(Volume().c_str());
    job.outputs.emplace_back(scratch_.File("ball.out").c_str());
    MLyrMeshConvParams& p = job.params;
    p.outputType = outputType;
    p.firstPosition = 10.0f;
    p.lastPosition = 29.5f;
    p.xyResolution = 0.5f;
    p.zResolution = 0.5f;
    p.reduce = 0;
    p.reductionTolerance = 1000;  // written 0 by the run: reduction is off
    p.reductionAngle = 300000;
    p.reductionBuffer = 16;
    p.reductionIterations = 15;
  }

  test_files::ScratchDirectory scratch_;
  RecordingProgressDisplay display_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
};

TEST_F(MeshJobRunTest, AStlJobMakesAClosedSurfaceOfTheVolume) {
  MLyrMeshJob job;
  Fill(job, 0);
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.params.reductionTolerance, 0);
  EXPECT_EQ(job.params.xyStep, 1);
  EXPECT_EQ(job.params.zSkip, 0);
  EXPECT_EQ(job.params.lastSliceIndex, 39);
  const std::string stl = scratch_.File("ball.stl");
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(stl, mesh));
  EXPECT_EQ(CountEdges(mesh).unpaired, 0);
  if (test_files::IsInstalled(kAdmesh)) {
    const AdmeshReport report = RunAdmesh(scratch_, stl);
    ASSERT_TRUE(report.ran) << report.output;
    EXPECT_EQ(report.backwardsEdges, 0);
    // A ball of 6 mm radius, traced half a pixel inside the mask's edge pixels.
    const double expected = 4.0 / 3.0 * 3.14159265358979 * std::pow(6.0, 3);
    EXPECT_NEAR(std::fabs(report.volume), expected, expected * 0.1) << report.output;
  }
}

TEST_F(MeshJobRunTest, AVrmlJobLeavesTheStlAndTheVrml) {
  MLyrMeshJob job;
  Fill(job, 1);
  ASSERT_TRUE(job.Run());
  EXPECT_TRUE(MFileName(scratch_.File("ball.stl").c_str()).Exists());
  const std::string wrl = scratch_.File("ball.wrl");
  ASSERT_TRUE(MFileName(wrl.c_str()).Exists());
  if (test_files::IsInstalled(kViewer)) {
    const test_files::ToolRun run = test_files::RunTool(scratch_, {kViewer, wrl});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(MeshJobRunTest, ResolutionsGiveTheSteps) {
  MLyrMeshJob job;
  Fill(job, 0);
  // 40 slices over 19.5 mm: d = 0.4875 mm, so 1 mm skips one slice; 1.2 mm takes every
  // second pixel.
  job.params.zResolution = 1.0f;
  job.params.xyResolution = 1.2f;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.params.zSkip, 1);
  EXPECT_EQ(job.params.xyStep, 2);
  // An XY resolution below the pixel size still steps one pixel.
  job.params.xyResolution = 0.1f;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.params.xyStep, 1);
}

TEST_F(MeshJobRunTest, UnusableInputsFailAndTheNextOneFollows) {
  MLyrMeshJob job;
  Fill(job, 0);
  job.inputs.insert(job.inputs.begin(), MFileName(scratch_.File("none.3dd").c_str()));
  job.outputs.insert(job.outputs.begin(), MFileName(scratch_.File("none.out").c_str()));
  EXPECT_FALSE(job.Run());
  EXPECT_TRUE(MFileName(scratch_.File("ball.stl").c_str()).Exists());
  EXPECT_FALSE(MFileName(scratch_.File("none.stl").c_str()).Exists());

  MLyrMeshJob zero;
  Fill(zero, 0);
  zero.params.zResolution = 0.0f;
  sink_ = ScriptMessageBoxSink();
  EXPECT_FALSE(zero.Run());
  EXPECT_FALSE(sink_.Boxes().empty());
}

}  // namespace
