#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "foundation/tests/ScopedThreads.h"
#include "platform/MessageBoxService.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

using namespace surface_volumes;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

constexpr double kPi = 3.14159265358979;
const char* const kRun = "Converting triangulated format";
const std::string kPrevious = "the previous output, which a failed run keeps";

class BuildSurfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    MProgress::Instance().SetDisplay(&display_);
  }
  void TearDown() override { MProgress::Instance().SetDisplay(nullptr); }

  std::string VolumePath() const { return scratch_.File("mask.3dd"); }
  std::string OutputPath() const { return scratch_.File("mask.stl"); }

  // A job record over all slices of the volume, without reduction.
  MLyrMeshConvParams Params(const VolumeSpec& spec) const {
    MLyrMeshConvParams params;
    params.inputFile = VolumePath().c_str();
    params.surfaceFile = OutputPath().c_str();
    params.xyStep = 1;
    params.zSkip = 0;
    params.firstSliceIndex = 0;
    params.lastSliceIndex = static_cast<uint16_t>(spec.slices - 1);
    params.reductionAngle = 450000;
    params.reductionIterations = 15;
    params.reductionBuffer = 16;
    return params;
  }
  static void ReduceWith(MLyrMeshConvParams& params, int32_t toleranceUnits) {
    params.reduce = 1;
    params.reductionTolerance = toleranceUnits;
  }

  bool Write(const VolumeSpec& spec, const MaskFunction& inside) {
    return WriteMaskVolume(VolumePath(), spec, inside);
  }

  // BuildSurface inside a progress run, as the job's run calls it.
  bool Build(const MLyrMeshConvParams& params, int32_t bufferMB = 16, uint16_t autoTrans = 0) {
    ProgressBegin(kRun, false);
    const bool built = MLyrMeshJob::BuildSurface(params, bufferMB, autoTrans);
    ProgressEnd();
    return built;
  }

  // The warning texts shown, without the writer's collapsed-triangle counts.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& box : sink_.Boxes())
      if (box.text.find("occurrences of collapsed triangles") == std::string::npos)
        texts.push_back(box.text);
    return texts;
  }
  // The distinct status texts shown, in order of first appearance.
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (const auto& update : display_.GetUpdates())
      if (std::find(texts.begin(), texts.end(), update.statusText) == texts.end())
        texts.push_back(update.statusText);
    return texts;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names = scratch_.Entries();
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Status(const char* step) { return std::string(kRun) + " (" + step + ")"; }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
  RecordingProgressDisplay display_;
};

void ExpectClosed(const MTriangleMesh& mesh) {
  const EdgeCount edges = CountEdges(mesh);
  EXPECT_GT(edges.edges, 0);
  EXPECT_EQ(edges.repeated, 0);
  EXPECT_EQ(edges.unpaired, 0);
}

void ExpectCountMatchesSize(const std::string& path) {
  const StlCounts counts = ReadCounts(path);
  ASSERT_GE(counts.size, 84);
  EXPECT_EQ((counts.size - 84) % 50, 0);
  EXPECT_EQ(counts.header, counts.fromSize);
}

// A sphere of radius 11 pixels (5.5 mm) in 0.5 mm slices, clear of every border.
VolumeSpec SphereSpec() {
  VolumeSpec spec;
  spec.columns = 30;
  spec.rows = 30;
  spec.slices = 28;
  return spec;
}
MaskFunction SphereMask() { return Sphere(14.5, 14.5, 13.5, 11.0, 1.0); }
double SphereVolume() { return 4.0 / 3.0 * kPi * std::pow(5.5, 3.0); }

// Every voxel of a 20 x 16 x 12 volume belongs to the mask; the export clears the outer frame of
// each slice, so the surface runs half a pixel inside the second pixel ring and the caps close
// it flat in the planes of the first and the last slice.
VolumeSpec FullSpec() {
  VolumeSpec spec;
  spec.columns = 20;
  spec.rows = 16;
  spec.slices = 12;
  spec.sliceDistance = 0.75f;
  return spec;
}
// The volume of that surface: the mask's columns and rows between the caps, less the corner
// each of the four vertical edges loses to the cell that cuts it off half a pixel each way.
double FullVolume(const VolumeSpec& spec) {
  const double p = spec.pixelSize;
  const double area = (spec.columns - 2) * p * (spec.rows - 2) * p - 4 * 0.5 * (p / 2) * (p / 2);
  return area * (spec.slices - 1) * spec.sliceDistance;
}

