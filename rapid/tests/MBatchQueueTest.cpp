/*
 * Exercises the batch conversion queue and its list view with real files and child processes.
 * Volumes are written to a scratch directory, requests turn them into jobs, and a sink collects
 * the message boxes so that refusals can be compared as text. Shell scripts take the place of the
 * worker program. The queue moves only when it is polled: RunNextJob starts a job and, on later
 * calls, picks up the worker's output and its end, so the tests call it in bounded loops with
 * short sleeps.
 */
#include "rapid/MBatchQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageBoxService.h"
#include "rapid/MBatchList.h"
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
  // The lambda captures by value because it outlives this call. Both ends are inclusive: Block(20,
  // 300, 5, 30) covers 281 columns and 26 rows.
  return [=](int c, int r, int) { return c >= c0 && c <= c1 && r >= r0 && r <= r1; };
}

// Gives each test its own scratch directory and message sink. The helpers use EXPECT because
// gtest's ASSERT macros need a function that returns void; after a failed write the path is still
// returned and the test goes on.
class MBatchQueueTest : public ::testing::Test {
 protected:
  // Writes volume `name` → its path.
  std::string Volume(const std::string& name, const VolumeSpec& spec,
                     const surface_volumes::MaskFunction& inside) {
    const std::string path = scratch_.File(name);
    EXPECT_TRUE(surface_volumes::WriteMaskVolume(path, spec, inside));
    return path;
  }
  // Pairs every input with an output named after it, so the two lists have equal length. Tests
  // that need other outputs or unequal lists change the returned request.
  MBatchRequest Request(const std::vector<std::string>& inputs, uint32_t kind) {
    MBatchRequest request;
    for (const std::string& input : inputs) {
      request.inputs.emplace_back(input.c_str());
      request.outputs.emplace_back((input + ".out").c_str());
    }
    request.outputKind = kind;
    return request;
  }
  // A worker program of the test: a shell script with `body` → its path.
  std::string ScriptWorker(const std::string& body) {
    // The script name is fixed, so a test has one worker script at a time and a later call
    // replaces the earlier one.
    const std::string path = scratch_.File("worker.sh");
    test_files::WriteAll(path, "#!/bin/sh\n" + body);
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  // Reduces the collected boxes to their texts, so a test can compare the whole sequence, and
  // thereby also its length, in one check.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : sink_.Boxes()) texts.push_back(box.text);
    return texts;
  }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  // Refers to sink_ and so must be declared after it: members are destroyed in reverse order,
  // which ends this object while the sink still exists.
  ScopedMessageBoxSink scoped_{sink_};
};

// Positions in the job are integers of 1/10000 mm. With 0.5 mm pixels, columns 20 to 300 span 10
// to 150 mm, and rows 5 to 30 span 2.5 to 15 mm.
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
  // The box starts at 20 * 0.5 = 10 mm, or 100000, and must land at 5 mm, or 50000, which gives an
  // offset of -50000.
  EXPECT_EQ(p.offsetX, 50000 - 100000);
  // The middle of the box before the offset: (100000 + 1500000) / 2 = 800000.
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
  // The assignment destroys the first job, and p refers into that job. From here on the parameters
  // must be read through job.
  job = MBatchQueue::CreateLayerJob(Request({volume}, MBatchJob::kCli), format, MBatchJob::kCli);
  ASSERT_NE(job, nullptr);
  EXPECT_FLOAT_EQ(job->params.firstPosition, 11.5f);
  EXPECT_FLOAT_EQ(job->params.lastPosition, 10.0f);
}

