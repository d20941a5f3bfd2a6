#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "platform/MessageBoxService.h"
#include "rapid/BatchJobFile.h"
#include "rapid/JobFileStream.h"
#include "rapid/MHistoryFile.h"
#include "rapid/MPyloJob.h"
#include "rapid/SupportPath.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "surface/tests/TestFiles.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

struct Rect {
  int32_t x0, y0, x1, y1;
};

// A T shape lying along x: a stem 6 mm wide under a bar 20 mm long, both 8 mm deep, the bar
// reaching 7 mm beyond the stem on either side. Layers every 0.25 mm from z = 7 mm.
constexpr Rect kStem{70000, 30000, 130000, 110000};
constexpr Rect kBar{0, 30000, 200000, 110000};
constexpr int32_t kZFirst = 70000;
constexpr int32_t kT = 2500;
constexpr int kStemLayers = 7;
constexpr int kBarLayers = 6;
constexpr int32_t kBarBottom = kZFirst + kStemLayers * kT;
constexpr int32_t kTop = kZFirst + (kStemLayers + kBarLayers - 1) * kT;
// The grid the generation derives from the part's box with spacings of 4 mm: its lines lie at
// 20000 + k · 40000 in both directions.
constexpr int32_t kSpacing = 40000;
bool OnGrid(int32_t v) { return ((int64_t(v) - 20000) % kSpacing + kSpacing) % kSpacing == 0; }

MPolyline* Rectangle(const Rect& r) {
  const int32_t xy[8] = {r.x0, r.y0, r.x1, r.y0, r.x1, r.y1, r.x0, r.y1};
  MPolyline* p = new MPolyline;
  p->SetPoints(xy, 4);
  p->kind = kPolylineClosed;
  p->outer = kPolylineOuter;
  return p;
}

struct Segment {
  int32_t x1, y1, x2, y2;
};

bool operator<(const Segment& a, const Segment& b) {
  return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
}
bool operator==(const Segment& a, const Segment& b) {
  return std::tie(a.x1, a.y1, a.x2, a.y2) == std::tie(b.x1, b.y1, b.x2, b.y2);
}

struct ReadLayer {
  int32_t z = 0;
  std::vector<Segment> segments;
};

// The walls of a layer, each from its lower end, sorted.
std::vector<Segment> Walls(const ReadLayer& layer) {
  std::vector<Segment> walls = layer.segments;
  for (Segment& s : walls) {
    if (std::tie(s.x2, s.y2) < std::tie(s.x1, s.y1)) s = {s.x2, s.y2, s.x1, s.y1};
  }
  std::sort(walls.begin(), walls.end());
  return walls;
}

// The length of [a0, a1] ∩ [b0, b1].
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  if (a0 > a1) std::swap(a0, a1);
  return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// How far an axis-parallel segment runs inside the rectangle.
int64_t Inside(const Segment& s, const Rect& r) {
  if (s.x1 == s.x2) return s.x1 > r.x0 && s.x1 < r.x1 ? Overlap(s.y1, s.y2, r.y0, r.y1) : 0;
  if (s.y1 == s.y2) return s.y1 > r.y0 && s.y1 < r.y1 ? Overlap(s.x1, s.x2, r.x0, r.x1) : 0;
  return 0;
}

Rect Grown(const Rect& r, int32_t d) { return {r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d}; }

class SupportJobTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr) oldTmp_ = tmp, hadTmp_ = true;
    // The store's history file is made in the temporary directory: this one.
    setenv("TMPDIR", scratch_.File("").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // The T part as a layer file of `type`, written from the top down.
  std::string WritePart(uint16_t type, const std::string& name, int layers = -1) {
    const std::string path = scratch_.File(name);
    std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
    MSliceParams params(MSliceParams::kPartKind);
    params.resolution = 100;
    file->SetParameters(params);
    EXPECT_TRUE(file->OpenWrite(MFileName(path.c_str())) && file->WriteHeader());
    const int n = layers < 0 ? kStemLayers + kBarLayers : layers;
    for (int i = n - 1; i >= 0; --i) {
      MSliceLayer layer;
      layer.z = kZFirst + i * kT;
      layer.polylines.AddHead(Rectangle(i < kStemLayers ? kStem : kBar));
      layer.UpdateBox();
      EXPECT_TRUE(file->WriteLayer(layer, true, true)) << file->GetError();
    }
    EXPECT_TRUE(file->Finish()) << file->GetError();
    EXPECT_TRUE(file->WriteEnd());
    EXPECT_TRUE(file->Close()) << file->GetError();
    return path;
  }

  // Every layer of a layer file, read with its format's reader, in file order.
  std::vector<ReadLayer> ReadBack(uint16_t type, const std::string& path) {
    std::vector<ReadLayer> result;
    std::unique_ptr<MSliceFile> file = MSliceFile::Create(type);
    MSortedList list;
    ZeroQuad box;
    EXPECT_TRUE(file->OpenRead(MFileName(path.c_str())));
    EXPECT_TRUE(file->Scan(box, list, 0)) << file->GetError();
    for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r)) {
      MSliceLayer layer;
      EXPECT_TRUE(file->File().Seek(r->Slot(0).offset, 0));
      EXPECT_TRUE(file->ReadLayer(layer, true)) << file->GetError();
      ReadLayer read;
      read.z = r->z;
      for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
        for (int32_t i = 0; i + 3 < h->count; i += 4) {
          read.segments.push_back(
              {h->values[i], h->values[i + 1], h->values[i + 2], h->values[i + 3]});
        }
      }
      result.push_back(read);
    }
    file->Close();
    return result;
  }

  void Fill(MPyloJob& job, uint8_t outputType, const std::vector<std::string>& in,
            const std::vector<std::string>& out) {
    job.params.outputType = outputType;
    for (const std::string& s : in) job.inputs.emplace_back(s.c_str());
    for (const std::string& s : out) job.outputs.emplace_back(s.c_str());
  }

  bool HistoryFileLeft() const {
    for (const std::string& name : scratch_.Entries())
      if (name.rfind("vx-history-", 0) == 0) return true;
    return false;
  }
  bool Warned(const std::string& text) const {
    for (const auto& box : boxes_.Boxes())
      if (box.text.find(text) != std::string::npos) return true;
    return false;
  }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink boxes_;
  ScopedMessageBoxSink scope_{boxes_};
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(SupportJobTest, TShapeInCliIsSupportedUnderTheOverhangDownToTheBase) {
  const std::string part = WritePart(MSliceFile::kCli, "PART.CLI");
  MPyloJob job;
  Fill(job, MSliceFile::kCli, {part}, {scratch_.File("support.txt")});
  job.params.supportHeight = 100000;  // more than the part stands above 0: the base reaches 0
  ASSERT_TRUE(job.Run());
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes()[0].text;
  EXPECT_STREQ(job.outputs[0].GetPath(), scratch_.File("support.cli").c_str());
  EXPECT_FALSE(HistoryFileLeft());

  const std::vector<ReadLayer> layers = ReadBack(MSliceFile::kCli, scratch_.File("support.cli"));
  // One support layer per part layer and the base down to 0, ascending.
  ASSERT_EQ(layers.size(), size_t(kTop / kT + 1));
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].z, int32_t(i) * kT);
  const int32_t xyOffset = job.params.xyOffset;
  for (const ReadLayer& layer : layers) {
    SCOPED_TRACE(layer.z);
    // Nothing overhangs above the bar's lowest layer.
    EXPECT_EQ(layer.segments.empty(), layer.z > kBarBottom);
    for (const Segment& s : layer.segments) {
      // Every wall on its grid line.
      ASSERT_TRUE((s.x1 == s.x2 && OnGrid(s.x1)) || (s.y1 == s.y2 && OnGrid(s.y1)))
          << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
      // Walls stand under the bar only (a connecting piece reaches half a wall length out).
      EXPECT_EQ(Inside(s, Grown(kBar, 20001)),
                s.x1 == s.x2 ? std::abs(s.y2 - s.y1) : std::abs(s.x2 - s.x1));
      // The base takes the underside of the lowest part layer.
      if (layer.z > kZFirst && layer.z < kBarBottom) {
        // Not in the stem and not within xyOffset of its walls (file units of 100 round).
        EXPECT_LE(Inside(s, Grown(kStem, xyOffset - 200)), 0);
      }
    }
  }
  // Walls stand beside the stem on both sides.
  const ReadLayer& atStemTop = layers[(kBarBottom - kT) / kT];
  bool left = false, right = false;
  for (const Segment& s : atStemTop.segments) {
    left = left || std::max(s.x1, s.x2) < kStem.x0;
    right = right || std::min(s.x1, s.x2) > kStem.x1;
  }
  EXPECT_TRUE(left && right);
}

