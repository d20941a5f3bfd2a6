#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "cad/tests/IgesTestSupport.h"
#include "platform/MessageBoxService.h"
#include "rapid/LayerConversion.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "slices/contours/MFixParams.h"
#include "slices/tests/LayerFileFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using namespace surface_volumes;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

constexpr double kPi = 3.14159265358979;
// The sphere: 48 × 48 pixels of 0.5 mm, 40 slices 0.5 mm apart from 10 mm, centre at slice 20
// (20 mm), radius 8 pixels (4 mm).
constexpr double kCentreZ = 20.0;
constexpr double kRadius = 4.0;

// The signed area (mm²) of the closed contours of a layer: outer ones count, holes subtract.
double LayerArea(const MSliceLayer& layer) {
  double area = 0.0;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    double twice = 0.0;
    for (int32_t i = 0; i < p->count; ++i) {
      const int32_t j = (i + 1) % p->count;
      twice += double(p->X(i)) * p->Y(j) - double(p->X(j)) * p->Y(i);
    }
    area += std::fabs(twice) / 2.0 * (p->outer == 0 ? -1.0 : 1.0);
  }
  return area * 1e-8;
}

class LayerConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    MProgress::Instance().SetDisplay(&display_);
    VolumeSpec spec;
    spec.columns = 48;
    spec.rows = 48;
    spec.slices = 40;
    ASSERT_TRUE(WriteMaskVolume(Volume(), spec, Sphere(24, 24, 20, 8, 1)));
  }
  void TearDown() override { MProgress::Instance().SetDisplay(nullptr); }

  std::string Volume() const { return scratch_.File("sphere.3dd"); }
  std::string Output(const char* extension) const {
    return scratch_.File(std::string("sphere") + extension);
  }

  // A job over the whole volume, built upward from a first layer at 10 mm, 0.25 mm layers.
  template <typename Job>
  void Fill(Job& job) {
    job.inputs.emplace_back(Volume().c_str());
    job.outputs.emplace_back(Output(".out").c_str());
    job.colourFlags.push_back(0);
    job.lowestZ = 10.0f;
    job.highestZ = 29.5f;
    MLyrLayerConvParams& p = job.params;
    p.zBase = 100000;
    p.layerThickness = 2500;
    p.xyStep = 1;
    p.scale = 10000;
    p.offsetX = 50000;
    p.offsetY = 50000;
    p.firstPosition = 10.0f;
    p.lastPosition = 29.5f;
    p.slice.flag1 = 0;
  }

  test_files::ScratchDirectory scratch_;
  RecordingProgressDisplay display_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
};

// Per layer the traced area against the sphere's section, within a ring of one pixel.
void ExpectSphereLayers(const layer_files_test::ReadBack& read, double offsetZ) {
  ASSERT_TRUE(read.scanned) << read.error;
  ASSERT_GE(read.layers.size(), 20u);
  for (const auto& layer : read.layers) {
    const double q = layer->z * 1e-4 + offsetZ;  // position in the volume
    const double r2 = kRadius * kRadius - (q - kCentreZ) * (q - kCentreZ);
    // Near the poles the slices of the mask step by whole pixels: the section is its own size.
    if (r2 < 4.0) continue;
    const double expected = kPi * r2;
    const double ring = 2.0 * kPi * std::sqrt(r2) * 0.5 + 0.25;
    EXPECT_NEAR(LayerArea(*layer), expected, ring) << "at " << q << " mm";
  }
}

TEST_F(LayerConversionTest, ASphereBecomesCliLayersOfItsSections) {
  MLyrCliJob job;
  Fill(job);
  ASSERT_TRUE(job.Run());
  EXPECT_TRUE(sink_.Boxes().empty());
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  ExpectSphereLayers(read, 0.0);
  // 19.5 mm of slices in 0.25 mm layers from 10 mm: heights grow by one layer thickness.
  for (size_t i = 1; i < read.layers.size(); ++i) {
    EXPECT_EQ((read.layers[i]->z - read.layers[0]->z) % 2500, 0);
  }
  // Heights without contours write no layer: the first layer lies near the sphere's bottom.
  EXPECT_GT(read.layers.front()->z, 150000);
  EXPECT_LT(read.layers.back()->z, 250000);
}

