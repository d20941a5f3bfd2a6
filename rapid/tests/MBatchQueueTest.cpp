#include "rapid/MBatchQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "rapid/MLyrFormatParams.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"
#include "rapid/MPyloParams.h"
#include "rapid/tests/SurfaceVolumes.h"

namespace {

using surface_volumes::VolumeSpec;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// A block of columns c0 .. c1, rows r0 .. r1 through every slice.
surface_volumes::MaskFunction Block(int c0, int c1, int r0, int r1) {
  return [=](int c, int r, int) { return c >= c0 && c <= c1 && r >= r0 && r <= r1; };
}

class MBatchQueueTest : public ::testing::Test {
 protected:
  // Writes volume `name` → its path.
  std::string Volume(const std::string& name, const VolumeSpec& spec,
                     const surface_volumes::MaskFunction& inside) {
    const std::string path = scratch_.File(name);
    EXPECT_TRUE(surface_volumes::WriteMaskVolume(path, spec, inside));
    return path;
  }
  MBatchRequest Request(const std::vector<std::string>& inputs, uint32_t kind) {
    MBatchRequest request;
    for (const std::string& input : inputs) {
      request.inputs.emplace_back(input.c_str());
      request.outputs.emplace_back((input + ".out").c_str());
    }
    request.outputKind = kind;
    return request;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : sink_.Boxes()) texts.push_back(box.text);
    return texts;
  }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
};

TEST_F(MBatchQueueTest, ALayerJobPlacesTheScaledDataBoxAt5mm) {
  VolumeSpec spec;
  spec.columns = 320;
  spec.rows = 40;
  spec.slices = 4;
  spec.pixelSize = 0.5f;
  const std::string volume = Volume("box.3dd", spec, Block(20, 300, 5, 30));
  MLyrFormatParams format;
  format.scale = 1.0f;
  format.firstSlice = 10.0f;
  format.lastSlice = 11.5f;
  format.colourFlags = {1};
  std::unique_ptr<MLyrJob> job =
      MBatchQueue::CreateLayerJob(Request({volume}, MBatchJob::kSlc), format, MBatchJob::kSlc);
  ASSERT_NE(job, nullptr);
  const MLyrLayerConvParams& p = job->params;
  EXPECT_EQ(p.offsetX, 50000 - 100000);
  EXPECT_EQ(p.centreX, 800000);
  EXPECT_EQ(p.offsetY, 50000 - 25000);
  EXPECT_EQ(p.centreY, (25000 + 150000) / 2);
  EXPECT_EQ(p.scale, 10000);
  EXPECT_EQ(p.layerThickness, 1250);
  EXPECT_EQ(p.zBase, 100000);
  EXPECT_EQ(p.xyStep, 1);
  EXPECT_EQ(p.slice.hatchSpacingX, 3000);
  EXPECT_EQ(p.slice.resolution, 200);
  EXPECT_EQ(p.rightHanded, 1);
  EXPECT_FLOAT_EQ(job->lowestZ, 10.0f);
  EXPECT_FLOAT_EQ(job->highestZ, 11.5f);
  EXPECT_EQ(job->colourFlags, std::vector<uint8_t>{1});
  EXPECT_EQ(job->inputs.size(), 1u);
  EXPECT_TRUE(Boxes().empty());

  // A reversed build exchanges the positions.
  format.reverseBuild = 1;
  job = MBatchQueue::CreateLayerJob(Request({volume}, MBatchJob::kCli), format, MBatchJob::kCli);
  ASSERT_NE(job, nullptr);
  EXPECT_FLOAT_EQ(job->params.firstPosition, 11.5f);
  EXPECT_FLOAT_EQ(job->params.lastPosition, 10.0f);
}