// --- The surface ------------------------------------------------------------------------------

TEST_F(BuildSurfaceTest, ASphereMaskBecomesAClosedOutwardSurfaceOfItsVolume) {
  const VolumeSpec spec = SphereSpec();
  ASSERT_TRUE(Write(spec, SphereMask()));
  ASSERT_TRUE(Build(Params(spec)));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl"}));
  ExpectCountMatchesSize(OutputPath());

  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
  ExpectClosed(mesh);
  EXPECT_NEAR(mesh.ComputeVolume(), SphereVolume(), 0.02 * SphereVolume());
  // Without AutoTrans every point keeps its slice's z: the sphere's centre lies at slice 13.5.
  const MMeshBox& box = mesh.Box();
  EXPECT_NEAR((box.minZ + box.maxZ) / 2.0, 10000.0 * (10.0 + 13.5 * 0.5), 2500.0);
  EXPECT_NEAR((box.minX + box.maxX) / 2.0, 10000.0 * 14.5 * 0.5, 2500.0);
}

TEST_F(BuildSurfaceTest, AMaskFillingTheVolumeToItsEndsIsClosedByTheCaps) {
  struct Case {
    const char* name;
    uint16_t step;
  };
  for (const Case& c : {Case{"full resolution", 1}, Case{"every second pixel", 2}}) {
    SCOPED_TRACE(c.name);
    const VolumeSpec spec = FullSpec();
    ASSERT_TRUE(Write(spec, Everything()));
    MLyrMeshConvParams params = Params(spec);
    params.xyStep = c.step;
    ASSERT_TRUE(Build(params));
    MTriangleMesh mesh;
    ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
    ExpectClosed(mesh);
    const MMeshBox& box = mesh.Box();
    // The caps lie in the planes of the first and the last slice.
    EXPECT_EQ(box.minZ, 100000);
    EXPECT_EQ(box.maxZ, 100000 + 11 * 7500);
    if (c.step == 1) {
      EXPECT_NEAR(mesh.ComputeVolume(), FullVolume(spec), 1e-4 * FullVolume(spec));
      EXPECT_EQ(box.minX, 2500);
      EXPECT_EQ(box.maxX, 92500);
    } else {
      // Cells of 1 mm over the 9 x 7 blocks inside the frame of far-outside values, which puts
      // the surface at the outer blocks themselves: about 8 mm x 6 mm.
      EXPECT_NEAR(mesh.ComputeVolume(), 8.0 * 6.0 * 11 * 0.75, 0.01 * 8.0 * 6.0 * 11 * 0.75);
      EXPECT_NEAR(box.minX, 10000, 50);
      EXPECT_NEAR(box.maxX, 90000, 50);
    }
  }
}

TEST_F(BuildSurfaceTest, AVolumeThatIsNotRightHandedIsMirroredInYAndStaysOutward) {
  VolumeSpec spec = FullSpec();
  ASSERT_TRUE(Write(spec, Everything()));
  ASSERT_TRUE(Build(Params(spec)));
  MTriangleMesh right;
  ASSERT_TRUE(ReadMesh(OutputPath(), right));

  spec.rightHanded = 0;
  ASSERT_TRUE(Write(spec, Everything()));
  ASSERT_TRUE(Build(Params(spec)));
  MTriangleMesh left;
  ASSERT_TRUE(ReadMesh(OutputPath(), left));

  ExpectClosed(left);
  EXPECT_NEAR(left.ComputeVolume(), right.ComputeVolume(), 1e-6 * right.ComputeVolume());
  // Rows 1 .. 14 hold the mask, the surface half a row outside them: y = row × 0.5 mm, and
  // mirrored y = 16 × 0.5 mm − row × 0.5 mm.
  EXPECT_EQ(right.Box().minY, 2500);
  EXPECT_EQ(right.Box().maxY, 72500);
  EXPECT_EQ(left.Box().minY, 80000 - 72500);
  EXPECT_EQ(left.Box().maxY, 80000 - 2500);
  EXPECT_EQ(left.Box().minX, right.Box().minX);
}