TEST_F(LayerConversionTest, EveryLayerFormatReadsBackWithTheSameLayers) {
  MLyrCliJob cli;
  Fill(cli);
  ASSERT_TRUE(cli.Run());
  const layer_files_test::ReadBack reference = layer_files_test::ReadClassFile(0, Output(".cli"));
  ASSERT_TRUE(reference.scanned);

  struct Case {
    uint16_t type;
    const char* extension;
    MLyrJob* job;
  };
  MLyrSliJob sli;
  MLyrSlcJob slc;
  MLyrSslJob ssl;
  MLyrFsJob fs;
  const Case cases[] = {
      {3, ".sli", &sli},
      {4, ".slc", &slc},
      {5, ".ssl", &ssl},
      {6, ".f&s", &fs},
  };
  for (const Case& c : cases) {
    Fill(*c.job);
    ASSERT_TRUE(c.job->Run()) << c.extension;
    const layer_files_test::ReadBack read =
        layer_files_test::ReadClassFile(c.type, Output(c.extension));
    ASSERT_TRUE(read.scanned) << c.extension << ": " << read.error;
    ASSERT_EQ(read.layers.size(), reference.layers.size()) << c.extension;
    for (size_t i = 0; i < read.layers.size(); ++i) {
      // SSL holds heights in inches with four decimals.
      EXPECT_NEAR(read.layers[i]->z, reference.layers[i]->z, 260) << c.extension << " " << i;
      EXPECT_NEAR(LayerArea(*read.layers[i]), LayerArea(*reference.layers[i]), 1.0)
          << c.extension << " " << i;
    }
  }
  EXPECT_EQ(fs.params.slice.resolution, 40);
  EXPECT_TRUE(IsBoxStl(Output(".stl").c_str()));
}

TEST_F(LayerConversionTest, FourLayersPerSliceIntervalFromEqualSlices) {
  for (const uint16_t interpolation : {0, 1}) {
    MLyrCliJob job;
    Fill(job);
    job.params.layerThickness = 1250;  // four per 0.5 mm interval
    job.params.interpolation = interpolation;
    ASSERT_TRUE(job.Run()) << interpolation;
    const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
    ExpectSphereLayers(read, 0.0);
    for (size_t i = 1; i < read.layers.size(); ++i) {
      EXPECT_EQ(read.layers[i]->z - read.layers[i - 1]->z, 1250) << interpolation << " " << i;
    }
  }
}

TEST_F(LayerConversionTest, EqualFirstAndLastSlicesGiveOnlyTheHeader) {
  MLyrCliJob job;
  Fill(job);
  job.params.lastPosition = job.params.firstPosition;
  ASSERT_TRUE(job.Run());
  const std::string bytes = test_files::ReadAll(Output(".cli"));
  EXPECT_EQ(bytes.size(), 226u);
  EXPECT_NE(bytes.find("$$LAYERS/000000"), std::string::npos) << bytes;
}

TEST_F(LayerConversionTest, ZBasesFollowTheCommonScale) {
  // The job's lowest z lies 20 mm below the volume's first slice: the layers start 20 mm up.
  MLyrCliJob job;
  Fill(job);
  job.lowestZ = -10.0f;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.params.zBase, 300000);
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  ExpectSphereLayers(read, -20.0);
}

TEST_F(LayerConversionTest, TheFilterLeavesTheFixerParametersAsTheyWere) {
  const MFixParams before = FixParams();
  MLyrCliJob job;
  Fill(job);
  job.useFilter = 1;
  job.contractionLength = 0.05f;
  job.outOfLineDistance = 0.07f;
  // Every contour here is longer than the inner limit and shorter than the overall one of 30
  // mm, so only a filter that applies each limit to its own contours keeps the outer ones.
  job.minInnerContourLength = 30.0f;
  job.minContourLength = 3.0f;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(FixParams().filterStatus, before.filterStatus);
  EXPECT_EQ(FixParams().further[0], before.further[0]);
  EXPECT_EQ(FixParams().further[1], before.further[1]);
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  ASSERT_TRUE(read.scanned);
  EXPECT_GE(read.layers.size(), 20u);
}

