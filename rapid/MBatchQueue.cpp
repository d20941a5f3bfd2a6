/*
 * Turns the wizards' settings into jobs and runs them one at a time, each in a worker process of
 * its own. The creation methods return null when a request cannot be used, and otherwise the job
 * goes to Queue. RunNextJob has to be called repeatedly: it drains the worker's two pipes, settles
 * a worker that has ended, and starts the oldest job by writing it to a job file named on the
 * worker's command line. Temporary inputs travel with their job from the queue to the worker, and
 * are removed when that worker ends or the job is dropped.
 */
#include "rapid/MBatchQueue.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "foundation/MBinaryFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "platform/FileSystem.h"
#include "rapid/BatchJobFile.h"
#include "rapid/MLyrFormatParams.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"
#include "rapid/MPyloParams.h"
#include "slices/SliceUnits.h"
#include "surface/files/M3ddFile.h"

namespace {

// What job creation reads of one input volume.
struct VolumeFacts {
  float tilt = 0.0f;
  uint8_t rightHanded = 0;
  char orientation[4] = {};  // the first three letters
  float pixelSize = 0.0f;
  uint16_t box[M3ddFile::kBoxValues] = {};
  float firstZ = 0.0f;  // mm: slice 0
  float lastZ = 0.0f;   // mm: slice Z_SIZE - 1
};

// Reads the facts of `name`; with `positions` also the data box and the z of its first and
// last slice → false, reported naming the file, when it cannot be opened or a field is missing.
bool ReadFacts(const MFileName& name, bool positions, VolumeFacts& facts) {
  M3ddFile volume;
  if (!volume.OpenRead(name)) {
    WarningBox("The object %s cannot be opened.", name.GetPath());
    return false;
  }
  // The chain stops at the first field that fails, so the box names just that one. A volume of
  // zero slices counts as lacking Z_SIZE, which keeps slices - 1 below from wrapping round.
  const char* missing = nullptr;
  uint16_t slices = 0;
  char orientation[MFieldValue::kTextSize] = {};
  if (!volume.GetFloat(M3ddFile::kGantryTilt, facts.tilt)) {
    missing = "GANTRY_TILT";
  } else if (!volume.GetUByte(M3ddFile::kRightHanded, facts.rightHanded)) {
    missing = "RIGHT_HANDED";
  } else if (!volume.GetString(M3ddFile::kOrientation, orientation)) {
    missing = "ORIENTATION";
  } else if (!volume.GetUShort(M3ddFile::kZSize, slices) || slices == 0) {
    missing = "Z_SIZE";
  } else if (!volume.GetFloat(M3ddFile::kPixelSize, facts.pixelSize) ||
             !std::isfinite(facts.pixelSize)) {
    missing = "PIXEL_SIZE";
  }
  if (missing == nullptr && positions) {
    std::copy_n(volume.GetBox(), M3ddFile::kBoxValues, facts.box);
    facts.firstZ = volume.GetSlicePosition(0);
    facts.lastZ = volume.GetSlicePosition(slices - 1u);
    if (facts.firstZ == M3ddFile::kNoSlice || facts.lastZ == M3ddFile::kNoSlice) {
      missing = "the positions of its first and last slice";
    }
  }
  volume.CloseFile();
  if (missing != nullptr) {
    WarningBox("The object %s cannot be converted: it lacks %s.", name.GetPath(), missing);
    return false;
  }
  // SameOrientation compares these three letters with strcmp, which needs the terminator.
  std::memcpy(facts.orientation, orientation, 3);
  facts.orientation[3] = '\0';
  return true;
}

// The checks both job kinds make of the request's lists.
bool RequestIsComplete(const MBatchRequest& request) {
  if (request.inputs.empty()) {
    WarningBox("The conversion has no input object.");
    return false;
  }
  if (request.inputs.size() != request.outputs.size()) {
    WarningBox("The conversion has %zu input objects but %zu output files.", request.inputs.size(),
               request.outputs.size());
    return false;
  }
  return true;
}

bool SameOrientation(const VolumeFacts& a, const VolumeFacts& b) {
  return a.rightHanded == b.rightHanded && std::strcmp(a.orientation, b.orientation) == 0;
}

// Values from outside (a volume's pixel size, the wizard's scale) may be anything: positions
// are formed in double and kept within int32 once, at the end.
int32_t ToUnits(double value) { return TruncateSaturated(value); }

// Writes the kind and the job into a new job file in the temporary directory, created
// exclusively and readable by the user alone → its path, or empty, reported and with no file
// left behind, when that fails.
std::string WriteJobFile(uint8_t kind, const MBatchJob& job) {
  char directory[MFileName::kPathBufferSize];
  if (!vx::platform::GetTempDirectory(directory, sizeof directory)) {
    WarningBox("The job file cannot be written: the temporary directory's name is too long.");
    return std::string();
  }
  std::string path = std::string(directory) + "vexora-XXXXXX.job";
  // The 4 is the length of ".job", which mkostemps leaves alone while it replaces the six X's in
  // place; from here on path holds the real name.
  const int descriptor = mkostemps(path.data(), 4, O_CLOEXEC);
  if (descriptor < 0) {
    WarningBox("The job file %s cannot be written: %s", path.c_str(), std::strerror(errno));
    return std::string();
  }
  FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    // Saved at once, because close and unlink may change errno before the box is shown.
    const int error = errno;
    close(descriptor);
    unlink(path.c_str());
    WarningBox("The job file %s cannot be written: %s", path.c_str(), std::strerror(error));
    return std::string();
  }
  bool written;
  // Cleared so that a short write that sets no errno is reported as "a write fell short" and not
  // with a stale error.
  errno = 0;
  {
    MBinaryFile file;
    file.Attach(stream);
    // The kind byte goes ahead of the job's own fields, so that a reader can choose the job class
    // before it reads them.
    written = file.Write8(&kind, 1) == 1 && job.Write(file) && file.Flush();
  }
  int error = errno;
  // fsync covers just what has left the stream's buffer, hence the Flush above. The result of
  // fclose counts as well, since it too can report a failed write.
  if (written && fsync(fileno(stream)) != 0) {
    written = false;
    error = errno;
  }
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(path.c_str());
    WarningBox("The job file %s cannot be written: %s", path.c_str(),
               error != 0 ? std::strerror(error) : "a write fell short");
    return std::string();
  }
  return path;
}