TEST_F(BuildSurfaceTest, TheSliceRangeIsLimitedToTheSlicesHoldingData) {
  VolumeSpec spec = FullSpec();
  // Data only in slices 3 .. 8.
  ASSERT_TRUE(Write(spec, [](int, int, int k) { return k >= 3 && k <= 8; }));
  ASSERT_TRUE(Build(Params(spec)));
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
  ExpectClosed(mesh);
  EXPECT_EQ(mesh.Box().minZ, 100000 + 3 * 7500);
  EXPECT_EQ(mesh.Box().maxZ, 100000 + 8 * 7500);
}

TEST_F(BuildSurfaceTest, AZSkipPairsEveryOtherSliceUpToTheLastReachable) {
  struct Case {
    uint16_t skip;
    uint16_t last;
    int lastUsed;
  };
  const Case cases[] = {{0, 11, 11}, {1, 11, 10}, {1, 10, 10}, {2, 11, 9}, {3, 11, 8}};
  const VolumeSpec spec = FullSpec();
  ASSERT_TRUE(Write(spec, Everything()));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip << ", last " << c.last);
    MLyrMeshConvParams params = Params(spec);
    params.zSkip = c.skip;
    params.lastSliceIndex = c.last;
    ASSERT_TRUE(Build(params));
    MTriangleMesh mesh;
    ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
    ExpectClosed(mesh);
    EXPECT_EQ(mesh.Box().minZ, 100000);
    EXPECT_EQ(mesh.Box().maxZ, 100000 + c.lastUsed * 7500);
  }
}

TEST_F(BuildSurfaceTest, AutoTransPutsTheLowerCapAtTheOriginAndTheSlicesTwoMillimetresAbove) {
  const VolumeSpec spec = FullSpec();
  ASSERT_TRUE(Write(spec, Everything()));
  MLyrMeshConvParams params = Params(spec);
  params.zBase = 50000;
  ASSERT_TRUE(Build(params, 16, 1));
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
  ExpectClosed(mesh);
  // The first slice lies at 5 mm + 2 mm, the last at 7 mm + 11 × 0.75 mm, the caps 2 mm
  // below and above. The caps hold −32000 and the slices distances of a few hundred, so the
  // ends of the surface lie just outside the first and the last slice, within the 2 mm.
  EXPECT_GT(mesh.Box().minZ, 50000 + 19000);
  EXPECT_LT(mesh.Box().minZ, 70000);
  EXPECT_GT(mesh.Box().maxZ, 70000 + 82500);
  EXPECT_LT(mesh.Box().maxZ, 70000 + 82500 + 1000);
  EXPECT_NEAR(mesh.ComputeVolume(), FullVolume(spec), 0.01 * FullVolume(spec));

  // Slices running downward: the stack still rises from the first slice, and the caps lie
  // below and above it as before.
  VolumeSpec downward = spec;
  downward.firstPosition = 30.0f;
  downward.sliceDistance = -0.75f;
  ASSERT_TRUE(Write(downward, Everything()));
  ASSERT_TRUE(Build(params, 16, 1));
  MTriangleMesh down;
  ASSERT_TRUE(ReadMesh(OutputPath(), down));
  ExpectClosed(down);
  EXPECT_EQ(down.Box().minZ, mesh.Box().minZ);
  EXPECT_EQ(down.Box().maxZ, mesh.Box().maxZ);
  EXPECT_NEAR(down.ComputeVolume(), mesh.ComputeVolume(), 1e-6 * mesh.ComputeVolume());
}