TEST_F(LayerConversionTest, AStoppedConversionLeavesThePreviousFiles) {
  ASSERT_TRUE(test_files::WriteAll(Output(".cli"), "previous cli"));
  ASSERT_TRUE(test_files::WriteAll(Output(".sli"), "previous sli"));
  ASSERT_TRUE(test_files::WriteAll(Output(".stl"), "previous stl"));
  struct Case {
    const char* what;
    void (*change)(MLyrJob&);
  };
  const Case cases[] = {
      {"layer thickness 0", [](MLyrJob& j) { j.params.layerThickness = 0; }},
      {"negative thickness", [](MLyrJob& j) { j.params.layerThickness = -5; }},
      {"resolution 0", [](MLyrJob& j) { j.params.slice.resolution = 0; }},
      {"scale 0", [](MLyrJob& j) { j.params.scale = 0; }},
      {"xy step 0", [](MLyrJob& j) { j.params.xyStep = 0; }},
      {"xy step 256", [](MLyrJob& j) { j.params.xyStep = 256; }},
      {"no volume", [](MLyrJob& j) { j.inputs[0] = "/nonexistent/sphere.3dd"; }},
      {"extents", [](MLyrJob& j) { j.params.slice.resolution = 65535; }},
      {"out of range", [](MLyrJob& j) { j.params.offsetX = -200000; }},
  };
  for (const Case& c : cases) {
    MLyrCliJob cli;
    Fill(cli);
    c.change(cli);
    sink_ = ScriptMessageBoxSink();
    EXPECT_FALSE(cli.Run()) << c.what;
    EXPECT_FALSE(sink_.Boxes().empty()) << c.what;
    EXPECT_EQ(test_files::ReadAll(Output(".cli")), "previous cli") << c.what;
    MLyrSliJob sli;
    Fill(sli);
    c.change(sli);
    EXPECT_FALSE(sli.Run()) << c.what;
    EXPECT_EQ(test_files::ReadAll(Output(".sli")), "previous sli") << c.what;
  }
  // An STL that is not a box beside the SLI output is kept.
  MLyrSliJob sli;
  Fill(sli);
  sink_ = ScriptMessageBoxSink();
  EXPECT_TRUE(sli.Run());
  EXPECT_EQ(test_files::ReadAll(Output(".stl")), "previous stl");
  ASSERT_EQ(sink_.Boxes().size(), 1u);
  EXPECT_NE(sink_.Boxes()[0].text.find("is kept"), std::string::npos);
  for (const std::string& entry : scratch_.Entries()) {
    EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
  }
}

TEST_F(LayerConversionTest, AVolumeWithoutSlicesIsAFailedInput) {
  VolumeSpec spec;
  spec.slices = 6;
  spec.writtenSlices = 0;
  const std::string empty = scratch_.File("empty.3dd");
  ASSERT_TRUE(WriteMaskVolume(empty, spec, Everything()));
  MLyrCliJob job;
  Fill(job);
  job.inputs[0] = empty.c_str();
  EXPECT_FALSE(job.Run());
  EXPECT_FALSE(sink_.Boxes().empty());
  EXPECT_FALSE(MFileName(Output(".cli").c_str()).Exists());

  // The engine itself, given slice numbers of a volume that has none.
  MLyrLayerConvParams params = job.params;
  params.inputFile = empty.c_str();
  params.slice.sliceFileName = Output(".cli").c_str();
  params.slice.layerThickness = 2500;
  params.firstSliceIndex = 0;
  params.lastSliceIndex = 5;
  sink_ = ScriptMessageBoxSink();
  EXPECT_FALSE(MLyrJob::ConvertLayers(MLyrJob::kCliFormat, params));
  EXPECT_FALSE(sink_.Boxes().empty());
  EXPECT_FALSE(MFileName(Output(".cli").c_str()).Exists());
}