// How long a stopped worker is given to remove its temporaries before it is killed.
constexpr auto kStopGrace = std::chrono::seconds(5);
// At 20 ms a step, the grace of 5 seconds allows about 250 polls.
constexpr auto kStopStep = std::chrono::milliseconds(20);

}  // namespace

MBatchQueue::~MBatchQueue() {
  ClosePipes();
  // Jobs still queued at this point will not run, so their temporary inputs are removed here.
  for (const std::vector<std::string>& files : temporaries_) RemoveTemporaries(files);
}

void MBatchQueue::RemoveTemporaries(const std::vector<std::string>& files) {
  for (const std::string& file : files) vx::platform::RemoveFile(file.c_str());
}

bool MBatchQueue::CreateJob(const MBatchRequest& request, const MLyrFormatParams& formatParams,
                            const MLyrMeshParams& meshParams) {
  const uint32_t kind = request.outputKind;
  std::unique_ptr<MBatchJob> job;
  // Kinds 0 to 5 become layer jobs, 6 and 7 mesh jobs; any other kind leaves job null and is
  // refused without a box.
  if (kind <= MBatchJob::kIges) {
    job = CreateLayerJob(request, formatParams, kind);
  } else if (kind == MBatchJob::kStl || kind == MBatchJob::kVrml) {
    job = CreateMeshJob(request, meshParams, kind);
  }
  if (job == nullptr) return false;
  // Inputs that are mask exports are handed to the queue for removal. A refused request has
  // returned above, so its files are left in place.
  std::vector<std::string> temporaries;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    if (request.IsMaskExport(i)) temporaries.push_back(request.inputs[i].GetPath());
  }
  Queue(std::move(job), static_cast<uint8_t>(kind), std::move(temporaries));
  return true;
}