TEST_F(BuildSurfaceTest, ATiltedVolumeIsShearedInYAndCompressedInZ) {
  VolumeSpec spec = FullSpec();
  spec.tilt = 20.0f;
  spec.gtZBase = 10.0f;
  spec.gtYSize = 20.0f;
  ASSERT_TRUE(Write(spec, Everything()));
  MLyrMeshConvParams params = Params(spec);
  params.tilt = 200000;
  ASSERT_TRUE(Build(params));
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
  ExpectClosed(mesh);
  const double angle = 20.0 * kPi / 180.0;
  const double height = 11 * 0.75;
  EXPECT_NEAR(mesh.Box().minZ, 100000 * std::cos(angle), 2.0);
  EXPECT_NEAR(mesh.Box().maxZ, (100000 + height * 10000) * std::cos(angle), 2.0);
  // Points of the top cap lie (z − GT_Z_BASE) × −sin(tilt) off their row: the lowest y of the
  // volume is that of the top cap's first row.
  EXPECT_NEAR(mesh.Box().minY, 2500 - height * 10000 * std::sin(angle), 2.0);
  EXPECT_NEAR(mesh.ComputeVolume(), FullVolume(spec) * std::cos(angle), 1e-4 * FullVolume(spec));

  spec.tiltFields = false;
  ASSERT_TRUE(Write(spec, Everything()));
  std::filesystem::remove(OutputPath());
  EXPECT_FALSE(Build(params));
  EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

// --- Reduction ----------------------------------------------------------------------------------

TEST_F(BuildSurfaceTest, WithoutReductionNoOtherFileIsMade) {
  const VolumeSpec spec = SphereSpec();
  ASSERT_TRUE(Write(spec, SphereMask()));
  ASSERT_TRUE(Build(Params(spec)));
  EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl"}));
  EXPECT_EQ(StatusTexts(),
            (std::vector<std::string>{kRun, Status("Calculating Surface"), "Ready."}));
}

TEST_F(BuildSurfaceTest, ASmallModelIsReducedOnceWithoutAFinalReduction) {
  const VolumeSpec spec = FullSpec();
  ASSERT_TRUE(Write(spec, Everything()));
  ASSERT_TRUE(Build(Params(spec)));
  const StlCounts unreduced = ReadCounts(OutputPath());

  // Files in the output's directory that the calculation must leave alone.
  ASSERT_TRUE(test_files::WriteAll(scratch_.File("temp.stl"), "keep"));
  ASSERT_TRUE(test_files::WriteAll(scratch_.File("temp"), "keep"));
  MLyrMeshConvParams params = Params(spec);
  ReduceWith(params, 100);
  display_.ClearUpdates();
  // A chunk limit above the model and the 170000 facets held back for the last pair.
  ASSERT_TRUE(Build(params, 64));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{kRun, Status("Calculating Surface"),
                                                     Status("Triangle Reduction"), "Ready."}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl", "temp", "temp.stl"}));
  EXPECT_EQ(test_files::ReadAll(scratch_.File("temp.stl")), "keep");
  EXPECT_EQ(test_files::ReadAll(scratch_.File("temp")), "keep");

  ExpectCountMatchesSize(OutputPath());
  const StlCounts reduced = ReadCounts(OutputPath());
  EXPECT_LT(reduced.header, unreduced.header / 4);
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
  ExpectClosed(mesh);
  EXPECT_NEAR(mesh.ComputeVolume(), FullVolume(spec), 1e-4 * FullVolume(spec));
}

TEST_F(BuildSurfaceTest, ALargeModelIsReducedChunkByChunkIntoOneClosedSurface) {
  struct Case {
    const char* name;
    int32_t bufferMB;
    int32_t tolerance;
    bool finalReduction;
  };
  // 1 MB: chunks of 5991 facets, a final pass only below 299593 bytes, which the output does
  // not reach; 2 MB: chunks of 11983 facets and a final pass below 599186 bytes; 0 MB: every
  // pair is a chunk of its own and no final pass runs.
  const Case cases[] = {
      {"1 MB", 1, 200, false},
      {"2 MB", 2, 1000, true},
      {"0 MB", 0, 1000, false},
  };
  VolumeSpec spec;
  spec.columns = 56;
  spec.rows = 56;
  spec.slices = 54;
  ASSERT_TRUE(Write(spec, Sphere(27.5, 27.5, 26.5, 24.0, 1.0)));
  ASSERT_TRUE(Build(Params(spec)));
  const int64_t unreduced = ReadCounts(OutputPath()).header;
  const double volume = 4.0 / 3.0 * kPi * std::pow(12.0, 3.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MLyrMeshConvParams params = Params(spec);
    ReduceWith(params, c.tolerance);
    display_.ClearUpdates();
    ASSERT_TRUE(Build(params, c.bufferMB));
    EXPECT_TRUE(Warnings().empty());
    std::vector<std::string> expected = {kRun, Status("Calculating Surface"),
                                         Status("Triangle Reduction")};
    if (c.finalReduction) expected.push_back(Status("Final Reduction"));
    expected.push_back("Ready.");
    EXPECT_EQ(StatusTexts(), expected);
    EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl"}));
    ExpectCountMatchesSize(OutputPath());
    EXPECT_LT(ReadCounts(OutputPath()).header, unreduced);

    MTriangleMesh mesh;
    ASSERT_TRUE(ReadMesh(OutputPath(), mesh));
    ExpectClosed(mesh);
    EXPECT_NEAR(mesh.ComputeVolume(), volume, 0.02 * volume);
  }
}

TEST_F(BuildSurfaceTest, ChunksReducedOnWorkerThreadsGiveTheSameSurfaceAsOneThread) {
  // 0 MB: every pair is a chunk of its own, so several chunks are reduced at once.
  VolumeSpec spec;
  spec.columns = 56;
  spec.rows = 56;
  spec.slices = 30;
  ASSERT_TRUE(Write(spec, Sphere(27.5, 27.5, 14.5, 12.0, 1.0)));
  MLyrMeshConvParams params = Params(spec);
  ReduceWith(params, 1000);
  std::string one;
  {
    ScopedThreads threads(std::string("1"));
    ASSERT_TRUE(Build(params, 0));
    one = test_files::ReadAll(OutputPath());
  }
  ASSERT_GT(one.size(), size_t(84 + 50 * 1000));
  for (const char* count : {"2", "8"}) {
    SCOPED_TRACE(std::string(count) + " threads");
    ScopedThreads threads{std::string(count)};
    display_.ClearUpdates();
    ASSERT_TRUE(Build(params, 0));
    EXPECT_TRUE(test_files::ReadAll(OutputPath()) == one);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{kRun, Status("Calculating Surface"),
                                                       Status("Triangle Reduction"), "Ready."}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl"}));
  }
}

// --- Failures -----------------------------------------------------------------------------------

TEST_F(BuildSurfaceTest, AnAreaOfTooFewSlicesGivesNoFile) {
  struct Case {
    const char* name;
    uint16_t first;
    uint16_t last;
    uint16_t skip;
    int dataFrom;
    int dataTo;
  };
  const Case cases[] = {
      {"three slices requested", 4, 6, 0, 0, 11},
      {"last before first", 9, 2, 0, 0, 11},
      {"one slice holds data", 0, 11, 0, 5, 5},
      {"the data lie outside the range", 0, 5, 0, 7, 11},
      {"the skip passes the last slice", 0, 11, 11, 0, 11},
  };
  const VolumeSpec spec = FullSpec();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(spec, [&](int, int, int k) { return k >= c.dataFrom && k <= c.dataTo; }));
    sink_ = ScriptMessageBoxSink();
    MLyrMeshConvParams params = Params(spec);
    params.firstSliceIndex = c.first;
    params.lastSliceIndex = c.last;
    params.zSkip = c.skip;
    EXPECT_FALSE(Build(params));
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{"Area to calculate is too small (" + VolumePath() + ")"});
    EXPECT_EQ(Files(), std::vector<std::string>{"mask.3dd"});
  }
}