TEST_F(LayerConversionTest, ARunGoesOnAfterAFailedInput) {
  MLyrSslJob job;
  Fill(job);
  job.inputs.insert(job.inputs.begin(), MFileName(scratch_.File("missing.3dd").c_str()));
  job.outputs.insert(job.outputs.begin(), MFileName(scratch_.File("missing.out").c_str()));
  job.colourFlags.push_back(0);
  EXPECT_FALSE(job.Run());
  EXPECT_FALSE(MFileName(scratch_.File("missing.ssl").c_str()).Exists());
  const std::string ssl = test_files::ReadAll(Output(".ssl"));
  EXPECT_EQ(ssl.substr(0, 8), "Slice V0");
  EXPECT_EQ(ssl.substr(ssl.size() - 4), "END\n");
  EXPECT_NE(ssl.find(Output(".ssl")), std::string::npos);
}

TEST_F(LayerConversionTest, IgesHasOneCurvePerContour) {
  MLyrIgesJob job;
  Fill(job);
  ASSERT_TRUE(job.Run());
  const std::string iges = test_files::ReadAll(Output(".igs"));
  ASSERT_FALSE(iges.empty());
  MLyrCliJob cli;
  Fill(cli);
  ASSERT_TRUE(cli.Run());
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  int64_t contours = 0;
  for (const auto& layer : read.layers) contours += layer->polylines.count;
  // Two directory records per curve, each in its own 81-byte line marked 'D'.
  int64_t directory = 0;
  for (size_t at = 72; at < iges.size(); at += 81) directory += iges[at] == 'D';
  EXPECT_EQ(directory, 2 * contours);
  EXPECT_EQ(iges[iges.size() - 9], 'T');

  // Our record check and OpenCASCADE's reader: one closed wire at one height per contour.
  ExpectReadableIges(Output(".igs"), IgesLayout::kContour, int32_t(contours));
}

// The centre of the closed contours' area (mm), outer contours counting, holes subtracting.
double CentroidY(const MSliceLayer& layer) {
  double area = 0.0;
  double moment = 0.0;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    double a = 0.0;
    double m = 0.0;
    for (int32_t i = 0; i < p->count; ++i) {
      const int32_t j = (i + 1) % p->count;
      const double cross = double(p->X(i)) * p->Y(j) - double(p->X(j)) * p->Y(i);
      a += cross;
      m += cross * (double(p->Y(i)) + p->Y(j));
    }
    area += a / 2.0;
    moment += m / 6.0;
  }
  return area == 0.0 ? 0.0 : moment / area * 1e-4;
}

TEST_F(LayerConversionTest, ADownwardBuildStillGrowsFromTheFirstLayer) {
  MLyrCliJob job;
  Fill(job);
  job.params.firstPosition = 29.5f;
  job.params.lastPosition = 10.0f;
  // Built downward from a right-handed volume the layers are mirrored about the centre.
  job.params.centreX = 120000;
  job.params.centreY = 120000;
  ASSERT_TRUE(job.Run());
  EXPECT_EQ(job.params.zBase, 100000);
  EXPECT_EQ(job.params.slice.flipY, 1);
  EXPECT_EQ(job.params.slice2.flipY, 1);
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  // Height z mm is the volume's 39.5 - z; the sphere is symmetric about 20 mm.
  ExpectSphereLayers(read, 0.5);
  for (size_t i = 1; i < read.layers.size(); ++i) {
    EXPECT_GT(read.layers[i]->z, read.layers[i - 1]->z);
  }
}