TEST_F(SupportJobTest, TShapeInSslHasPathsDownToTheSupportHeight) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  MPyloJob job;
  Fill(job, MSliceFile::kSsl, {part}, {scratch_.File("support")});
  job.params.supportHeight = 50000;
  ASSERT_TRUE(job.Run()) << (boxes_.Boxes().empty() ? "" : boxes_.Boxes()[0].text);
  EXPECT_FALSE(HistoryFileLeft());
  const std::vector<ReadLayer> layers = ReadBack(MSliceFile::kSsl, scratch_.File("support.ssl"));
  // Layers at every part height but the top and the lowest, then the base from the lowest
  // down to supportHeight.
  ASSERT_EQ(layers.size(), size_t((kTop - kT - 50000) / kT + 1));
  for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i].z, 50000 + int32_t(i) * kT);
  int walls = 0;
  for (const ReadLayer& layer : layers) {
    SCOPED_TRACE(layer.z);
    // A layer holds the support of the overhang of the layer above it.
    EXPECT_EQ(layer.segments.empty(), layer.z >= kBarBottom);
    for (const Segment& s : layer.segments) {
      if (s.x1 != s.x2) continue;  // a connection between walls
      ++walls;
      EXPECT_TRUE(OnGrid(s.x1)) << s.x1;
      EXPECT_EQ(Inside(s, Grown(kBar, 1)), std::abs(s.y2 - s.y1));
      if (layer.z > kZFirst && layer.z < kBarBottom) {
        EXPECT_LE(Inside(s, kStem), 0);
      }
    }
  }
  EXPECT_GT(walls, 0);
}

TEST_F(SupportJobTest, RefusedJobsReadNoInput) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  struct Case {
    const char* name;
    void (*change)(MPyloJob&);
    const char* message;
  };
  const Case cases[] = {
      {"output type", [](MPyloJob& j) { j.params.outputType = 1; }, "unsupported output type"},
      {"zero angle", [](MPyloJob& j) { j.params.supportAngle = 0.0f; }, "SupportAngle"},
      {"steep angle", [](MPyloJob& j) { j.params.perforationAngle = 91.0f; }, "PerforationAngle"},
      {"no grid", [](MPyloJob& j) { j.params.hatchSpacingX = 0; }, "XHatch"},
      {"negative grid", [](MPyloJob& j) { j.params.hatchSpacingY = -40000; }, "YHatch"},
      {"counts", [](MPyloJob& j) { j.outputs.emplace_back("/nowhere/b.cli"); }, "outputs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPyloJob job;
    Fill(job, MSliceFile::kCli, {part}, {scratch_.File("out.cli")});
    c.change(job);
    EXPECT_FALSE(job.Run());
    EXPECT_TRUE(Warned(c.message));
    EXPECT_FALSE(MFileName(scratch_.File("out.cli").c_str()).Exists());
  }
}