// Reads every input before it makes the job, so a refusal leaves nothing half built. Tilt and
// orientation must agree because the job carries one tilt and one handedness for all its inputs.
// Pixel sizes may differ, as each box is converted to units with the pixel size of its own volume.
std::unique_ptr<MLyrJob> MBatchQueue::CreateLayerJob(const MBatchRequest& request,
                                                     const MLyrFormatParams& formatParams,
                                                     uint32_t kind) {
  if (kind > MBatchJob::kIges || !RequestIsComplete(request)) return nullptr;
  VolumeFacts first;
  // The data box of all inputs in internal units, and their z range in mm.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  float lowestZ = 0.0f, highestZ = 0.0f;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    VolumeFacts facts;
    if (!ReadFacts(request.inputs[i], true, facts)) return nullptr;
    // A pixel size of 0.5 gives 5000 units a pixel, so a box edge at pixel 10 lies at 50 000
    // units.
    const double units = double(facts.pixelSize) * 10000.0;
    const double bx0 = std::trunc(facts.box[M3ddFile::kXFrom] * units);
    const double bx1 = std::trunc(facts.box[M3ddFile::kXTo] * units);
    const double by0 = std::trunc(facts.box[M3ddFile::kYFrom] * units);
    const double by1 = std::trunc(facts.box[M3ddFile::kYTo] * units);
    // The first input seeds the bounds. Minima that started from 0 would keep x0 at 0 even if each
    // box began at 50 000.
    if (i == 0) {
      first = facts;
      x0 = bx0, x1 = bx1, y0 = by0, y1 = by1;
      lowestZ = facts.firstZ;
      highestZ = facts.lastZ;
      continue;
    }
    x0 = std::min(x0, bx0), x1 = std::max(x1, bx1);
    y0 = std::min(y0, by0), y1 = std::max(y1, by1);
    lowestZ = std::min(lowestZ, facts.firstZ);
    highestZ = std::max(highestZ, facts.lastZ);
    if (facts.tilt != first.tilt) {
      WarningBox("Not all objects have te same Gantry tilt.");
      return nullptr;
    }
    if (!SameOrientation(facts, first)) {
      WarningBox("Not all objects are defined in the same orientation.");
      return nullptr;
    }
  }

  // The `::` is needed because the member CreateJob hides the free function. The cast below is
  // unchecked and relies on the factory returning an MLyrJob for each kind up to kIges, the range
  // tested at the top.
  std::unique_ptr<MBatchJob> made = ::CreateJob(static_cast<uint8_t>(kind));
  std::unique_ptr<MLyrJob> job(static_cast<MLyrJob*>(made.release()));
  MLyrLayerConvParams& p = job->params;
  // The tilt, like the scale below, is no length, but it is stored through the same conversion as
  // the lengths.
  p.tilt = FromMillimetres(first.tilt);
  p.interpolation = formatParams.cubic ? 1 : 0;
  p.layerThickness = FromMillimetres(formatParams.layerThickness);
  p.zBase = FromMillimetres(formatParams.layerHeight);
  p.xyStep = 1;
  p.zSkip = 0;
  p.scale = FromMillimetres(formatParams.scale);
  p.slice.hatchSpacingX = formatParams.hatchX;
  p.slice.hatchSpacingY = formatParams.hatchY;
  // Clamped before narrowing: a bare cast would turn 65 536 into 0 and -1 into 65 535.
  p.slice.resolution =
      static_cast<uint16_t>(std::clamp<int32_t>(formatParams.sliceResolution, 0, 65535));
  p.colourHatchX = formatParams.hatchXColour;
  p.colourHatchY = formatParams.hatchYColour;
  // -1 says that no input has labels: none are placed.
  p.labelMode = static_cast<uint8_t>(std::clamp<int32_t>(formatParams.labelMode, 0, 255));
  p.rightHanded = first.rightHanded == 1 ? 1 : 0;
  job->inputs = request.inputs;
  job->outputs = request.outputs;
  // Outputs without a flag keep 0 and surplus flags are ignored: three outputs with the single
  // flag 1 get 1, 0, 0.
  job->colourFlags.assign(request.outputs.size(), 0);
  for (size_t i = 0; i < job->colourFlags.size() && i < formatParams.colourFlags.size(); ++i) {
    job->colourFlags[i] = formatParams.colourFlags[i];
  }
  p.firstPosition = formatParams.firstSlice;
  p.lastPosition = formatParams.lastSlice;
  // A reversed build is expressed by the order of the two positions. The tilt correction below
  // reads the direction from that order, so the swap has to come first.
  if (formatParams.reverseBuild) std::swap(p.firstPosition, p.lastPosition);
  // Turns the stored scale back into a factor: 10 000 becomes 1.
  const double s = p.scale * 0.0001;
  // With s = 1, bounds of 50 000 and 250 000 give a centre of 150 000.
  p.centreX = ToUnits(s * (x0 + x1) * 0.5);
  p.centreY = ToUnits(s * (y0 + y1) * 0.5);
  // The offset is the distance from the scaled lower edge to 50 000 units: with s = 1, an x0 of 20
  // 000 gives 30 000 and an x0 of 70 000 gives -20 000.
  p.offsetX = ToUnits(50000.0 - std::trunc(s * x0));
  p.offsetY = ToUnits(50000.0 - std::trunc(s * y0));
  job->lowestZ = lowestZ;
  job->highestZ = highestZ;
  job->contractionLength = formatParams.contractionLength;
  job->outOfLineDistance = formatParams.outOfLineDistance;
  job->minInnerContourLength = formatParams.minInnerContourLength;
  job->minContourLength = formatParams.minContourLength;
  job->useFilter = formatParams.useFilter;

  if (first.tilt != 0.0f) {
    // The shift is the sine of the tilt times the height of the stack, in scaled units, and its
    // sign follows the build direction. Take ascending positions, a tilt of 30, a height of 100
    // mm, s = 1 and a right-handed volume: t = -30, shift = -500 000 and flipY is false, so the
    // last line adds 500 000 to offsetY.
    const double t = p.firstPosition <= p.lastPosition ? -first.tilt : first.tilt;
    const double shift = std::trunc(10000.0 * s * std::sin(t * 3.14159265359 / 180.0) *
                                    std::fabs(double(highestZ) - lowestZ));
    p.slice.flipY = p.lastPosition > p.firstPosition ? !p.rightHanded : p.rightHanded;
    // The offset can only grow here: a positive shift is added when y is flipped, a negative one
    // is subtracted when it is not, and the other two combinations leave it alone.
    if (p.slice.flipY && shift > 0) p.offsetY = ToUnits(double(p.offsetY) + shift);
    if (!p.slice.flipY && shift < 0) p.offsetY = ToUnits(double(p.offsetY) - shift);
  }
  return job;
}

