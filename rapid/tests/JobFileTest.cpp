/*
 * Writes batch job files, reads them back and damages them on purpose, to pin down the byte
 * format, the refusal of malformed input and the results of the loaders. A test fills a job, Save
 * stores it in a scratch file and hands back the raw bytes, and Read turns bytes, whole or
 * altered, into a job again. Working on bytes lets a test compare two files exactly or spoil a
 * single field. LoadJob and LoadSupportJob are tested on files by path, and the message boxes
 * raised meanwhile end up in the fixture's sink, where they can be counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "platform/MessageBoxService.h"
#include "rapid/BatchJobFile.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"
#include "surface/tests/TestFiles.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// A layer-format job with a value in every field.
void FillLayerJob(MLyrJob& job, int inputs) {
  job.name = "layers";
  // The three lists grow together because the reader refuses a file whose input, output and colour
  // flag counts differ. Two inputs give the flags 0 and 1.
  for (int i = 0; i < inputs; ++i) {
    job.inputs.emplace_back(("/data/in" + std::to_string(i) + ".3dd").c_str());
    job.outputs.emplace_back(("/data/out" + std::to_string(i) + ".cli").c_str());
    job.colourFlags.push_back(static_cast<uint8_t>(i % 2));
  }
  job.lowestZ = -12.5f;
  job.highestZ = 80.25f;
  MLyrLayerConvParams& p = job.params;
  // Lengths such as the layer thickness are whole ten-thousandths of a millimetre, so 1250 is
  // 0.125 mm. The tilt uses ten-thousandths of a degree, so -150000 is -15 degrees and also shows
  // that a sign survives the file.
  p.zBase = 100000;
  p.layerThickness = 1250;
  p.pixelSize = 5000;
  p.interpolation = 1;
  p.tilt = -150000;
  p.xyStep = 1;
  p.scale = 10000;
  p.centreX = 640000;
  p.centreY = -320000;
  p.offsetX = 50000;
  p.offsetY = 60000;
  p.inputFile = "/data/in0.3dd";
  p.firstSliceIndex = 3;
  p.lastSliceIndex = 77;
  p.firstPosition = 1.5f;
  p.lastPosition = 77.75f;
  // The two slice records get values in different fields, and TheFieldsComeBack checks each record
  // by its own one.
  p.slice.hatchSpacingX = 2500;
  p.slice2.resolution = 300;
  p.useColourHatch = 1;
  p.labelMode = 3;
  p.reserved1 = 9;
  p.labelMargin = 1.0f;
  p.reserved3 = 3;
  p.rightHanded = 1;
  p.colourHatchX = 1500;
  p.colourHatchY = 1600;
  p.filterMinInner = 10.0f;
  p.filterMinAll = 3.0f;
  p.filterOn = 1;
  job.contractionLength = 0.01f;
  job.outOfLineDistance = 0.02f;
  job.minInnerContourLength = 10.0f;
  job.minContourLength = 3.0f;
  job.useFilter = 1;
}

// A field that the reader skipped would be saved again with its default, so the byte comparison
// notices the loss only where the value set here differs from that default.
void FillMeshJob(MLyrMeshJob& job) {
  job.inputs.emplace_back("/data/in.3dd");
  job.outputs.emplace_back("/data/out.stl");
  MLyrMeshConvParams& p = job.params;
  p.xyStep = 2;
  p.zSkip = 1;
  p.outputType = 1;
  p.xyResolution = 0.5f;
  p.zResolution = 2.0f;
  p.autoTranslate = 1;
  p.reduce = 1;
  p.reductionTolerance = 1000;
  p.reductionAngle = 300000;
  p.reductionBuffer = 16;
  p.reductionIterations = 15;
  p.surfaceFile = "/data/out.stl";
}

class JobFileTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on paths in a
  // directory that was not created.
  void SetUp() override { ASSERT_TRUE(scratch_.IsReady()); }

  // The default name is the file Save writes, so each Save replaces the one before it. Tests that
  // need several files at once pass their own names.
  std::string Path(const char* name = "job.tmp") const { return scratch_.File(name); }

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failed save the test goes on with whatever the file then holds.
  std::string Save(uint8_t kind, const MBatchJob& job) {
    MString error;
    EXPECT_TRUE(SaveJobFile(Path().c_str(), kind, job, error)) << error.c_str();
    return test_files::ReadAll(Path());
  }

  // Reads the bytes as a job of their kind byte → the job, or null with `error` set.
  std::unique_ptr<MBatchJob> Read(const std::string& bytes, std::string* error = nullptr) {
    // A file of its own, so that reading altered bytes leaves the one written by Save untouched.
    EXPECT_TRUE(test_files::WriteAll(Path("read.tmp"), bytes));
    MBinaryFile file;
    EXPECT_TRUE(file.OpenRead(MFileName(Path("read.tmp").c_str())));
    uint8_t kind = 0;
    // An empty file and an unknown kind both give null without setting the error, so callers that
    // check the message must pass at least one byte with a known kind. The kind byte is consumed
    // here, and the job reads on from the byte after it.
    if (file.Read8(&kind, 1) != 1) return nullptr;
    std::unique_ptr<MBatchJob> job = CreateJob(kind);
    if (job == nullptr) return nullptr;
    if (!job->Read(file)) {
      if (error != nullptr) *error = job->ReadError();
      return nullptr;
    }
    return job;
  }

  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  // Must stay declared after the sink: members are destroyed in reverse order, so the scope ends
  // while the sink it refers to still exists.
  ScopedMessageBoxSink scoped_{sink_};
};

TEST_F(JobFileTest, EveryKindReadsBackAndWritesTheSameBytes) {
  for (const uint8_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 255}) {
    std::unique_ptr<MBatchJob> job = CreateJob(kind);
    ASSERT_NE(job, nullptr);
    // The casts pick the filler by base class, so kinds that share a base share their values. A
    // job that matches none of the three is saved as CreateJob made it.
    if (auto* layer = dynamic_cast<MLyrJob*>(job.get())) FillLayerJob(*layer, 2);
    if (auto* mesh = dynamic_cast<MLyrMeshJob*>(job.get())) FillMeshJob(*mesh);
    if (auto* support = dynamic_cast<MPyloJob*>(job.get())) {
      support->inputs.emplace_back("/data/part.cli");
      support->outputs.emplace_back("/data/support.ssl");
      support->params.outputType = 5;
      support->params.supportAngle = 45.0f;
    }
    const std::string bytes = Save(kind, *job);
    ASSERT_EQ(static_cast<uint8_t>(bytes[0]), kind);
    std::string error;
    std::unique_ptr<MBatchJob> read = Read(bytes, &error);
    // The kind is cast to int for the message because a uint8_t would be printed as a character.
    ASSERT_NE(read, nullptr) << int(kind) << ": " << error;
    // Saving the job just read must reproduce the file byte for byte, which covers fields that no
    // test names. The second Save overwrites the first file, but the earlier bytes are held in
    // memory.
    EXPECT_EQ(Save(kind, *read), bytes) << int(kind);
  }
}

TEST_F(JobFileTest, TheFieldsComeBack) {
  MLyrSliJob job;
  FillLayerJob(job, 2);
  std::unique_ptr<MBatchJob> read = Read(Save(MBatchJob::kSli, job));
  // A dynamic_cast of null is null, so the check below catches a failed read as well as a job of
  // the wrong class.
  auto* sli = dynamic_cast<MLyrSliJob*>(read.get());
  ASSERT_NE(sli, nullptr);
  EXPECT_STREQ(sli->name.c_str(), "layers");
  ASSERT_EQ(sli->inputs.size(), 2u);
  EXPECT_STREQ(sli->outputs[1].GetPath(), "/data/out1.cli");
  EXPECT_EQ(sli->lowestZ, -12.5f);
  EXPECT_EQ(sli->params.tilt, -150000);
  EXPECT_EQ(sli->params.slice.hatchSpacingX, 2500);
  EXPECT_EQ(sli->params.slice2.resolution, 300);
  EXPECT_EQ(sli->params.colourHatchY, 1600);
  EXPECT_EQ(sli->colourFlags, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(sli->minContourLength, 3.0f);
}

TEST_F(JobFileTest, AJobWithoutInputsCarriesBothSliceRecordsAndConvertsNothing) {
  MLyrCliJob job;
  const std::string bytes = Save(MBatchJob::kCli, job);
  // Kind, empty name, I = 0, O = 0.
  EXPECT_EQ(bytes.substr(0, 13), std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0", 13));
  // The text occurs once per slice record. The second search starts one byte further on, or it
  // would find the first occurrence again.
  const size_t part = bytes.find("part.sli");
  ASSERT_NE(part, std::string::npos);
  EXPECT_NE(bytes.find("part.sli", part + 1), std::string::npos);
  std::unique_ptr<MBatchJob> read = Read(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Run());
}

TEST_F(JobFileTest, TheRootJobDoesNothing) {
  MBatchJob job;
  EXPECT_FALSE(job.Run());
}

// --- Malformed job files ---------------------------------------------------------------------

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// Copies the float's bytes in the host's order, as U32 does for integers, so a NaN can be placed
// in a file unchanged.
std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST_F(JobFileTest, MalformedFilesAreRefused) {
  MLyrCliJob good;
  FillLayerJob(good, 1);
  const std::string bytes = Save(MBatchJob::kCli, good);
  // One kind byte, four length bytes and the six letters of "layers" make 11. What follows can
  // then be joined to a forged name length.
  const size_t nameEnd = 1 + 4 + good.name.GetLength();
  const std::string afterName = bytes.substr(nameEnd);

  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  const std::string longPath(260, 'a');
  // The handmade files follow the layout kind, name length and name, input count, output count,
  // paths each with their length, lowest and highest z. The input and output mismatch, for
  // instance, has counts 2 and 1, three one-letter paths and two zeros. The path "/d/x:" plus 254
  // letters is exactly 259 long, so it passes the length limit and is refused only as a file name.
  const std::vector<Case> cases = {
      {"name length 0xFFFFFFFF", std::string(1, '\0') + U32(0xFFFFFFFFu) + afterName,
       "characters long"},
      {"name over 65534", std::string(1, '\0') + U32(65535) + std::string(65535, 'n') + afterName,
       "65534"},
      {"a 260-character path",
       std::string(1, '\0') + U32(0) + U32(1) + U32(1) + U32(260) + longPath, "at most 259"},
      {"a path that grows past 259 characters as a file name",
       std::string(1, '\0') + U32(0) + U32(1) + U32(1) + U32(259) + "/d/x:" + std::string(254, 'b'),
       "not a usable path"},
      {"a path with a zero byte",
       std::string(1, '\0') + U32(0) + U32(1) + U32(1) + U32(3) + std::string("a\0b", 3) + U32(1) +
           "b" + F32(0) + F32(0),
       "zero byte"},
      {"two inputs, one output",
       std::string(1, '\0') + U32(0) + U32(2) + U32(1) + U32(1) + "a" + U32(1) + "b" + U32(1) +
           "c" + F32(0) + F32(0),
       "2 inputs but 1 outputs"},
      {"a count beyond the file", std::string(1, '\0') + U32(0) + U32(100000) + U32(100000),
       "more than its remaining"},
      {"a lowest z that is no number",
       std::string(1, '\0') + U32(0) + U32(0) + U32(0) +
           F32(std::numeric_limits<float>::quiet_NaN()) + F32(0),
       "not a finite number"},
      {"trailing bytes", bytes + "x", "follow the end"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Read(c.bytes, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }

  // A colour flag count that differs from the output count: the last byte of the block.
  std::string flags = bytes;
  // With one output the file ends in a four-byte count and one flag, so the count starts five
  // bytes before the end. The extra flag appended next matches the new count of 2, which leaves
  // the disagreement with the outputs as the only fault.
  flags.replace(flags.size() - 5, 4, U32(2));
  flags += '\1';
  std::string error;
  EXPECT_EQ(Read(flags, &error), nullptr);
  EXPECT_NE(error.find("2 colour flags for 1 outputs"), std::string::npos) << error;
}

TEST_F(JobFileTest, AFileCutAtAnyByteIsRefused) {
  for (const uint8_t kind : {MBatchJob::kFs, MBatchJob::kVrml}) {
    std::unique_ptr<MBatchJob> job = CreateJob(kind);
    if (auto* layer = dynamic_cast<MLyrJob*>(job.get())) FillLayerJob(*layer, 2);
    if (auto* mesh = dynamic_cast<MLyrMeshJob*>(job.get())) FillMeshJob(*mesh);
    const std::string bytes = Save(kind, *job);
    // Starts at 1 because Read sets no error for an empty file, and stops one byte short of the
    // complete file, which would be accepted.
    for (size_t length = 1; length < bytes.size(); ++length) {
      std::string error;
      EXPECT_EQ(Read(bytes.substr(0, length), &error), nullptr) << length;
      EXPECT_FALSE(error.empty()) << length;
    }
  }
}

TEST_F(JobFileTest, LoadJobTellsItsResultsApart) {
  // A file that cannot be opened is reported by the result alone, without a message box, whereas
  // an unknown kind below also raises one.
  EXPECT_EQ(LoadJob(Path("missing.job").c_str()), JobLoadResult::kCannotOpen);
  EXPECT_TRUE(sink_.Boxes().empty());

  ASSERT_TRUE(test_files::WriteAll(Path("kind9.job"), std::string(1, '\x09') + U32(0)));
  EXPECT_EQ(LoadJob(Path("kind9.job").c_str()), JobLoadResult::kInvalid);
  ASSERT_EQ(sink_.Boxes().size(), 1u);
  EXPECT_NE(sink_.Boxes()[0].text.find("kind 9 is unknown"), std::string::npos);

  MPyloJob support;
  MString error;
  ASSERT_TRUE(SaveJobFile(Path("support.job").c_str(), MBatchJob::kSupport, support, error));
  // Each loader accepts only its own kinds: the support file is invalid for LoadJob and, further
  // down, the CLI file is invalid for LoadSupportJob.
  EXPECT_EQ(LoadJob(Path("support.job").c_str()), JobLoadResult::kInvalid);
  // A support job without inputs has nothing to do.
  EXPECT_EQ(LoadSupportJob(Path("support.job").c_str()), JobLoadResult::kDone);

  MLyrCliJob empty;
  ASSERT_TRUE(SaveJobFile(Path("empty.job").c_str(), MBatchJob::kCli, empty, error));
  EXPECT_EQ(LoadSupportJob(Path("empty.job").c_str()), JobLoadResult::kInvalid);
  EXPECT_EQ(LoadJob(Path("empty.job").c_str()), JobLoadResult::kDone);
  // The worker leaves the job file.
  EXPECT_TRUE(MFileName(Path("empty.job").c_str()).Exists());

  // A job whose input cannot be opened ran and failed.
  MLyrCliJob missing;
  missing.inputs.emplace_back(Path("none.3dd").c_str());
  missing.outputs.emplace_back(Path("none.cli").c_str());
  missing.colourFlags.push_back(0);
  // A zero scale, xy step or layer thickness would stop the conversion by itself, so usable values
  // leave the absent input as the reason for the failure.
  missing.params.scale = 10000;
  missing.params.xyStep = 1;
  missing.params.layerThickness = 1000;
  ASSERT_TRUE(SaveJobFile(Path("missing.job").c_str(), MBatchJob::kCli, missing, error));
  EXPECT_EQ(LoadJob(Path("missing.job").c_str()), JobLoadResult::kRunFailed);
  EXPECT_FALSE(MFileName(Path("none.cli").c_str()).Exists());
}

TEST_F(JobFileTest, SavingNeverDestroysThePreviousJobFile) {
  MLyrCliJob job;
  const std::string first = Save(MBatchJob::kCli, job);
  MString error;
  // The path treats the job file written above as a directory, so nothing can be created there and
  // the save must fail with a message.
  EXPECT_FALSE(SaveJobFile((Path() + "/inside").c_str(), MBatchJob::kCli, job, error));
  EXPECT_NE(error.GetLength(), 0);
  EXPECT_EQ(test_files::ReadAll(Path()), first);
}

}  // namespace