TEST_F(MBatchQueueTest, JobsOfInputsThatDoNotMatchAreRefused) {
  VolumeSpec plain;
  VolumeSpec tilted;
  tilted.tilt = 0.5f;
  VolumeSpec finer;
  finer.pixelSize = 0.6f;
  VolumeSpec leftHanded;
  leftHanded.rightHanded = 0;
  const auto ball = surface_volumes::Sphere(16, 16, 12, 6, 1);
  const std::string a = Volume("a.3dd", plain, ball);
  const std::string b = Volume("b.3dd", plain, ball);
  const std::string t = Volume("t.3dd", tilted, ball);
  const std::string f = Volume("f.3dd", finer, ball);
  const std::string l = Volume("l.3dd", leftHanded, ball);
  const std::string missing = scratch_.File("missing.3dd");
  test_files::WriteAll(scratch_.File("damaged.3dd"), "QUORVANDEEL_3D but nothing else");
  const std::string damaged = scratch_.File("damaged.3dd");

  struct Case {
    std::vector<std::string> inputs;
    uint32_t kind;
    bool made;
    std::string lastBox;  // the refusal; empty when there is none
  };
  const std::string tiltText = "Not all objects have te same Gantry tilt.";
  const std::string orientationText = "Not all objects are defined in the same orientation.";
  const Case cases[] = {
      {{a, b}, MBatchJob::kCli, true, ""},
      {{a, b, t}, MBatchJob::kCli, false, tiltText},
      {{a, b, t}, MBatchJob::kStl, false, tiltText},
      {{a, l}, MBatchJob::kSli, false, orientationText},
      {{a, l}, MBatchJob::kVrml, false, orientationText},
      // Different pixel sizes make layer files but no surface.
      {{a, f}, MBatchJob::kCli, true, ""},
      {{a, f}, MBatchJob::kStl, false, "Not all objects have the same pixel size."},
      {{a, missing}, MBatchJob::kCli, false, "The object " + missing + " cannot be opened."},
      {{damaged}, MBatchJob::kStl, false, "The object " + damaged + " cannot be opened."},
      {{}, MBatchJob::kCli, false, "The conversion has no input object."},
      {{a}, 8, false, ""},
  };
  for (const Case& c : cases) {
    MBatchQueue queue;
    const size_t boxesBefore = sink_.Boxes().size();
    const bool made =
        queue.CreateJob(Request(c.inputs, c.kind), MLyrFormatParams(), MLyrMeshParams());
    EXPECT_EQ(made, c.made) << c.lastBox;
    EXPECT_EQ(queue.QueuedJobs(), c.made ? 1u : 0u);
    if (c.made) {
      EXPECT_EQ(queue.QueuedKind(0), c.kind);
    }
    if (c.lastBox.empty()) {
      EXPECT_EQ(sink_.Boxes().size(), boxesBefore) << c.inputs.size();
    } else {
      ASSERT_GT(sink_.Boxes().size(), boxesBefore) << c.lastBox;
      EXPECT_EQ(sink_.Boxes().back().text, c.lastBox);
    }
  }
  // Unequal lists.
  MBatchRequest request = Request({a}, MBatchJob::kCli);
  request.outputs.clear();
  EXPECT_EQ(MBatchQueue::CreateLayerJob(request, MLyrFormatParams(), MBatchJob::kCli), nullptr);
  EXPECT_EQ(sink_.Boxes().back().text, "The conversion has 1 input objects but 0 output files.");
}

TEST_F(MBatchQueueTest, AMeshJobTakesTheWizardsValues) {
  const auto ball = surface_volumes::Sphere(16, 16, 12, 6, 1);
  const std::string a = Volume("a.3dd", VolumeSpec(), ball);
  const std::string b = Volume("b.3dd", VolumeSpec(), ball);
  MLyrMeshParams mesh;
  mesh.firstSlice = 10.0f;
  mesh.lastSlice = 21.5f;
  mesh.reduce = 1;
  mesh.reductionAngle = 30.0f;
  mesh.reductionTolerance = 0.1f;
  mesh.xyResolution = 0.5f;
  mesh.zResolution = 1.0f;
  mesh.outputType = 1;
  std::unique_ptr<MLyrMeshJob> job =
      MBatchQueue::CreateMeshJob(Request({a}, MBatchJob::kVrml), mesh, MBatchJob::kVrml);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->params.autoTranslate, 1);
  EXPECT_EQ(job->params.zBase, 0);
  EXPECT_EQ(job->params.reductionAngle, 300000);
  EXPECT_EQ(job->params.reductionTolerance, 1000);
  EXPECT_EQ(job->params.reductionBuffer, 16);
  EXPECT_EQ(job->params.reductionIterations, 15);
  EXPECT_EQ(job->params.outputType, 1);
  EXPECT_FLOAT_EQ(job->params.lastPosition, 21.5f);
  // AutoTrans with two inputs leaves the surfaces where they are.
  job = MBatchQueue::CreateMeshJob(Request({a, b}, MBatchJob::kStl), mesh, MBatchJob::kStl);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->params.autoTranslate, 0);
}

