// The STL files of the surface calculation, pinned byte for byte: a rough mask volume with thin
// parts and cavities (RoughBallWithThinParts) read from its 3DD file, built plain, mirrored,
// tilted, thinned, reduced in one piece and chunk by chunk. A change of the slice decoding, the
// marching cells, the streaming writer or the reduction must leave these files as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "platform/MessageBoxService.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "surface/tests/StlDigest.h"

namespace {

using namespace surface_volumes;

// Each case runs the whole path from a written volume to a finished STL file and reduces the
// result to one 64-bit digest, so a single changed byte shows up as a different number.
class BuildSurfaceDigestTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    MProgress::Instance().SetDisplay(&display_);
  }
  // MProgress is one shared instance that outlives the fixture; the display is detached here
  // because display_ is destroyed with the test.
  void TearDown() override { MProgress::Instance().SetDisplay(nullptr); }

  // The checks inside are EXPECT, not ASSERT, because a fatal assertion can only return from a
  // void function.
  uint64_t BuildDigest(const VolumeSpec& spec, uint16_t xyStep, uint16_t zSkip, int32_t tolerance,
                       int32_t bufferMB, uint16_t autoTrans) {
    const std::string volume = scratch_.File("mask.3dd");
    const std::string output = scratch_.File("mask.stl");
    EXPECT_TRUE(WriteMaskVolume(volume, spec, RoughBallWithThinParts));
    MLyrMeshConvParams params;
    params.inputFile = volume.c_str();
    params.surfaceFile = output.c_str();
    params.xyStep = xyStep;
    params.zSkip = zSkip;
    params.firstSliceIndex = 0;
    // The last slice is an index and is included: 24 slices give 0 to 23.
    params.lastSliceIndex = static_cast<uint16_t>(spec.slices - 1);
    params.reductionAngle = 450000;
    params.reductionIterations = 15;
    params.reductionBuffer = 16;
    // The tolerance doubles as the switch: 0 builds without reduction, any other value turns it
    // on.
    params.reduce = tolerance != 0 ? 1 : 0;
    params.reductionTolerance = tolerance;
    // The tilt is passed in 1/10000 degree, rounded to the nearest: 14.0 becomes 140000.
    params.tilt = static_cast<int32_t>(std::lround(spec.tilt * 10000.0));
    ProgressBegin("Converting triangulated format", false);
    EXPECT_TRUE(MLyrMeshJob::BuildSurface(params, bufferMB, autoTrans));
    ProgressEnd();
    return stl_digest::FileDigest(output);
  }

  test_files::ScratchDirectory scratch_;
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink scoped_{sink_};
  RecordingProgressDisplay display_;
};

TEST_F(BuildSurfaceDigestTest, SurfaceFilesStayByteForByteTheSame) {
  VolumeSpec plain;
  plain.columns = 40;
  plain.rows = 36;
  plain.slices = 24;
  // The variants are copies of `plain` with only the named properties changed, so a differing
  // digest points to that property.
  VolumeSpec mirrored = plain;
  mirrored.rightHanded = 0;
  VolumeSpec tilted = plain;
  tilted.tilt = 14.0f;
  tilted.gtZBase = 9.0f;
  tilted.gtYSize = 44.0f;
  struct Case {
    const char* name;
    VolumeSpec spec;
    uint16_t xyStep, zSkip;
    int32_t tolerance, bufferMB;
    uint16_t autoTrans;
    uint64_t expected;
  };
  // Values follow the field order: xyStep, zSkip, tolerance, bufferMB, autoTrans, digest. "placed"
  // differs from "plain" only in autoTrans, and "reduced in chunks" gets a buffer of 0 where the
  // other reduced cases get 64.
  const Case cases[] = {
      {"plain", plain, 1, 0, 0, 16, 0, 0xac3e951c535c1b6full},
      {"mirrored", mirrored, 1, 0, 0, 16, 0, 0xbb4e4adaefec61bbull},
      {"tilted", tilted, 1, 0, 0, 16, 0, 0xe6e5ada0271cdc21ull},
      {"thinned", plain, 2, 1, 0, 16, 0, 0x46fdd0a9c8ce734aull},
      {"placed", plain, 1, 0, 0, 16, 1, 0x3d8f23b2079efd0cull},
      {"reduced", plain, 1, 0, 300, 64, 0, 0x93a7673c3edf5cbfull},
      {"reduced in chunks", plain, 1, 0, 600, 0, 0, 0xb040ecbdec1946ceull},
      {"mirrored reduced", mirrored, 1, 0, 1000, 64, 0, 0xc98a446800105f2full},
  };
  for (const Case& c : cases) {
    const uint64_t digest =
        BuildDigest(c.spec, c.xyStep, c.zSkip, c.tolerance, c.bufferMB, c.autoTrans);
    // A mismatch prints the case and the digest found, and the remaining cases still run.
    EXPECT_EQ(digest, c.expected) << c.name << ": " << stl_digest::Hex(digest);
  }
}

}  // namespace
