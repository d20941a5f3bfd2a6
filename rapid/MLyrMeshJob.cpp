#include "rapid/MLyrMeshJob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "foundation/WorkerThreads.h"
#include "imaging/MImage.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "platform/TemporaryFiles.h"
#include "rapid/InputVolume.h"
#include "rapid/JobFileStream.h"
#include "rapid/SliceTable.h"
#include "slices/SliceUnits.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/calculation/SurfaceCalculation.h"
#include "surface/files/M3ddFile.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFile.h"
#include "surface/files/VrmlExport.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr double kPi = 3.14159265359;
// Units per mm with the sign of the stack's direction.
constexpr int32_t kUp = 10000;
// Triangles the chunk test adds for the pair before the last one, so that a remainder that
// would only just fit is reduced with the chunk and the last pair starts a small one.
constexpr int64_t kLastPairAllowance = 170000;
// Chunks reduced on worker threads at once hold about this many bytes per facet (the mesh, its
// reduction's copy and the reduced facets) and together at most the budget.
constexpr int64_t kBytesPerChunkFacet = 400;
constexpr int64_t kChunkMemoryBudget = int64_t(1) << 30;

const char* const kTooSmall = "Area to calculate is too small";
const char* const kCannotWrite = "Cannot write stl file.";
const char* const kCannotReadTemporary = "Cannot read temporary stl file.";
const char* const kCannotRead = "Cannot read stl file.";
const char* const kCannotReduce = "Cannot reduce the surface.";

void SetSliceZ(MImage32& slice, int32_t z) { slice.SetPositionTag(static_cast<uint32_t>(z)); }

// One run of the surface calculation: the open volume, the streaming writer and the images of
// the current pair, and the files it has made so far, which it removes unless the run succeeds.
// The output is written, appended to and patched only in its replacing file's new file, which
// takes the output's place once the surface is complete: a failure leaves the previous output
// as it was.
class SurfaceBuild {
 public:
  SurfaceBuild(const MLyrMeshConvParams& params, int32_t bufferMB, uint16_t autoTrans)
      : params_(params),
        autoTrans_(autoTrans != 0),
        limits_(SurfaceReductionLimitsFor(bufferMB)),
        bufferChunks_(ChunksInBuffer(bufferMB, limits_)) {}
  ~SurfaceBuild();
  SurfaceBuild(const SurfaceBuild&) = delete;
  SurfaceBuild& operator=(const SurfaceBuild&) = delete;

  bool Run();

 private:
  bool ReadGeometry();
  bool ChooseSlices();
  bool CreateFiles();
  bool WalkSlices();
  // Makes a new intermediate file for the writer → false when it cannot be claimed.
  bool ClaimIntermediate();
  // Removes an intermediate file claimed before.
  void RemoveIntermediate(const char* path);
  bool ReduceChunk();
  // Hands the intermediate file to a worker thread to be reduced, puts away the chunks that
  // are done, and goes on in a new intermediate file.
  bool StartChunk();
  // Waits for the oldest chunk on a worker thread and appends it to the output.
  bool PutAwayOldestChunk();
  bool Finish();
  bool ReduceRemainder();
  bool ReduceWholeOutput();
  bool Fail(const char* warning);
  // The reduction ran out of memory: Fail(kCannotReduce) with that reason.
  bool OutOfMemory() {
    ranOutOfMemory_ = true;
    errno = ENOMEM;
    return Fail(kCannotReduce);
  }

 public:
  bool RanOutOfMemory() const { return ranOutOfMemory_; }

 private:
  bool ranOutOfMemory_ = false;

  // The z (units) of a point of a slice at zMm: zMm itself, or with autoTrans zBase + `extra`
  // mm + the distance from the first slice.
  int32_t PlacedZ(float zMm, int32_t extra) const;
  uint32_t EmitPair(const MImage32& lower, const MImage32& upper);

  // The chunks whose facets (50 bytes each, as the intermediate file holds them) fit the job's
  // reduction buffer of bufferMB MB together, at least one: at most so many chunks wait for a
  // worker thread or are reduced at once, whatever the thread count.
  static int ChunksInBuffer(int32_t bufferMB, const SurfaceReductionLimits& limits) {
    const int64_t chunkBytes = limits.chunkTriangles * int64_t(kStlFacetBytes);
    if (bufferMB <= 0 || chunkBytes <= 0) return 1;
    return int(std::clamp<int64_t>(int64_t(bufferMB) * 1048576 / chunkBytes, 1, 256));
  }

  const MLyrMeshConvParams& params_;
  const bool autoTrans_;
  const SurfaceReductionLimits limits_;
  const int bufferChunks_;