TEST_F(BuildSurfaceTest, AFailureLeavesNoFileAtTheOutputAndNoIntermediateFile) {
  struct Case {
    const char* name;
    bool reduce;
    uint16_t written;  // slices written of 12
    const char* warning;
  };
  const Case cases[] = {
      {"a slice is missing", false, 7, "End of the 3dd file"},
      {"a slice is missing while reducing", true, 7, "End of the 3dd file"},
      {"the last slice is missing while reducing", true, 11, "End of the 3dd file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VolumeSpec spec = FullSpec();
    spec.writtenSlices = c.written;
    ASSERT_TRUE(Write(spec, Everything()));
    sink_ = ScriptMessageBoxSink();
    MLyrMeshConvParams params = Params(spec);
    if (c.reduce) ReduceWith(params, 100);
    EXPECT_FALSE(Build(params, 0));
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
    EXPECT_EQ(Files(), std::vector<std::string>{"mask.3dd"});
    // A previous output stays as it was.
    ASSERT_TRUE(test_files::WriteAll(OutputPath(), kPrevious));
    EXPECT_FALSE(Build(params, 0));
    EXPECT_EQ(test_files::ReadAll(OutputPath()), kPrevious);
    EXPECT_EQ(Files(), (std::vector<std::string>{"mask.3dd", "mask.stl"}));
    std::remove(OutputPath().c_str());
  }
}

// A sphere whose surface takes some 4 MB unreduced, more than the small volume below holds.
VolumeSpec LargeSpec() {
  VolumeSpec spec;
  spec.columns = 120;
  spec.rows = 120;
  spec.slices = 60;
  return spec;
}
MaskFunction LargeSphere() { return Sphere(60, 60, 30, 50, 1.0); }

// The surface job with and without reduction into `directory`, where a previous output lies:
// it fails, the previous output is byte for byte what it was and nothing else is left there.
void ExpectPreviousOutputKept(const std::string& directory,
                              const std::function<bool(const MLyrMeshConvParams&)>& build,
                              MLyrMeshConvParams params) {
  const std::string output = directory + "/mask.stl";
  params.surfaceFile = output.c_str();
  for (const bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "with reduction" : "without reduction");
    ASSERT_TRUE(test_files::WriteAll(output, kPrevious));
    params.reduce = reduce ? 1 : 0;
    params.reductionTolerance = reduce ? 100 : 0;
    EXPECT_FALSE(build(params));
    EXPECT_EQ(test_files::ReadAll(output), kPrevious);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"mask.stl"});
  }
}