TEST_F(SupportJobTest, FailedInputsAreReportedAndTheOthersBuilt) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  const std::string fs = WritePart(MSliceFile::kFs, "part.fs");
  const std::string fsAmp = WritePart(MSliceFile::kFs, "part2.f&s");
  const std::string single = WritePart(MSliceFile::kCli, "single.cli", 1);
  ASSERT_TRUE(test_files::WriteAll(scratch_.File("notes.txt"), "no layers"));
  ASSERT_TRUE(test_files::WriteAll(scratch_.File("broken.cli"), "$$HEADERSTART\n"));
  struct Case {
    std::string input;
    std::string output;
    const char* message;  // null: built
  };
  const Case cases[] = {
      {scratch_.File("notes.txt"), scratch_.File("a"), "is not a supported file format"},
      {scratch_.File("missing.cli"), scratch_.File("b"), "cannot be opened"},
      {scratch_.File("broken.cli"), scratch_.File("c"), "broken.cli"},
      {single, scratch_.File("d"), "fewer than two layers"},
      {part, part, "would overwrite"},
      {fs, scratch_.File("e"), nullptr},
      {fsAmp, scratch_.File("f"), nullptr},
  };
  std::vector<std::string> in, out;
  for (const Case& c : cases) in.push_back(c.input), out.push_back(c.output);
  MPyloJob job;
  Fill(job, MSliceFile::kCli, in, out);
  EXPECT_FALSE(job.Run());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string output = c.output == c.input ? c.input : c.output + ".cli";
    if (c.message != nullptr) {
      EXPECT_TRUE(Warned(c.message));
      if (output != c.input) {
        EXPECT_FALSE(MFileName(output.c_str()).Exists());
      }
    } else {
      EXPECT_EQ(ReadBack(MSliceFile::kCli, output).size(), size_t(kStemLayers + kBarLayers + 24));
    }
  }
  // The input the output would have overwritten is untouched.
  EXPECT_EQ(ReadBack(MSliceFile::kCli, part).size(), size_t(kStemLayers + kBarLayers));
  EXPECT_FALSE(HistoryFileLeft());
}

TEST_F(SupportJobTest, TwoOutputsOfOneNameAreRefused) {
  const std::string a = WritePart(MSliceFile::kCli, "a.cli");
  const std::string b = WritePart(MSliceFile::kSli, "b.sli");
  MPyloJob job;
  Fill(job, MSliceFile::kSlc, {a, b}, {scratch_.File("same.x"), scratch_.File("same.y")});
  EXPECT_FALSE(job.Run());
  EXPECT_TRUE(Warned("would overwrite"));
  EXPECT_FALSE(MFileName(scratch_.File("same.slc").c_str()).Exists());
}

TEST_F(SupportJobTest, AFailedFinishLeavesThePreviousOutput) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  const std::string output = scratch_.File("support.cli");
  ASSERT_TRUE(test_files::WriteAll(output, "previous"));
  {
    test_files::FileSizeLimit limit(4096);
    MPyloJob job;
    Fill(job, MSliceFile::kCli, {part}, {output});
    EXPECT_FALSE(job.Run());
  }
  EXPECT_FALSE(boxes_.Boxes().empty());
  // The writer's reason is a sentence of its own after the one naming the file.
  bool named = false;
  for (const auto& box : boxes_.Boxes()) {
    if (box.text.rfind("The support file " + output, 0) != 0) continue;
    named = true;
    EXPECT_EQ(box.text.rfind("The support file " + output + " cannot be written. The layer", 0), 0u)
        << box.text;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(test_files::ReadAll(output), "previous");
  for (const std::string& name : scratch_.Entries())
    EXPECT_EQ(name.find(".work-"), std::string::npos) << name;
}

TEST_F(SupportJobTest, BaseAndGridBounds) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  struct Case {
    const char* name;
    uint8_t type;
    int32_t supportHeight;
    float angle;
    bool built;
  };
  // A very low SSL support height would write billions of layers.
  const Case cases[] = {
      {"ssl base", MSliceFile::kSsl, INT32_MIN, kT, false},
      {"negative height", MSliceFile::kCli, -1, kT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPyloJob job;
    Fill(job, c.type, {part}, {scratch_.File(c.name)});
    job.params.supportHeight = c.supportHeight;
    EXPECT_EQ(job.Run(), c.built);
  }
  // A negative support height writes no base below the lowest part layer.
  EXPECT_EQ(ReadBack(MSliceFile::kCli, scratch_.File("negative height.cli")).front().z, kZFirst);
  EXPECT_TRUE(Warned("more than 100000 layers"));
}