// Runs a table of requests through CreateJob and checks for each the result, the queue length and
// the message box. Every volume differs from the plain one in a single property, so a refusal can
// be traced to that property.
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
  // This file exists but holds only a line of text, and it is expected to give the same message as
  // a file that is not there.
  test_files::WriteAll(scratch_.File("damaged.3dd"), "QUORVANDEEL_3D but nothing else");
  const std::string damaged = scratch_.File("damaged.3dd");

  struct Case {
    std::vector<std::string> inputs;
    uint32_t kind;
    bool made;
    std::string lastBox;  // the refusal; empty when there is none
  };
  // Texts are compared character by character, so these strings must follow the queue's messages
  // exactly, spelling included.
  const std::string tiltText = "Not all objects have te same Gantry tilt.";
  const std::string orientationText = "Not all objects are defined in the same orientation.";
  // The last entry has an output kind for which no job is made. It is refused without a message,
  // unlike the other refusals.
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
    // A fresh queue for each case keeps the expected length at 0 or 1. The sink is shared by all
    // cases, hence the count taken before the call.
    MBatchQueue queue;
    const size_t boxesBefore = sink_.Boxes().size();
    const bool made =
        queue.CreateJob(Request(c.inputs, c.kind), MLyrFormatParams(), MLyrMeshParams());
    EXPECT_EQ(made, c.made) << c.lastBox;
    EXPECT_EQ(queue.QueuedJobs(), c.made ? 1u : 0u);
    // Index 0 exists only when a job was queued.
    if (c.made) {
      EXPECT_EQ(queue.QueuedKind(0), c.kind);
    }
    if (c.lastBox.empty()) {
      EXPECT_EQ(sink_.Boxes().size(), boxesBefore) << c.inputs.size();
    } else {
      // The count must have grown before the last box is read. Two neighbouring cases expect the
      // same tilt text, so without this check the second could pass on the first one's box.
      ASSERT_GT(sink_.Boxes().size(), boxesBefore) << c.lastBox;
      EXPECT_EQ(sink_.Boxes().back().text, c.lastBox);
    }
  }
  // Unequal lists.
  MBatchRequest request = Request({a}, MBatchJob::kCli);
  // One input now faces no output. The static function itself must refuse this with a null job,
  // without a queue being involved.
  request.outputs.clear();
  EXPECT_EQ(MBatchQueue::CreateLayerJob(request, MLyrFormatParams(), MBatchJob::kCli), nullptr);
  EXPECT_EQ(sink_.Boxes().back().text, "The conversion has 1 input objects but 0 output files.");
}

// Checks how the wizard's millimetres and degrees become the job's integers, and which values the
// job sets by itself.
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
  // The test never sets this: with a single input the job turns it on, and the two-input job below
  // must have it off.
  EXPECT_EQ(job->params.autoTranslate, 1);
  EXPECT_EQ(job->params.zBase, 0);
  // Angles and tolerances are both scaled by 10000: 30.0 becomes 300000 and 0.1 becomes 1000.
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
  // No such files are written by this test. Building a support job needs only the names.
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
  // The wizard gives an index into its list of formats, the job holds the format's own number.
  // Index 1 becomes 3 and index 4 becomes 6, so the two must not be mixed up.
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
  // Index 5 is the first one past the table. The request must leave the queue empty and show one
  // message, and the same wizard with a valid index is accepted afterwards.
  wizard.outputType = 5;
  MBatchQueue queue;
  EXPECT_FALSE(queue.CreateJob(wizard));
  EXPECT_EQ(queue.QueuedJobs(), 0u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The support output format 5 is unknown."});
  wizard.outputType = 2;
  EXPECT_TRUE(queue.CreateJob(wizard));
  EXPECT_EQ(queue.QueuedKind(0), MBatchJob::kSupport);
}