// In contrast to layer jobs, all inputs must share one pixel size, compared exactly. Box and slice
// positions are not asked for, so a volume whose first or last position is missing is not refused
// here.
std::unique_ptr<MLyrMeshJob> MBatchQueue::CreateMeshJob(const MBatchRequest& request,
                                                        const MLyrMeshParams& meshParams,
                                                        uint32_t kind) {
  if ((kind != MBatchJob::kStl && kind != MBatchJob::kVrml) || !RequestIsComplete(request)) {
    return nullptr;
  }
  VolumeFacts first;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    VolumeFacts facts;
    if (!ReadFacts(request.inputs[i], false, facts)) return nullptr;
    if (i == 0) {
      first = facts;
      continue;
    }
    if (facts.tilt != first.tilt) {
      WarningBox("Not all objects have te same Gantry tilt.");
      return nullptr;
    }
    if (!SameOrientation(facts, first)) {
      WarningBox("Not all objects are defined in the same orientation.");
      return nullptr;
    }
    if (facts.pixelSize != first.pixelSize) {
      WarningBox("Not all objects have the same pixel size.");
      return nullptr;
    }
  }

  auto job = std::make_unique<MLyrMeshJob>();
  MLyrMeshConvParams& p = job->params;
  job->inputs = request.inputs;
  job->outputs = request.outputs;
  p.firstPosition = meshParams.firstSlice;
  p.lastPosition = meshParams.lastSlice;
  // Automatic translation is granted to a single input; with two or more the wizard's setting is
  // overridden with 0.
  if (meshParams.autoTranslate && request.inputs.size() == 1) {
    p.zBase = 0;
    p.autoTranslate = 1;
  } else {
    p.autoTranslate = 0;
  }
  p.xyStep = 1;
  p.reduce = meshParams.reduce;
  p.reductionAngle = FromMillimetres(meshParams.reductionAngle);
  p.reductionBuffer = meshParams.reductionBuffer;
  p.reductionIterations = meshParams.reductionIterations;
  p.reductionTolerance = FromMillimetres(meshParams.reductionTolerance);
  p.xyResolution = meshParams.xyResolution;
  p.zResolution = meshParams.zResolution;
  p.outputType = static_cast<uint8_t>(meshParams.outputType);
  return job;
}