TEST_F(SupportJobTest, OnlyLayersAtOrBelowTheEndHeightAreSupported) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  MPyloJob job;
  Fill(job, MSliceFile::kSlc, {part}, {scratch_.File("end")});
  job.params.endHeight = kBarBottom + kT;
  ASSERT_TRUE(job.Run());
  const std::vector<ReadLayer> layers = ReadBack(MSliceFile::kSlc, scratch_.File("end.slc"));
  ASSERT_FALSE(layers.empty());
  EXPECT_EQ(layers.front().z, kZFirst - 24 * kT);
  EXPECT_EQ(layers.back().z, kBarBottom + kT);
  EXPECT_EQ(layers.size(), size_t(kStemLayers + 2 + 24));
}

TEST_F(SupportJobTest, TheAlternatingHatchStartOfTheJobDoesNotMoveTheGrid) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  std::vector<std::vector<Segment>> walls[2];
  for (uint8_t flag : {0, 1}) {
    MPyloJob job;
    const std::string name = "flag" + std::to_string(flag);
    Fill(job, MSliceFile::kCli, {part}, {scratch_.File(name)});
    job.params.flag1 = flag;
    ASSERT_TRUE(job.Run());
    for (const ReadLayer& layer : ReadBack(MSliceFile::kCli, scratch_.File(name + ".cli")))
      walls[flag].push_back(Walls(layer));
  }
  EXPECT_EQ(walls[0], walls[1]);
}

TEST_F(SupportJobTest, TheBaseOfATwoLayerSslPartStartsBelowTheTop) {
  const std::string part = WritePart(MSliceFile::kCli, "two.cli", 2);
  MPyloJob job;
  Fill(job, MSliceFile::kSsl, {part}, {scratch_.File("two.ssl")});
  job.params.supportHeight = kZFirst - 2 * kT;
  ASSERT_TRUE(job.Run());
  std::vector<int32_t> heights;
  for (const ReadLayer& layer : ReadBack(MSliceFile::kSsl, scratch_.File("two.ssl"))) {
    heights.push_back(layer.z);
    EXPECT_FALSE(layer.segments.empty());
  }
  EXPECT_EQ(heights, (std::vector<int32_t>{kZFirst - 2 * kT, kZFirst - kT, kZFirst}));
}

// The perforation shifts from layer to layer; without a length, or without straight layers to
// leave its first place, every base layer is the same.
TEST_F(SupportJobTest, PerforationOfTheBase) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  struct Case {
    const char* name;
    int32_t length;
    uint16_t straightLayers;
    bool same;
  };
  const Case cases[] = {
      {"perforated", 12000, 5, false},
      {"no length", 0, 5, true},
      {"no straight layers", 12000, 0, true},
  };
  std::vector<std::vector<ReadLayer>> outputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPyloJob job;
    Fill(job, MSliceFile::kCli, {part}, {scratch_.File(c.name)});
    job.params.supportHeight = 100000;
    job.params.perforationLength = c.length;
    job.params.numberStraightLayers = c.straightLayers;
    ASSERT_TRUE(job.Run());
    const std::vector<ReadLayer> layers =
        ReadBack(MSliceFile::kCli, scratch_.File(std::string(c.name) + ".cli"));
    // The lowest 2 mm stay solid; compare the base layers above them (as sets of walls: the
    // order and direction of the hatching change from layer to layer).
    const std::vector<Segment> first = Walls(layers[20000 / kT + 1]);
    bool same = true;
    for (const ReadLayer& layer : layers) {
      if (layer.z > 20000 && layer.z <= kZFirst) same = same && Walls(layer) == first;
    }
    EXPECT_EQ(same, c.same);
    outputs.push_back(layers);
  }
  // Perforation takes wall away: the solid bottom has fewer, longer pieces.
  EXPECT_GT(outputs[0][20000 / kT + 1].segments.size(), outputs[0][0].segments.size());
  EXPECT_EQ(outputs[1][20000 / kT + 1].segments.size(), outputs[1][0].segments.size());
}