TEST_F(BuildSurfaceTest, AFileSizeLimitKeepsThePreviousOutput) {
  const VolumeSpec spec = LargeSpec();
  ASSERT_TRUE(Write(spec, LargeSphere()));
  const std::string directory = scratch_.File("out");
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  test_files::FileSizeLimit limit(1 << 20);
  ExpectPreviousOutputKept(
      directory, [&](const MLyrMeshConvParams& p) { return Build(p); }, Params(spec));
}

TEST_F(BuildSurfaceTest, AFullVolumeKeepsThePreviousOutput) {
  const VolumeSpec spec = LargeSpec();
  ASSERT_TRUE(Write(spec, LargeSphere()));
  const std::string directory = scratch_.File("small");
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  ExpectPreviousOutputKept(
      directory, [&](const MLyrMeshConvParams& p) { return Build(p); }, Params(spec));
  EXPECT_EQ(::umount2(directory.c_str(), MNT_DETACH), 0);
}

TEST_F(BuildSurfaceTest, AnOutputThatCannotBeWrittenIsReported) {
  const VolumeSpec spec = FullSpec();
  ASSERT_TRUE(Write(spec, Everything()));
  for (const bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "with reduction" : "without reduction");
    sink_ = ScriptMessageBoxSink();
    MLyrMeshConvParams params = Params(spec);
    if (reduce) ReduceWith(params, 100);
    const std::string output = scratch_.File("missing/mask.stl");
    params.surfaceFile = output.c_str();
    EXPECT_FALSE(Build(params));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Cannot write stl file. (" + output +
                                                   ": No such file or directory)"});
    EXPECT_EQ(Files(), std::vector<std::string>{"mask.3dd"});
  }
}

TEST_F(BuildSurfaceTest, AVolumeThatCannotBeOpenedGivesNoFile) {
  const VolumeSpec spec = FullSpec();
  MLyrMeshConvParams params = Params(spec);
  EXPECT_FALSE(Build(params));
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Unable to open 3D File (" + VolumePath() +
                                                 ": No such file or directory)"});
  EXPECT_TRUE(Files().empty());
}

// --- Outside checks --------------------------------------------------------------------------

TEST_F(BuildSurfaceTest, AdmeshFindsTheSphereAndTheBoxClosedWithTheirVolumes) {
  if (!test_files::IsInstalled(kAdmesh)) GTEST_SKIP() << "admesh is not installed";
  struct Case {
    const char* name;
    VolumeSpec spec;
    MaskFunction mask;
    double volume;
  };
  const Case cases[] = {
      {"sphere", SphereSpec(), SphereMask(), SphereVolume()},
      {"box", FullSpec(), Everything(), FullVolume(FullSpec())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(c.spec, c.mask));
    ASSERT_TRUE(Build(Params(c.spec)));
    const AdmeshReport report = RunAdmesh(scratch_, OutputPath());
    ASSERT_TRUE(report.ran) << report.output;
    EXPECT_EQ(report.facets, ReadCounts(OutputPath()).header);
    EXPECT_EQ(report.disconnected, 0) << report.output;
    EXPECT_EQ(report.degenerate, 0) << report.output;
    EXPECT_EQ(report.backwardsEdges, 0) << report.output;
    EXPECT_NEAR(report.volume, c.volume, 0.02 * c.volume) << report.output;
  }
}

}  // namespace