bool MBatchQueue::CreateJob(const MPyloParams& supportParams) {
  std::unique_ptr<MPyloJob> job = CreateSupportJob(supportParams);
  if (job == nullptr) return false;
  Queue(std::move(job), MBatchJob::kSupport);
  return true;
}

std::unique_ptr<MPyloJob> MBatchQueue::CreateSupportJob(const MPyloParams& supportParams) {
  // Layer-file type codes of the wizard's format indices.
  static constexpr uint8_t kTypeOfFormat[] = {0, 3, 4, 5, 6};
  // Guards the table lookup below: formats 0 to 4 pass, and format 2, for example, becomes type 4.
  if (supportParams.outputType >= std::size(kTypeOfFormat)) {
    WarningBox("The support output format %u is unknown.", unsigned(supportParams.outputType));
    return nullptr;
  }
  auto job = std::make_unique<MPyloJob>();
  job->inputs = supportParams.inputNames;
  job->outputs = supportParams.outputNames;
  MPyloParams& p = job->params;
  p.numberStraightLayers = supportParams.numberStraightLayers;
  p.perforationAngle = supportParams.perforationAngle;
  p.perforationLength = supportParams.perforationLength;
  p.perforateBorders = supportParams.perforateBorders;
  p.supportAngle = supportParams.supportAngle;
  p.supportHeight = supportParams.supportHeight;
  p.endHeight = supportParams.endHeight;
  p.xyOffset = supportParams.xyOffset;
  p.supConnectLen = supportParams.supConnectLen;
  p.hatchSpacingX = supportParams.hatchSpacingX;
  p.hatchSpacingY = supportParams.hatchSpacingY;
  p.outputType = kTypeOfFormat[supportParams.outputType];
  return job;
}

void MBatchQueue::Queue(std::unique_ptr<MBatchJob> job, uint8_t kind,
                        std::vector<std::string> temporaries) {
  // The three lists run in parallel: entry i of each belongs to the same job, so they must grow
  // and shrink together.
  jobs_.push_back(std::move(job));
  kinds_.push_back(kind);
  temporaries_.push_back(std::move(temporaries));
}