  M3ddFile volume_;
  bool volumeOpen_ = false;
  StlBinaryWriter writer_;
  std::string output_;
  vx::platform::ReplacingFile out_;
  std::string written_;  // the replacing file's new file, where the output is built
  MFileName intermediateName_;
  std::string intermediate_;  // the file the writer streams into: written_ or a temporary
  // The intermediate files that exist, for a program ended by a signal.
  std::map<std::string, vx::platform::TemporaryRegistration> claimed_;
  bool stepOpen_ = false;

  // Geometry.
  float cos_ = 1.0f;
  float sinTerm_ = 0.0f;
  float zBase_ = 0.0f;
  float yExtent_ = 0.0f;
  float cellSize_ = 0.0f;
  uint8_t mirror_ = 0;
  int32_t first_ = 0;
  int32_t last_ = 0;

  // Reduction.
  bool reduce_ = false;
  int32_t tolerance_ = 0;
  double angle_ = 0.0;
  int32_t iterations_ = 0;
  bool headerPending_ = true;
  bool chunked_ = false;
  uint32_t total_ = 0;

  // A chunk reduced on a worker thread while the slices go on: its intermediate file, removed
  // when the chunk is put away, and what the worker gives back.
  struct PendingChunk {
    MFileName file;
    std::shared_ptr<ReducedChunk> result;
    std::future<void> done;
  };
  // Chunks that may be reduced at once on worker threads; 1 reduces each chunk here.
  int chunksAtOnce_ = 1;
  std::deque<PendingChunk> pending_;  // in the order of the output

  // Slices: the pair in slice_[previous_] and slice_[1 - previous_], the full slice before
  // thinning, the cap.
  MImage32 slice_[2];
  int previous_ = 0;
  MImage32 scratch_;
  MImage32 cap_;
  int32_t s_ = kUp;
  float zFirst_ = 0.0f;
  float zLastRead_ = 0.0f;
};

SurfaceBuild::~SurfaceBuild() {
  for (PendingChunk& chunk : pending_) {
    chunk.done.wait();
    RemoveIntermediate(chunk.file.GetPath());
  }
  if (stepOpen_) ProgressEndStep();
  writer_.Close();
  if (volumeOpen_) volume_.CloseFile();
  if (!intermediateName_.IsEmpty()) RemoveIntermediate(intermediate_.c_str());
  // out_ removes its new file unless it was committed.
}

bool SurfaceBuild::Fail(const char* warning) {
  const int cause = errno;
  if (warning == nullptr) return false;
  if (warning == kTooSmall) {
    WarningBox("%s (%s)", warning, params_.inputFile.GetPath());
    return false;
  }
  // A file that cannot be written or read back: the output (the name the user knows, also
  // while the surface goes to an intermediate file beside it) and why, the writer's reason
  // when the writer failed, else the system's.
  const char* reason = *writer_.Reason() != '\0' ? writer_.Reason() : nullptr;
  WarningBox("%s (%s: %s)", warning, output_.empty() ? "no output file" : output_.c_str(),
             reason != nullptr ? reason : std::strerror(cause != 0 ? cause : EIO));
  return false;
}

int32_t SurfaceBuild::PlacedZ(float zMm, int32_t extra) const {
  if (!autoTrans_) return TruncateToInt(double(s_) * zMm);
  // The distance from the first slice is taken in the stack's direction, so the stack always
  // rises from the first slice; the 2 mm to each cap are taken upward, so that both caps lie
  // outside the stack also when its slices run downward.
  return TruncateToInt(double(params_.zBase) + double(extra) * kUp + (double(zMm) - zFirst_) * s_);
}

uint32_t SurfaceBuild::EmitPair(const MImage32& lower, const MImage32& upper) {
  return SurfaceBetweenSlices(lower, upper, 0, cellSize_, writer_, mirror_, cos_, sinTerm_, zBase_,
                              yExtent_);
}

bool SurfaceBuild::Run() {
  if (!ReadGeometry() || !ChooseSlices() || !CreateFiles() || !WalkSlices() || !Finish())
    return false;
  if (!out_.Commit()) return Fail(kCannotWrite);
  return true;
}

