// Every closed shell of a calculated surface holds volume: the islands of a rough mask, its one
// voxel thin plate and rod, voxels meeting along an edge or at a corner, and its cavities of
// one and two voxels, unreduced and reduced at growing tolerances, in one piece and chunk by
// chunk (a chunk for every slice pair, so that every island lies in a chunk border). A
// reduction that flattened a small shell would leave a double-sided sheet of no volume behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "platform/MessageBoxService.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"

namespace {

using namespace surface_volumes;

// The smallest volume a shell of the fixture may hold (mm³); the smallest, the reduced
// cavity of one voxel, holds some 8 · 10⁻⁴.
constexpr double kSmallestVolume = 1e-4;

TEST(SurfaceShells, EveryShellHoldsVolumeAndOnlyTheCavitiesAreNegative) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  RecordingProgressDisplay display;
  MProgress::Instance().SetDisplay(&display);

  VolumeSpec spec;
  spec.columns = 40;
  spec.rows = 36;
  spec.slices = 24;
  const std::string volume = scratch.File("mask.3dd");
  const std::string output = scratch.File("mask.stl");
  ASSERT_TRUE(WriteMaskVolume(volume, spec, RoughBallWithThinParts));
  struct Run {
    int32_t bufferMB, tolerance;
  };
  const Run runs[] = {{64, 0}, {64, 300}, {64, 1000}, {64, 3000}, {0, 300}, {0, 1000}, {0, 3000}};
  for (const Run& run : runs) {
    const int32_t bufferMB = run.bufferMB;
    const int32_t tolerance = run.tolerance;
    SCOPED_TRACE(std::to_string(tolerance) + (bufferMB == 0 ? " in chunks" : ""));
    MLyrMeshConvParams params;
    params.inputFile = volume.c_str();
    params.surfaceFile = output.c_str();
    params.xyStep = 1;
    params.firstSliceIndex = 0;
    params.lastSliceIndex = static_cast<uint16_t>(spec.slices - 1);
    params.reductionAngle = 450000;
    params.reductionIterations = 15;
    params.reductionBuffer = 16;
    params.reduce = tolerance != 0 ? 1 : 0;
    params.reductionTolerance = tolerance;
    ProgressBegin("Converting triangulated format", false);
    ASSERT_TRUE(MLyrMeshJob::BuildSurface(params, bufferMB, 0));
    ProgressEnd();

    const std::vector<StlShell> shells = ShellsOf(output);
    EXPECT_GE(shells.size(), 9u);
    int cavities = 0;
    for (const StlShell& shell : shells) {
      EXPECT_GE(std::fabs(shell.volume), kSmallestVolume) << shell.facets << " facets";
      if (shell.volume < 0.0) ++cavities;
    }
    EXPECT_EQ(cavities, 2);

    const AdmeshReport admesh = RunAdmesh(scratch, output);
    if (!admesh.ran) continue;
    EXPECT_EQ(admesh.degenerate, 0) << admesh.output;
    EXPECT_EQ(admesh.backwardsEdges, 0) << admesh.output;
  }
  MProgress::Instance().SetDisplay(nullptr);
}

}  // namespace