int MBatchQueue::RunNextJob() {
  if (HasWorker()) {
    // Drained before polling, so that a worker waiting on a full pipe can go on. What it writes
    // between this read and its end is fetched by WorkerEnded.
    ReadWorkerOutput(false);
    if (worker_.Poll() == vx::platform::Process::State::kRunning) return 1;
    WorkerEnded();
  }
  // Also reached in the call that settled the previous worker, so the next job need not wait for
  // another call. A job that cannot be started is dropped, and the one after it gets its turn at
  // the next call.
  if (!jobs_.empty()) StartOldestJob();
  return 1;
}

bool MBatchQueue::StopWorker() {
  if (!HasWorker()) return false;
  using vx::platform::Process;
  // The caller is blocked while the worker is given time to end by itself. If the signal cannot be
  // sent, the wait is skipped.
  if (worker_.Signal(SIGTERM)) {
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (worker_.Poll() == Process::State::kRunning &&
           std::chrono::steady_clock::now() < deadline) {
      // A worker blocked on a full pipe must be able to write its last lines.
      ReadWorkerOutput(false);
      std::this_thread::sleep_for(kStopStep);
    }
  }
  if (worker_.GetState() == Process::State::kRunning) {
    worker_.Signal(SIGKILL);
    // Makes sure that the worker is gone before WorkerEnded asks for its exit status.
    worker_.Wait();
  }
  WorkerEnded();
  return true;
}

bool MBatchQueue::RemoveQueued(size_t i) {
  if (i >= jobs_.size()) return false;
  jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
  kinds_.erase(kinds_.begin() + static_cast<std::ptrdiff_t>(i));
  // The files have to go before the entry that names them is erased. Later jobs move down by one,
  // so an index above i that the caller still holds is out of date.
  RemoveTemporaries(temporaries_[i]);
  temporaries_.erase(temporaries_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

void MBatchQueue::WorkerEnded() {
  // This read comes first: KeepLine needs workerJobFile_ to strip the prefix from the last lines,
  // and those lines must be in messages_ before it is moved to lastMessages_.
  ReadWorkerOutput(true);
  lastStatus_ = worker_.ExitStatus();
  lastMessages_ = std::move(messages_);
  messages_.clear();
  progress_.clear();
  vx::platform::RemoveFile(workerJobFile_.c_str());
  workerJobFile_.clear();
  RemoveTemporaries(workerTemporaries_);
  workerTemporaries_.clear();
  // MBatchList::RunNextJob compares this count to notice an ending even when the next worker
  // starts within the same call.
  ++endedWorkers_;
}

void MBatchQueue::ReadWorkerOutput(bool toTheEnd) {
  ReadPipe(outputPipe_, toTheEnd);
  ReadPipe(errorPipe_, toTheEnd);
}

// Reads until the pipe has nothing more, and returns true while it stays open. Bytes after the
// last newline wait in partial: from "10\n2" the line "10" is kept, and "2" is held until a later
// read completes it or the pipe ends.
bool MBatchQueue::ReadPipe(OutputPipe& pipe, bool toTheEnd) {
  if (pipe.descriptor < 0) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe.descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      pipe.partial.append(buffer, static_cast<size_t>(got));
      size_t end;
      while ((end = pipe.partial.find('\n')) != std::string::npos) {
        KeepLine(pipe, pipe.partial.substr(0, end));
        pipe.partial.erase(0, end + 1);
      }
      continue;
    }
    // Nothing more now: the worker still writes unless it has ended.
    if (got < 0 && errno == EAGAIN && !toTheEnd) return true;
    // The end (or, after the worker's end, what another holder of the pipe may still write).
    if (!pipe.partial.empty()) KeepLine(pipe, std::move(pipe.partial));
    // A moved-from string has no specified content, hence the explicit clear.
    pipe.partial.clear();
    close(pipe.descriptor);
    pipe.descriptor = -1;
    return false;
  }
}