TEST_F(LayerConversionTest, AGantryTiltShiftsTheLayersAndShrinksTheHeight) {
  MLyrCliJob job;
  Fill(job);
  job.params.offsetY = 100000;
  job.params.tilt = 100000;  // 10 degrees
  ASSERT_TRUE(job.Run());
  const layer_files_test::ReadBack read = layer_files_test::ReadClassFile(0, Output(".cli"));
  ASSERT_GE(read.layers.size(), 20u);
  const double t = std::tan(-10.0 * kPi / 180.0);
  const double c = std::cos(-10.0 * kPi / 180.0);
  for (const auto& layer : read.layers) {
    const double z = layer->z * 1e-4;
    // The sphere's centre row lies at 12 mm, moved by 10 mm and by tan θ per mm of height.
    EXPECT_NEAR(CentroidY(*layer), 22.0 + t * z, 0.3) << z;
    // Heights are the volume's distances times cos θ.
    const double q = 10.0 + (z - 10.0) / c;
    EXPECT_LE(std::fabs(q - kCentreZ), kRadius + 0.5) << z;
  }
}

TEST_F(LayerConversionTest, HatchOffsetsAlternateOverLayersAndInputs) {
  MLyrCliJob one;
  Fill(one);
  one.params.slice.flag1 = 1;
  ASSERT_TRUE(one.Run());
  const size_t layers = layer_files_test::ReadClassFile(0, Output(".cli")).layers.size();
  ASSERT_GT(layers, 0u);
  EXPECT_EQ(one.params.slice.hatchOffsetX, layers % 2 == 1 ? 0 : 1500);

  MLyrCliJob two;
  Fill(two);
  two.inputs.push_back(two.inputs[0]);
  two.outputs.emplace_back(scratch_.File("second.out").c_str());
  two.colourFlags.push_back(0);
  two.params.slice.flag1 = 1;
  ASSERT_TRUE(two.Run());
  EXPECT_EQ(two.params.slice.hatchOffsetX, 1500);  // 2 × layers changes
  EXPECT_TRUE(MFileName(scratch_.File("second.cli").c_str()).Exists());
}

TEST_F(LayerConversionTest, LabelModesWithoutLabelsMakeNoLabelFile) {
  for (const uint8_t mode : {1, 2, 3}) {
    MLyrSlcJob job;
    Fill(job);
    job.params.labelMode = mode;
    ASSERT_TRUE(job.Run()) << int(mode);
    EXPECT_FALSE(MFileName(scratch_.File("l_sphere.slc").c_str()).Exists()) << int(mode);
  }
}

TEST(BoxStl, TwelveOutwardFacets) {
  test_files::ScratchDirectory scratch;
  const std::string path = scratch.File("box.stl");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WriteBoxStl(file, 0, 2, 0, 3, 0, 4));
  std::fclose(file);
  EXPECT_TRUE(IsBoxStl(path.c_str()));
  MTriangleMesh mesh;
  ASSERT_TRUE(ReadMesh(path, mesh));
  const EdgeCount edges = CountEdges(mesh);
  EXPECT_EQ(edges.unpaired, 0);
  if (test_files::IsInstalled(kAdmesh)) {
    const AdmeshReport report = RunAdmesh(scratch, path);
    ASSERT_TRUE(report.ran) << report.output;
    EXPECT_EQ(report.facets, 12);
    EXPECT_EQ(report.backwardsEdges, 0);
    EXPECT_NEAR(report.volume, 24.0, 1e-3);
  }
}

TEST(SwapImageData, ExchangesPixelsAndSizesOnly) {
  MImage32 a;
  MImage32 b;
  ASSERT_TRUE(a.Allocate(2, 3));
  a.GetPixels()[0] = 7;
  a.SetPositionTag(11);
  b.SetPositionTag(22);
  SwapImageData(a, b);
  EXPECT_EQ(a.GetPixels(), nullptr);
  EXPECT_EQ(a.GetRows(), 0);
  ASSERT_NE(b.GetPixels(), nullptr);
  EXPECT_EQ(b.GetRows(), 2);
  EXPECT_EQ(b.GetColumns(), 3);
  EXPECT_EQ(b.GetPixels()[0], 7);
  EXPECT_EQ(a.GetPositionTag(), 11u);
  EXPECT_EQ(b.GetPositionTag(), 22u);
}

}  // namespace