// Covers two failures before a worker runs: the program cannot be started, and the job file cannot
// be created. In both the job leaves the queue, so a failing job does not block those behind it.
TEST_F(MBatchQueueTest, AWorkerThatCannotStartLeavesNoJobFile) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  // Job files go to a temporary directory of this test's own.
  const std::string temporary = scratch_.File("tmp");
  std::filesystem::create_directory(temporary);
  const char* saved = getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv. Later the pointer serves only to
  // tell an unset variable from a set one.
  const std::string previous = saved ? saved : "";
  setenv("TMPDIR", temporary.c_str(), 1);

  MBatchQueue queue;
  queue.SetWorkerProgram(scratch_.File("no-such-program"));
  // One job for each of the two failures below.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(
        queue.CreateJob(Request({a}, MBatchJob::kCli), MLyrFormatParams(), MLyrMeshParams()));
  }
  // The return value is 1 here although nothing was started, so it does not tell success from
  // failure. The message box and HasWorker() do.
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Cannot start the batch worker: No such file or directory"});
  // The job left the queue, no worker runs and its job file is gone.
  EXPECT_EQ(queue.QueuedJobs(), 1u);
  EXPECT_FALSE(queue.HasWorker());
  EXPECT_TRUE(queue.WorkerJobFile().empty());
  // Works as a check because nothing else writes to this directory: a job file left behind would
  // make it non-empty.
  EXPECT_TRUE(std::filesystem::is_empty(temporary));

  // A job file that cannot be made: the job is dropped with one message, no worker starts.
  setenv("TMPDIR", scratch_.File("missing").c_str(), 1);
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(queue.QueuedJobs(), 0u);
  ASSERT_EQ(sink_.Boxes().size(), 2u);
  // rfind with position 0 tests for a prefix. Only the start of the job file's name is fixed here,
  // so the rest of the message is searched separately.
  EXPECT_EQ(sink_.Boxes().back().text.rfind("The job file " + scratch_.File("missing/vexora-"), 0),
            0u)
      << sink_.Boxes().back().text;
  EXPECT_NE(sink_.Boxes().back().text.find("No such file or directory"), std::string::npos);
  // An empty queue without a worker does nothing.
  EXPECT_EQ(queue.RunNextJob(), 1);
  EXPECT_EQ(sink_.Boxes().size(), 2u);

  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was unset is removed again rather than set to an empty text.
  if (saved) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// Runs the queue until no worker runs (a few seconds at most).