TEST_F(SupportJobTest, ALayerThatCanNoLongerBeReadFailsTheInput) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  MHistoryFile store;
  ASSERT_TRUE(store.AddInputFile(part.c_str(), MSliceFile::kCli)) << store.Error();
  ASSERT_EQ(::truncate(part.c_str(), 200), 0);
  MPyloParams params;
  EXPECT_FALSE(store.BuildSupports(params, 0, MFileName(scratch_.File("out.cli").c_str())));
  EXPECT_NE(std::string(store.Error()).find("can no longer be read"), std::string::npos);
  EXPECT_FALSE(MFileName(scratch_.File("out.cli").c_str()).Exists());
  EXPECT_FALSE(store.BuildSupportsSsl(params, 0, MFileName(scratch_.File("out.ssl").c_str())));
  EXPECT_FALSE(store.BuildSupports(params, 1, MFileName(scratch_.File("out.cli").c_str())));
  EXPECT_NE(std::string(store.Error()).find("not in use"), std::string::npos);
}

TEST_F(SupportJobTest, TheJobFileCarriesTheParametersAndTheWorkerRunsIt) {
  const std::string part = WritePart(MSliceFile::kCli, "part.cli");
  MPyloJob job;
  Fill(job, MSliceFile::kSli, {part}, {scratch_.File("s.cli")});
  job.params.supportAngle = 45.0f;
  job.params.perforationLength = 0;
  MString error;
  ASSERT_TRUE(SaveJobFile(scratch_.File("s.job").c_str(), MBatchJob::kSupport, job, error));
  EXPECT_EQ(LoadSupportJob(scratch_.File("s.job").c_str()), JobLoadResult::kDone);
  EXPECT_FALSE(ReadBack(MSliceFile::kSli, scratch_.File("s.sli")).empty());
  EXPECT_FALSE(HistoryFileLeft());

  MBinaryFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(scratch_.File("s.job").c_str())));
  uint8_t kind = 0;
  ASSERT_EQ(file.Read8(&kind, 1), 1);
  MPyloJob read;
  ASSERT_TRUE(read.Read(file)) << read.ReadError();
  EXPECT_EQ(read.params.supportAngle, 45.0f);
  EXPECT_EQ(read.params.perforationLength, 0);
  EXPECT_EQ(read.params.outputType, MSliceFile::kSli);
  ASSERT_EQ(read.inputs.size(), 1u);
  EXPECT_STREQ(read.inputs[0].GetPath(), part.c_str());
}

// The SSL path: walls joined where the connection stays clear of the part around them.
TEST(SupportPathTest, ConnectionsAvoidTheClearance) {
  struct Case {
    const char* name;
    std::vector<int32_t> clearanceLine;  // the halfway line x = 20000
    int32_t distance;                    // E
    int segments;                        // walls and connections
  };
  const Case cases[] = {
      {"free", {}, 100000, 3},
      {"clearance elsewhere", {50000, 60000}, 100000, 3},
      {"through the clearance", {5000, 15000}, 100000, 2},
      {"too far", {}, 20000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MSortedIntList table, clearance;
    MSortedIntLine* a = MSortedIntList::Insert(&table, 0);
    MSortedIntLine* b = MSortedIntList::Insert(&table, 40000);
    for (int32_t v : {0, 10000}) MIntList::InsertSorted(&a->crossings, v);
    for (int32_t v : {0, 10000}) MIntList::InsertSorted(&b->crossings, v);
    MSortedIntLine* h = MSortedIntList::Insert(&clearance, 20000);
    for (int32_t v : c.clearanceLine) MIntList::InsertSorted(&h->crossings, v);
    MSupportHatchParams params;
    params.connectionDistance = c.distance;
    MHatchList list;
    ASSERT_TRUE(SupportTablesToPath(list, table, clearance, params, true, true, 0));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.head->count, 4 * c.segments);
    // The walls on their lines, the last line first.
    EXPECT_EQ(list.head->values[0], 40000);
    EXPECT_EQ(list.head->values[2], 40000);
  }
  MSortedIntList odd, none;
  MIntList::InsertSorted(&MSortedIntList::Insert(&odd, 0)->crossings, 5);
  MHatchList list;
  EXPECT_FALSE(SupportTablesToPath(list, odd, none, MSupportHatchParams(), false, true, 0));
  EXPECT_EQ(list.count, 0);
}

}  // namespace