bool SurfaceBuild::ReadGeometry() {
  if (!volume_.OpenRead(params_.inputFile)) return false;
  volumeOpen_ = true;

  const double tilt = params_.GetTiltDegrees() * kPi / 180.0;
  cos_ = static_cast<float>(std::cos(tilt));
  sinTerm_ = static_cast<float>(-std::sin(tilt));

  uint16_t rows = 0;
  float pixelSize = 0.0f;
  uint8_t rightHanded = 0;
  if (!volume_.GetUShort(M3ddFile::kYSize, rows) ||
      !volume_.GetFloat(M3ddFile::kPixelSize, pixelSize) || !std::isfinite(pixelSize) ||
      pixelSize <= 0.0f)
    return false;
  // An unset RIGHT_HANDED counts as 0.
  volume_.GetUByte(M3ddFile::kRightHanded, rightHanded);
  if (sinTerm_ == 0.0f) {
    yExtent_ = rows * pixelSize;
  } else {
    uint16_t tiltedRows = 0;
    if (!volume_.GetUShort(M3ddFile::kGtYSize, tiltedRows) ||
        !volume_.GetFloat(M3ddFile::kGtZBase, zBase_) || !std::isfinite(zBase_))
      return false;
    yExtent_ = tiltedRows * pixelSize;
  }
  cellSize_ = params_.xyStep * pixelSize;

  mirror_ = rightHanded == 0 ? 1 : 0;
  if (mirror_)
    sinTerm_ = -sinTerm_;
  else
    yExtent_ = 0.0f;
  return true;
}

bool SurfaceBuild::ChooseSlices() {
  first_ = params_.firstSliceIndex;
  last_ = params_.lastSliceIndex;
  if (first_ >= last_ - 2) return Fail(kTooSmall);

  const uint16_t* box = volume_.GetBox();
  uint16_t slices = 0;
  volume_.GetUShort(M3ddFile::kZSize, slices);
  first_ = IntMax(first_, box[M3ddFile::kZFrom]);
  last_ = IntMin(IntMin(last_, box[M3ddFile::kZTo]), int32_t(slices) - 1);
  // Fewer than two slices with data in the range would leave one cap without the other.
  if (first_ + params_.zSkip + 1 > last_) return Fail(kTooSmall);
  return true;
}

bool SurfaceBuild::CreateFiles() {
  output_ = params_.surfaceFile.GetPath();
  if (output_.empty()) return Fail(kCannotWrite);
  if (!out_.Open(output_.c_str(), true)) return Fail(kCannotWrite);
  written_ = out_.WritePath();

  tolerance_ = TruncateToInt(double(params_.reductionTolerance) * 0.0001 * 10000.0);
  angle_ = params_.reductionAngle * 0.0001;
  iterations_ = params_.reductionIterations;
  reduce_ = params_.reduce != 0 && params_.reductionTolerance != 0;

  if (reduce_) {
    if (!ClaimIntermediate()) return Fail(kCannotWrite);
    const int64_t fit =
        kChunkMemoryBudget / std::max<int64_t>(1, limits_.chunkTriangles * kBytesPerChunkFacet);
    chunksAtOnce_ = int(std::clamp<int64_t>(fit, 1, WorkerThreadCount()));
  } else {
    intermediate_ = written_;
  }
  if (!writer_.Open(intermediate_.c_str(), mirror_ != 0)) return Fail(kCannotWrite);
  return true;
}

bool SurfaceBuild::ClaimIntermediate() {
  // A name of its own, claimed by creating the file, so that two calculations writing into
  // one directory never share their intermediate surface.
  vx::platform::TemporaryCreation creation;
  intermediateName_.MakeTempName(params_.surfaceFile.GetDirectoryPath(true), nullptr, nullptr,
                                 MFileName::kSharedCounter);
  if (intermediateName_.IsEmpty()) return false;
  intermediate_ = intermediateName_.GetPath();
  if (intermediate_.empty() || !vx::platform::PathExists(intermediate_.c_str())) {
    intermediateName_.Free();
    return false;
  }
  claimed_.try_emplace(intermediate_, intermediate_.c_str());
  return true;
}

void SurfaceBuild::RemoveIntermediate(const char* path) {
  vx::platform::RemoveFile(path);
  claimed_.erase(path);
}