TEST_F(MBatchQueueTest, ASupportJobTakesTheWizardsFieldsAndLayerFormat) {
  MPyloParams wizard;
  wizard.inputNames = {MFileName("/data/a.cli"), MFileName("/data/b.sli")};
  wizard.outputNames = {MFileName("/data/a-sup.cli"), MFileName("/data/b-sup.cli")};
  wizard.numberStraightLayers = 7;
  wizard.perforationAngle = 45.0f;
  wizard.perforationLength = 8000;
  wizard.perforateBorders = 1;
  wizard.supportAngle = 40.0f;
  wizard.supportHeight = 30000;
  wizard.endHeight = 900000;
  wizard.xyOffset = 2500;
  wizard.supConnectLen = 40000;
  wizard.hatchSpacingX = 20000;
  wizard.hatchSpacingY = 30000;
  wizard.minGap = 1;  // not taken: the job keeps its default
  const uint8_t types[] = {0, 3, 4, 5, 6};
  for (uint8_t index = 0; index < 5; ++index) {
    wizard.outputType = index;
    std::unique_ptr<MPyloJob> job = MBatchQueue::CreateSupportJob(wizard);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->params.outputType, types[index]);
    EXPECT_EQ(job->inputs.size(), 2u);
    EXPECT_STREQ(job->outputs[1].GetPath(), "/data/b-sup.cli");
    const MPyloParams& p = job->params;
    EXPECT_EQ(p.numberStraightLayers, 7);
    EXPECT_FLOAT_EQ(p.perforationAngle, 45.0f);
    EXPECT_EQ(p.perforationLength, 8000);
    EXPECT_EQ(p.perforateBorders, 1);
    EXPECT_FLOAT_EQ(p.supportAngle, 40.0f);
    EXPECT_EQ(p.supportHeight, 30000);
    EXPECT_EQ(p.endHeight, 900000);
    EXPECT_EQ(p.xyOffset, 2500);
    EXPECT_EQ(p.supConnectLen, 40000);
    EXPECT_EQ(p.hatchSpacingX, 20000);
    EXPECT_EQ(p.hatchSpacingY, 30000);
    EXPECT_EQ(p.minGap, MPyloParams().minGap);
  }
  EXPECT_TRUE(Boxes().empty());
  wizard.outputType = 5;
  MBatchQueue queue;
  EXPECT_FALSE(queue.CreateJob(wizard));
  EXPECT_EQ(queue.QueuedJobs(), 0u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The support output format 5 is unknown."});
  wizard.outputType = 2;
  EXPECT_TRUE(queue.CreateJob(wizard));
  EXPECT_EQ(queue.QueuedKind(0), MBatchJob::kSupport);
}

TEST_F(MBatchQueueTest, AWorkerThatCannotStartLeavesNoJobFile) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  // Job files go to a temporary directory of this test's own.
  const std::string temporary = scratch_.File("tmp");
  std::filesystem::create_directory(temporary);
  const char* saved = getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  setenv("TMPDIR", temporary.c_str(), 1);

  MBatchQueue queue;
  queue.SetWorkerProgram(scratch_.File("no-such-program"));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(
        queue.CreateJob(Request({a}, MBatchJob::kCli), MLyrFormatParams(), MLyrMeshParams()));
  }
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Cannot start the batch worker: No such file or directory"});
  // The job left the queue, no worker runs and its job file is gone.
  EXPECT_EQ(queue.QueuedJobs(), 1u);
  EXPECT_FALSE(queue.HasWorker());
  EXPECT_TRUE(queue.WorkerJobFile().empty());
  EXPECT_TRUE(std::filesystem::is_empty(temporary));

  // A job file that cannot be made: the job is dropped with one message, no worker starts.
  setenv("TMPDIR", scratch_.File("missing").c_str(), 1);
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(queue.QueuedJobs(), 0u);
  ASSERT_EQ(sink_.Boxes().size(), 2u);
  EXPECT_EQ(sink_.Boxes().back().text.rfind("The job file " + scratch_.File("missing/vexora-"), 0),
            0u)
      << sink_.Boxes().back().text;
  EXPECT_NE(sink_.Boxes().back().text.find("No such file or directory"), std::string::npos);
  // An empty queue without a worker does nothing.
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(sink_.Boxes().size(), 2u);

  if (saved) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