void RunUntilIdle(MBatchQueue& queue) {
  // Both conditions are needed, since between two workers there may be queued jobs but no worker.
  // The limit of 1000 passes with 10 ms of sleep keeps a hanging worker from blocking the run; the
  // caller's checks then fail instead.
  for (int i = 0; i < 1000 && (queue.HasWorker() || queue.QueuedJobs() > 0); ++i) {
    queue.RunNextJob();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Checks the ownership of input files: an input that came from a mask belongs to the job and is
// deleted with it, however the job leaves, while the user's own file is never touched.
TEST_F(MBatchQueueTest, TheWizardsMaskExportsGoWithTheirJob) {
  // Each case: a job over a mask export (and a file of the user's, which stays), and how the
  // job leaves.
  enum class End { kWorkerEnded, kDeleted, kNotStarted, kQueueGone };
  for (End end : {End::kWorkerEnded, End::kDeleted, End::kNotStarted, End::kQueueGone}) {
    // Written anew in each round, because the round before ended with its deletion.
    const std::string exported =
        Volume("export.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
    const std::string own = Volume("own.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
    MBatchRequest request = Request({exported, own}, MBatchJob::kCli);
    // Runs parallel to the inputs: the first entry marks a mask export, the second a file that was
    // already on disk.
    request.sourceMasks = {3, MBatchRequest::kFileOnDisk};
    {
      // The inner block ends the queue's life, so the checks behind it also see what the
      // destructor cleans up.
      MBatchQueue queue;
      queue.SetWorkerProgram(end == End::kNotStarted ? scratch_.File("no-such-program")
                                                     : ScriptWorker("exit 0\n"));
      ASSERT_TRUE(queue.CreateJob(request, MLyrFormatParams(), MLyrMeshParams()));
      if (end == End::kDeleted) {
        ASSERT_TRUE(queue.RemoveQueued(0));
      }
      if (end == End::kWorkerEnded || end == End::kNotStarted) {
        queue.RunNextJob();
        // A started worker still needs its input, so the export must survive this first pass. When
        // the start failed, the job is already gone and the file may be too.
        EXPECT_TRUE(std::filesystem::exists(exported) || end == End::kNotStarted);
        RunUntilIdle(queue);
      }
      // In the kQueueGone case the job is still waiting at this point, so its export is checked
      // only after the queue is destroyed.
      if (end != End::kQueueGone) {
        EXPECT_FALSE(std::filesystem::exists(exported)) << int(end);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(exported)) << int(end);
    EXPECT_TRUE(std::filesystem::exists(own)) << int(end);
  }
}

// Follows a worker's two output streams into the queue: standard output becomes progress, standard
// error becomes messages. A job file name at the start of a message is cut off, while "another:
// text" keeps its own prefix. The short sleep in the script leaves time to read the progress while
// the worker still runs.
TEST_F(MBatchQueueTest, TheWorkersOutputAndStatusComeToTheList) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  // A worker of this test: it answers its switch and job file, writes two progress lines and
  // two messages (the first as the real worker does, the last without its line end), and
  // fails.
  const std::string worker = ScriptWorker(
      "echo \"Converting $1\"; echo Writing\n"
      "echo \"$2: Warning: Cannot write cli file.\" >&2\n"
      "printf 'another: text' >&2\n"
      "sleep 0.3\n"
      "exit 1\n");
  MBatchQueue queue;
  queue.SetWorkerProgram(worker);
  EXPECT_EQ(queue.EndedWorkers(), 0u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(
        queue.CreateJob(Request({a}, MBatchJob::kCli), MLyrFormatParams(), MLyrMeshParams()));
  }
  // A queued job can be taken out again.
  EXPECT_STREQ(queue.QueuedJob(1).inputs[0].GetPath(), a.c_str());
  // Three jobs were queued. After this removal the valid indices are 0 and 1, so the next call
  // with 2 must fail.
  EXPECT_TRUE(queue.RemoveQueued(1));
  EXPECT_FALSE(queue.RemoveQueued(2));
  EXPECT_EQ(queue.QueuedJobs(), 2u);

  queue.RunNextJob();
  ASSERT_TRUE(queue.HasWorker());
  // The lines of the running worker, as it writes them.
  std::vector<std::string> progress;
  for (int i = 0; i < 1000 && queue.EndedWorkers() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.RunNextJob();
    // The pass that notices the first worker's end also starts the second one, whose progress
    // would replace the lines wanted here. The copy is therefore taken only while no worker has
    // ended.
    if (queue.EndedWorkers() == 0) progress = queue.WorkerProgress();
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"Converting /lyr", "Writing"}));
  ASSERT_EQ(queue.EndedWorkers(), 1u);
  // The second worker started in the same pass; the first one's messages were read to the
  // end and kept.
  ASSERT_TRUE(queue.HasWorker());
  const std::vector<std::string> messages = {"Warning: Cannot write cli file.", "another: text"};
  EXPECT_EQ(queue.LastWorkerMessages(), messages);
  RunUntilIdle(queue);
  EXPECT_EQ(queue.EndedWorkers(), 2u);
  EXPECT_EQ(queue.LastWorkerStatus(), 1);
  EXPECT_EQ(queue.LastWorkerMessages(), messages);
  // The lists of the running worker are empty once none runs; the messages of the last one stay
  // available through LastWorkerMessages().
  EXPECT_TRUE(queue.WorkerProgress().empty());
  EXPECT_TRUE(queue.WorkerMessages().empty());
  EXPECT_TRUE(Boxes().empty());
}

// Stops a worker that would run forever and checks that nothing of it remains. The script sleeps
// in short steps because a shell runs its trap only after the current command has ended.
TEST_F(MBatchQueueTest, AStoppedWorkerEndsAndTheQueueWaits) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  // Many lines, more than the list keeps, then it waits; SIGTERM ends it with the worker's
  // status for a stop.
  const std::string worker = ScriptWorker(
      "trap 'exit 4' TERM\n"
      "i=0; while [ $i -lt 600 ]; do echo \"line $i\"; i=$((i+1)); done\n"
      "while :; do sleep 0.05; done\n");
  MBatchQueue queue;
  queue.SetWorkerProgram(worker);
  EXPECT_FALSE(queue.StopWorker());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(
        queue.CreateJob(Request({a}, MBatchJob::kCli), MLyrFormatParams(), MLyrMeshParams()));
  }
  queue.RunNextJob();
  ASSERT_TRUE(queue.HasWorker());
  // The process id and the job file's name are read while the worker runs, as the checks after the
  // stop need them.
  const pid_t id = queue.WorkerId();
  const std::string jobFile = queue.WorkerJobFile();
  // Waits for one line more than the limit, because the note about left-out lines is added behind
  // the kept ones. Polling goes on meanwhile so that the output is read.
  for (int i = 0; i < 1000 && queue.WorkerProgress().size() <= MBatchQueue::kMaxWorkerLines; ++i) {
    queue.RunNextJob();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::vector<std::string> progress = queue.WorkerProgress();
  EXPECT_TRUE(queue.StopWorker());
  EXPECT_FALSE(queue.HasWorker());
  EXPECT_EQ(queue.LastWorkerStatus(), 4);
  EXPECT_EQ(queue.EndedWorkers(), 1u);
  EXPECT_FALSE(std::filesystem::exists(jobFile));
  // An ended process keeps its /proc entry until its parent has waited for it. A missing entry
  // thus shows that the queue also collected the exit status.
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(id)));
  ASSERT_EQ(progress.size(), MBatchQueue::kMaxWorkerLines + 1);
  EXPECT_EQ(progress[0], "line 0");
  EXPECT_EQ(progress.back(), "Further lines were left out.");
  // The next job was not started.
  EXPECT_EQ(queue.QueuedJobs(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

using Row = MBatchList::Row;

// Runs three jobs through the list, the middle one failing. The script finds its case by searching
// the job file for "bad", so that word must not occur in the files of the other jobs.
TEST_F(MBatchQueueTest, TheListShowsEachJobsEndAndAFailedWorkersMessages) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  // The job that writes "bad" fails as the real worker does; the others succeed.
  const std::string worker = ScriptWorker(
      "if grep -q bad \"$2\"; then\n"
      "  echo \"$2: Warning: Cannot write cli file. (/out/bad.cli: No space left on device)\" >&2\n"
      "  exit 1\n"
      "fi\n"
      "echo 'Converting to Cli'\n");
  MBatchList list;
  list.Queue().SetWorkerProgram(worker);
  for (const char* output : {"first.out", "bad.out", "last.out"}) {
    MBatchRequest request = Request({a}, MBatchJob::kCli);
    // Replaces the default output so the rows can be told apart. The list shows the name with the
    // extension of the job's kind: first.out appears as first.cli.
    request.outputs[0] = scratch_.File(output).c_str();
    ASSERT_TRUE(list.Queue().CreateJob(request, MLyrFormatParams(), MLyrMeshParams()));
  }
  // The last value of a row is the job's position in the queue. Rows of started or ended jobs and
  // rows of messages do not give one.
  EXPECT_EQ(list.Rows(), (std::vector<Row>{{"CLI", "first.cli", "Queued", 0},
                                           {"CLI", "bad.cli", "Queued", 1},
                                           {"CLI", "last.cli", "Queued", 2}}));
  EXPECT_TRUE(list.CanStop());
  EXPECT_FALSE(list.CanGo());
  EXPECT_EQ(list.EndedPercentage(), 0);

  list.RunNextJob();
  ASSERT_TRUE(list.HasWorker());
  EXPECT_TRUE(list.MustAskBeforeClose());
  EXPECT_EQ(list.RunningTitle(), "CLI: first.cli");
  EXPECT_EQ(list.Rows()[0].job, "CLI");
  // Only the start is compared, because a progress line may or may not have arrived and would
  // follow the word.
  EXPECT_EQ(list.Rows()[0].status.rfind("Running", 0), 0u);
  std::vector<std::string> progress;
  for (int i = 0; i < 1000 && (list.HasWorker() || list.Queue().QueuedJobs() > 0); ++i) {
    list.RunNextJob();
    for (std::string& line : list.TakeNewProgress()) progress.push_back(std::move(line));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A failing job's status and message are shown, and the next job still ran.
  EXPECT_EQ(list.Rows(),
            (std::vector<Row>{
                {"CLI", "first.cli", "Done"},
                {"CLI", "bad.cli", "Failed"},
                {"", "", "Warning: Cannot write cli file. (/out/bad.cli: No space left on device)"},
                {"CLI", "last.cli", "Done"}}));
  // Failed jobs count as ended, so this is 3 of 3.
  EXPECT_EQ(list.EndedPercentage(), 100);
  EXPECT_FALSE(list.MustAskBeforeClose());
  EXPECT_FALSE(list.CanStop());
  EXPECT_TRUE(list.RunningTitle().empty());
  // The lines of the successful workers, each taken once (a fast worker may end between two
  // looks, its lines then never shown as new).
  EXPECT_LE(progress.size(), 2u);
  for (const std::string& line : progress) EXPECT_EQ(line, "Converting to Cli");
  EXPECT_TRUE(Boxes().empty());
}

// Goes through the hold: Stop ends the worker and keeps the rest of the queue waiting, and Go
// releases it.
TEST_F(MBatchQueueTest, StopEndsTheRunningJobAndHoldsTheQueueUntilGo) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  MBatchList list;
  list.Queue().SetWorkerProgram(
      ScriptWorker("trap 'exit 4' TERM\n"
                   "echo 'Converting to Stl'\n"
                   "while :; do sleep 0.05; done\n"));
  EXPECT_FALSE(list.Stop());  // nothing to stop
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(list.Queue().CreateJob(Request({a}, MBatchJob::kStl), MLyrFormatParams(),
                                       MLyrMeshParams()));
  }
  list.RunNextJob();
  ASSERT_TRUE(list.HasWorker());
  const pid_t id = list.Queue().WorkerId();
  std::vector<std::string> progress;
  for (int i = 0; i < 1000 && progress.empty(); ++i) {
    list.RunNextJob();
    progress = list.TakeNewProgress();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(progress, std::vector<std::string>{"Converting to Stl"});
  // Taking hands out each line once. The row's status below still shows the line after it was
  // taken.
  EXPECT_TRUE(list.TakeNewProgress().empty());
  EXPECT_EQ(list.Rows()[0].status, "Running: Converting to Stl");

  EXPECT_TRUE(list.Stop());
  EXPECT_FALSE(list.HasWorker());
  EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(id)));
  EXPECT_TRUE(list.IsHeld());
  EXPECT_FALSE(list.Stop());
  EXPECT_TRUE(list.CanGo());
  // Derived from the same request as the jobs, so the expected rows follow the naming in
  // Request(). The text is copied before the temporary request is gone.
  const std::string output = Request({a}, MBatchJob::kStl).outputs[0].GetName();
  EXPECT_EQ(list.Rows(), (std::vector<Row>{{"STL", output + ".stl", "Stopped"},
                                           {"STL", output + ".stl", "Held", 0},
                                           {"STL", output + ".stl", "Held", 1}}));
  // Held: nothing starts.
  list.RunNextJob();
  EXPECT_FALSE(list.HasWorker());
  EXPECT_EQ(list.Queue().QueuedJobs(), 2u);
  // A queued job is deleted; Go lets the other start.
  EXPECT_TRUE(list.Delete(1));
  EXPECT_FALSE(list.Delete(1));
  EXPECT_TRUE(list.Go());
  EXPECT_FALSE(list.Go());
  list.RunNextJob();
  EXPECT_TRUE(list.HasWorker());
  EXPECT_EQ(list.Queue().QueuedJobs(), 0u);
  EXPECT_TRUE(list.Stop());
  // Both stopped jobs keep a row and count as ended, whereas the deleted one leaves no trace,
  // which makes the percentage 2 of 2.
  EXPECT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.EndedPercentage(), 100);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MBatchQueueTest, TheListSaysWhenAWorkerCouldNotStartAndHowWorkersEnded) {
  const std::string a = Volume("a.3dd", VolumeSpec(), surface_volumes::Sphere(16, 16, 12, 6, 1));
  MBatchList list;
  list.Queue().SetWorkerProgram(scratch_.File("no-such-program"));
  MPyloParams supports;
  supports.inputNames = {MFileName(a.c_str())};
  supports.outputNames = {MFileName(scratch_.File("sup.cli").c_str())};
  ASSERT_TRUE(list.Queue().CreateJob(supports));
  list.RunNextJob();
  EXPECT_EQ(list.Rows(), (std::vector<Row>{{"Supports", "sup.cli", "Not started"}}));
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Cannot start the batch worker: No such file or directory"});

  // Exit codes 0 to 4 have texts of their own. Values above 128 follow the shell's way of
  // reporting signals, 128 + 9 being signal 9, and 127 falls in neither group, so its number is
  // shown.
  const std::pair<int, const char*> statuses[] = {
      {0, "Done"},
      {1, "Failed"},
      {2, "Refused: the job file cannot be used"},
      {3, "Ended on a fatal error"},
      {4, "Stopped"},
      {128 + 9, "Ended by signal 9"},
      {127, "Ended with status 127"},
  };
  for (const auto& [status, text] : statuses) EXPECT_EQ(MBatchList::StatusText(status), text);
  EXPECT_STREQ(MBatchList::KindName(MBatchJob::kFs), "F&S");
  // A kind outside the known ones still gives a printable name.
  EXPECT_STREQ(MBatchList::KindName(9), "?");
}

}  // namespace