bool SurfaceBuild::WalkSlices() {
  const uint16_t step = params_.xyStep;
  zFirst_ = ReadThinnedSlice(volume_, first_, step, scratch_, slice_[previous_]);
  if (zFirst_ == M3ddFile::kNoSlice) return false;
  zLastRead_ = zFirst_;

  ProgressBeginStep(0.0, 100.0, "Calculating Surface");
  stepOpen_ = true;
  const int32_t skip = params_.zSkip;
  for (int32_t i = first_; i < last_ - skip;) {
    ProgressSetPosition(double((i - first_) * 100 / (last_ - first_)));
    const int32_t next = i + skip + 1;
    MImage32& previous = slice_[previous_];
    MImage32& current = slice_[1 - previous_];
    const float zNext = ReadThinnedSlice(volume_, next, step, scratch_, current);
    if (zNext == M3ddFile::kNoSlice) return false;
    zLastRead_ = zNext;

    if (i == first_) {
      if (!MakeCapImage(cap_, previous.GetRows(), previous.GetColumns())) return false;
      s_ = autoTrans_ && zNext <= zFirst_ ? -kUp : kUp;
      SetSliceZ(cap_, autoTrans_ ? params_.zBase : PlacedZ(zFirst_, 0));
      SetSliceZ(previous, PlacedZ(zFirst_, 2));
      EmitPair(cap_, previous);
    }
    SetSliceZ(current, PlacedZ(zNext, 2));
    const uint32_t n = EmitPair(previous, current);
    previous_ = 1 - previous_;

    const int64_t allowance = i + skip + 2 == last_ ? kLastPairAllowance : 0;
    if (reduce_ && next != last_ && int64_t(n) + allowance >= limits_.chunkTriangles &&
        !ReduceChunk())
      return false;
    i = next;
  }
  return true;
}

bool SurfaceBuild::ReduceChunk() {
  if (!writer_.Close()) return Fail(kCannotWrite);
  if (chunksAtOnce_ > 1) return StartChunk();
  MTriangleMesh mesh;
  if (!LoadStlForReduction(intermediate_.c_str(), output_.c_str(), mesh))
    return Fail(kCannotReadTemporary);
  if (!ReduceSurfaceMesh(mesh, tolerance_, iterations_ / 2, angle_)) return OutOfMemory();
  if (!AppendMeshToStl(written_.c_str(), mesh, headerPending_, total_)) return Fail(kCannotWrite);
  headerPending_ = false;
  mesh.ReleaseToPool();
  if (!writer_.Open(intermediate_.c_str(), mirror_ != 0)) return Fail(kCannotWrite);
  chunked_ = true;
  return true;
}

bool SurfaceBuild::StartChunk() {
  PendingChunk chunk;
  chunk.result = std::make_shared<ReducedChunk>();
  // The task keeps its own copies: it may outlive this call.
  chunk.done = RunInBackground(
      chunksAtOnce_, [result = chunk.result, path = intermediate_, name = output_,
                      tolerance = tolerance_, iterations = iterations_ / 2, angle = angle_] {
        *result = ReduceStlChunk(path.c_str(), name.c_str(), tolerance, iterations, angle);
      });
  chunk.file = std::move(intermediateName_);
  intermediateName_.Free();
  pending_.push_back(std::move(chunk));
  chunked_ = true;
  const auto done = [](const PendingChunk& c) {
    return c.done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  const size_t inFlight = size_t(std::min(chunksAtOnce_, bufferChunks_));
  while (!pending_.empty() && (pending_.size() >= inFlight || done(pending_.front())))
    if (!PutAwayOldestChunk()) return false;
  if (!ClaimIntermediate() || !writer_.Open(intermediate_.c_str(), mirror_ != 0))
    return Fail(kCannotWrite);
  return true;
}

bool SurfaceBuild::PutAwayOldestChunk() {
  PendingChunk chunk = std::move(pending_.front());
  pending_.pop_front();
  chunk.done.wait();
  RemoveIntermediate(chunk.file.GetPath());
  const ReducedChunk& reduced = *chunk.result;
  if (!reduced.read) return Fail(kCannotReadTemporary);
  if (!reduced.reduced) return OutOfMemory();
  if (!AppendFacetsToStl(written_.c_str(), reduced.facets, reduced.count, headerPending_, total_))
    return Fail(kCannotWrite);
  headerPending_ = false;
  return true;
}

bool SurfaceBuild::Finish() {
  ProgressEndStep();
  stepOpen_ = false;
  SetSliceZ(cap_, PlacedZ(zLastRead_, 4));
  EmitPair(slice_[previous_], cap_);

  if (!writer_.Close()) return Fail(kCannotWrite);
  if (!reduce_) return true;
  return ReduceRemainder() && (!chunked_ || ReduceWholeOutput());
}

bool SurfaceBuild::ReduceRemainder() {
  while (!pending_.empty())
    if (!PutAwayOldestChunk()) return false;
  MTriangleMesh mesh;
  if (!LoadStlForReduction(intermediate_.c_str(), output_.c_str(), mesh))
    return Fail(kCannotReadTemporary);
  if (!ReduceSurfaceMesh(mesh, tolerance_, chunked_ ? iterations_ / 2 : iterations_, angle_))
    return OutOfMemory();
  if (!AppendMeshToStl(written_.c_str(), mesh, headerPending_, total_) ||
      !PatchStlCountFromSize(written_.c_str()))
    return Fail(kCannotWrite);
  headerPending_ = false;
  mesh.ReleaseToPool();
  return true;
}

bool SurfaceBuild::ReduceWholeOutput() {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(written_, error);
  if (error) return Fail(kCannotRead);
  if (limits_.finalBytes <= 0 || size >= std::uintmax_t(limits_.finalBytes)) return true;

  ProgressBeginStep(0.0, 100.0, "Final Reduction");
  stepOpen_ = true;
  MTriangleMesh mesh;
  if (!LoadStlForReduction(written_.c_str(), output_.c_str(), mesh)) return Fail(kCannotRead);
  if (!ReduceSurfaceMesh(mesh, tolerance_, iterations_ / 2, angle_)) return OutOfMemory();
  MString saveError;
  if (!SaveStlFile(mesh, written_.c_str(), saveError)) return Fail(kCannotWrite);
  mesh.ReleaseToPool();
  ProgressEndStep();
  stepOpen_ = false;
  return true;
}

}  // namespace