void MBatchQueue::KeepLine(OutputPipe& pipe, std::string line) const {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The worker begins each message with its job file, which says nothing to the list's user.
  const std::string prefix = workerJobFile_ + ": ";
  if (pipe.messages && line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
  std::vector<std::string>& lines = *pipe.lines;
  // At the limit one notice is added in place of the line. The size then matches neither test, so
  // later lines are discarded, while ReadPipe goes on emptying the pipe and the worker is not held
  // up.
  if (lines.size() < kMaxWorkerLines) {
    lines.push_back(std::move(line));
  } else if (lines.size() == kMaxWorkerLines) {
    lines.push_back("Further lines were left out.");
  }
}

void MBatchQueue::ClosePipes() {
  for (OutputPipe* pipe : {&outputPipe_, &errorPipe_}) {
    if (pipe->descriptor >= 0) close(pipe->descriptor);
    pipe->descriptor = -1;
    // An unfinished line is discarded here, whereas ReadPipe keeps it when it closes a pipe.
    pipe->partial.clear();
  }
}

void MBatchQueue::StartOldestJob() {
  // Taken off the queue before anything can fail, so a job that cannot be started is not tried
  // again and does not hold up those behind it.
  std::unique_ptr<MBatchJob> job = std::move(jobs_.front());
  const uint8_t kind = kinds_.front();
  // Until its worker has ended, or the job is dropped below.
  std::vector<std::string> temporaries = std::move(temporaries_.front());
  jobs_.erase(jobs_.begin());
  kinds_.erase(kinds_.begin());
  temporaries_.erase(temporaries_.begin());

  // A program set in workerProgram_ takes precedence; otherwise this same program is started
  // again, with the switch below telling it which kind of worker to be.
  std::string program = workerProgram_;
  if (program.empty()) {
    char path[4096];
    if (!vx::platform::GetProgramPath(path, sizeof path)) {
      WarningBox("Cannot start the batch worker: the program's own path cannot be found.");
      RemoveTemporaries(temporaries);
      return;
    }
    program = path;
  }
  const std::string jobFile = WriteJobFile(kind, *job);
  if (jobFile.empty()) {
    RemoveTemporaries(temporaries);
    return;
  }
  const char* modeSwitch = kind == MBatchJob::kSupport ? "/pylo" : "/lyr";
  ClosePipes();
  // -1 marks an end that was not created, so the clean-up below closes just those that exist.
  int output[2] = {-1, -1}, error[2] = {-1, -1};
  // Only the read ends are made non-blocking: RunNextJob must not stall on a quiet worker, while
  // the worker's own writes may wait for room.
  bool started = pipe2(output, O_CLOEXEC) == 0 && pipe2(error, O_CLOEXEC) == 0 &&
                 fcntl(output[0], F_SETFL, O_NONBLOCK) == 0 &&
                 fcntl(error[0], F_SETFL, O_NONBLOCK) == 0;
  // Taken before another call can change errno. If it is still empty when the start has failed,
  // the failure came from Start, and worker_.Error() supplies the text.
  const std::string reason = started ? std::string() : std::strerror(errno);
  if (started) started = worker_.Start({program, modeSwitch, jobFile}, output[1], error[1]);
  // A started worker has its own copies of the write ends. Left open here, they would keep the
  // pipes from reporting their end once the worker is gone.
  for (int descriptor : {output[1], error[1]}) {
    if (descriptor >= 0) close(descriptor);
  }
  if (!started) {
    for (int descriptor : {output[0], error[0]}) {
      if (descriptor >= 0) close(descriptor);
    }
    WarningBox("Cannot start the batch worker: %s",
               reason.empty() ? worker_.Error().c_str() : reason.c_str());
    vx::platform::RemoveFile(jobFile.c_str());
    RemoveTemporaries(temporaries);
    return;
  }
  // From here WorkerEnded removes the temporaries and the job file; the failure paths above had to
  // do so themselves.
  workerTemporaries_ = std::move(temporaries);
  outputPipe_.descriptor = output[0];
  errorPipe_.descriptor = error[0];
  workerJobFile_ = jobFile;
}