bool MLyrMeshJob::BuildSurface(const MLyrMeshConvParams& params, int32_t bufferMB,
                               uint16_t autoTrans, bool* outOfMemory) {
  SurfaceBuild build(params, bufferMB, autoTrans);
  const bool built = build.Run();
  if (outOfMemory != nullptr) *outOfMemory = !built && build.RanOutOfMemory();
  return built;
}

std::vector<std::string> MLyrMeshJob::OutputFiles() const {
  std::vector<std::string> files;
  for (const MFileName& output : outputs) {
    files.emplace_back(WithExtension(output, ".stl").GetPath());
    if (params.outputType == 1) files.emplace_back(WithExtension(output, ".wrl").GetPath());
  }
  return files;
}

bool MLyrMeshJob::Run() {
  outOfMemory_ = false;
  ProgressBegin("Converting triangulated format", false);
  bool allConverted = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    params.inputFile = inputs[i];
    if (i >= outputs.size()) {
      WarningBox("The input %s has no output file.", inputs[i].GetPath());
      allConverted = false;
      continue;
    }
    params.surfaceFile = WithExtension(outputs[i], ".stl");
    InputVolume volume;
    if (!ReadInputVolume(inputs[i], volume)) {
      allConverted = false;
      continue;
    }
    const uint16_t n = static_cast<uint16_t>(volume.table.size());
    const float d = (volume.table[n - 1] - volume.table[0]) / n;
    if (!(std::fabs(d) > 0.0f) || !(params.zResolution > 0.0f) || !(params.xyResolution > 0.0f)) {
      WarningBox(
          "The 3D File %s cannot be converted with a slice span of %f mm, a Z resolution "
          "of %f mm and an XY resolution of %f mm.",
          inputs[i].GetPath(), double(d), double(params.zResolution), double(params.xyResolution));
      allConverted = false;
      continue;
    }
    FindNearestSlice(params.firstSliceIndex, params.firstPosition, volume.table.data(), n);
    FindNearestSlice(params.lastSliceIndex, params.lastPosition, volume.table.data(), n);
    // The Z resolution over the mean slice distance of the volume as it runs.
    const double skip = std::trunc(params.zResolution / std::fabs(d) + 0.1) - 1.0;
    const double step = std::trunc(params.xyResolution / volume.pixelSize + 0.1);
    if (step > 255.0 || skip > 65535.0) {
      WarningBox("The XY resolution %f mm or the Z resolution %f mm is too coarse for %s.",
                 double(params.xyResolution), double(params.zResolution), inputs[i].GetPath());
      allConverted = false;
      continue;
    }
    params.zSkip = static_cast<uint16_t>(skip < 0.0 ? 0.0 : skip);
    params.xyStep = static_cast<uint16_t>(step < 1.0 ? 1.0 : step);
    params.pixelSize = FromMillimetres(volume.pixelSize);
    params.tilt = FromMillimetres(volume.tilt);
    if (params.reduce == 0) params.reductionTolerance = 0;

    bool memory = false;
    if (!BuildSurface(params, params.reductionBuffer, params.autoTranslate, &memory)) {
      if (memory) outOfMemory_ = true;
      allConverted = false;
      continue;
    }
    if (params.outputType == 1 && !WriteVrmlBesideStl(params.surfaceFile.GetPath())) {
      ProgressEnd();
      return false;
    }
  }
  ProgressEnd();
  return allConverted;
}

bool MLyrMeshJob::WriteBlock(JobFileWriter& out) const { return params.Write(out); }

bool MLyrMeshJob::ReadBlock(JobFileReader& in) { return params.Read(in); }
