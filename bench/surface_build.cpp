// The whole surface calculation of a head (bench/SyntheticVolumes.h) as a user waits for it:
// the mask (values above 0) written as a 3DD volume (not timed), then MLyrMeshJob::BuildSurface
// from that file to a binary STL file without reduction, and, when VTK is there,
// vtkFlyingEdges3D over the head's values in memory followed by vtkSTLWriter's binary file. Both
// run alternately (bench/PairedRuns.h) on one thread and on all (as many as VEXORA_THREADS gives
// when it is set; VTK on as many); prints the median times, our ratio with its spread, and the
// time of our slice decoding alone.//
// Then the reduced surface of a larger head (512 x 512 x 400, the job's default reduction with a
// 16 MB buffer) on one thread and on all (as many as VEXORA_THREADS gives when it is set), each
// in a process of its own (this program started again with --reduced-peak), and prints the
// peak memory each took beyond what it held before the build:
// "reduced surface peak memory: A MB on 1 thread, B MB on N threads, ratio B/A".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "bench/BenchmarkMain.h"
#include "bench/HeadMaskFile.h"
#include "bench/PairedRuns.h"
#include "bench/SyntheticVolumes.h"
#include "foundation/MFileName.h"
#include "foundation/WorkerThreads.h"
#include "imaging/MImage.h"
#include "rapid/MLyrMeshJob.h"
#include "surface/files/M3ddFile.h"

#ifdef VX_HAVE_VTK
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkSTLWriter.h>

#include "bench/vtk/VtkThreads.h"
#endif

namespace {

using synthetic_volumes::kColumns;
using synthetic_volumes::kRows;
using synthetic_volumes::kSlices;
using synthetic_volumes::kVoxels;
constexpr float kPixelSize = synthetic_volumes::kHeadPixelSize;
constexpr float kSliceDistance = synthetic_volumes::kHeadSliceDistance;

const std::vector<int32_t>& HeadValues() {
  static const std::vector<int32_t> values = synthetic_volumes::Head();
  return values;
}

std::string ScratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("vx-bench-build-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// The head's mask as a 3DD file, written once → its path, or empty when it could not be.
const std::string& HeadVolumeFile() {
  static std::string path;
  if (!path.empty()) return path;
  const std::vector<int32_t>& values = HeadValues();
  const std::string target = ScratchPath("head.3dd");
  if (synthetic_volumes::WriteHeadMaskFile(values, target)) path = target;
  return path;
}

std::string g_threadsAsked;  // VEXORA_THREADS as the benchmark was started
constexpr int kPairs = 5;

// The job's surface of the head's 3DD file into a binary STL file without reduction.
bool BuildOurs(const std::string& volume, const std::string& output) {
  MLyrMeshConvParams params;
  params.inputFile = volume.c_str();
  params.surfaceFile = output.c_str();
  params.xyStep = 1;
  params.zSkip = 0;
  params.firstSliceIndex = 0;
  params.lastSliceIndex = kSlices - 1;
  ProgressBegin("Converting triangulated format", false);
  const bool built = MLyrMeshJob::BuildSurface(params, 16, 0);
  ProgressEnd();
  return built;
}

// Every slice of the head's 3DD file decoded, the step of ours that reads the file.
bool DecodeSlices(const std::string& volume) {
  M3ddFile file;
  if (!file.OpenRead(MFileName(volume.c_str()))) return false;
  MImage32 image;
  for (uint32_t k = 0; k < kSlices; ++k)
    if (!file.ReadSlice(k, image)) return false;
  return true;
}

void CompareSurfaceToStl(const std::string& volume) {
  const std::string output = ScratchPath("head.stl");
  for (int threaded = 0; threaded < 2; ++threaded) {
    const int threads = vx::bench::UseOurThreads(threaded != 0, g_threadsAsked);
    const std::string what = "surface of the head to STL, " + std::to_string(threads) +
                             (threads == 1 ? " thread" : " threads");
    bool failed = false;
    const auto ours = [&] { failed |= !BuildOurs(volume, output); };
#ifdef VX_HAVE_VTK
    vx::bench::UseVtkThreads(threads);
    const std::vector<int32_t>& values = HeadValues();
    vtkNew<vtkIntArray> scalars;
    scalars->SetArray(const_cast<int32_t*>(values.data()), vtkIdType(values.size()), 1);
    vtkNew<vtkImageData> image;
    image->SetDimensions(kColumns, kRows, kSlices);
    image->SetSpacing(kPixelSize, kPixelSize, kSliceDistance);
    image->GetPointData()->SetScalars(scalars);
    vtkNew<vtkFlyingEdges3D> filter;
    filter->SetInputData(image);
    filter->SetValue(0, 0.5);
    filter->ComputeNormalsOff();
    filter->ComputeGradientsOff();
    filter->ComputeScalarsOff();
    filter->InterpolateAttributesOff();
    const std::string peerOutput = ScratchPath("head-vtk.stl");
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(filter->GetOutputPort());
    writer->SetFileName(peerOutput.c_str());
    writer->SetFileTypeToBinary();
    const vx::bench::PairedTimes times = vx::bench::RunPaired(kPairs, ours, [&] {
      filter->Modified();
      writer->Write();
    });
    vx::bench::PrintPaired(what.c_str(), "vtkFlyingEdges3D + vtkSTLWriter",
                           "ours from the 3DD file, VTK from memory", times);
    std::printf("  ours %.1f megavoxels/s, %.0f bytes; VTK %.0f bytes\n",
                kVoxels / times.OursMs() / 1e3, double(std::filesystem::file_size(output)),
                double(std::filesystem::file_size(peerOutput)));
    std::filesystem::remove(peerOutput);
#else
    const double ms = vx::bench::BestMs(kPairs, ours);
    std::printf("%s: ours %.2f ms, %.1f megavoxels/s (VTK not installed)\n", what.c_str(), ms,
                kVoxels / ms / 1e3);
#endif
    if (failed) std::printf("  the surface could not be built\n");
    const double decodeMs = vx::bench::BestMs(kPairs, [&] { DecodeSlices(volume); });
    std::printf("  of which the 3DD slice decoding [partial]: %.2f ms\n", decodeMs);
  }
  std::filesystem::remove(output);
}

constexpr int kLargeSlices = 400;
constexpr int32_t kReductionBufferMB = 16;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
double StatusKilobytes(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0.0;
  char line[256];
  double value = 0.0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::atof(line + length + 1);
      break;
    }
  }
  std::fclose(status);
  return value;
}

// --reduced-peak VOLUME OUTPUT: the reduced surface of VOLUME into OUTPUT; prints
// "PEAK_MB SECONDS THREADS" → 0, or 1 when the surface could not be built.
int ReducedPeak(const char* volume, const char* output) {
  MLyrMeshConvParams params;
  params.inputFile = volume;
  params.surfaceFile = output;
  params.xyStep = 1;
  params.zSkip = 0;
  params.firstSliceIndex = 0;
  params.lastSliceIndex = kLargeSlices - 1;
  params.reduce = 1;
  params.reductionTolerance = 1000;  // 0.1 mm
  params.reductionAngle = 300000;    // 30 degrees
  params.reductionIterations = 15;
  const double before = StatusKilobytes("VmRSS");
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  ProgressBegin("Converting triangulated format", false);
  const bool built = MLyrMeshJob::BuildSurface(params, kReductionBufferMB, 0);
  ProgressEnd();
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double peak = StatusKilobytes("VmHWM");
  std::filesystem::remove(output);
  if (!built) return 1;
  std::printf("%.1f %.2f %d\n", (peak - before) / 1024.0,
              double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9,
              WorkerThreadCount());
  return 0;
}

struct PeakRun {
  double megabytes = 0.0;
  double seconds = 0.0;
  int threads = 0;
};

// This program with --reduced-peak in a process of its own, VEXORA_THREADS set to `threads`
// (unset for null) → whether it ran.
bool RunReducedPeak(const std::string& volume, const char* threads, PeakRun& run) {
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return false;
  std::string command =
      "'" + program + "' --reduced-peak '" + volume + "' '" + ScratchPath("reduced.stl") + "'";
  command = (threads != nullptr ? std::string("VEXORA_THREADS=") + threads
                                : std::string("env -u VEXORA_THREADS")) +
            " " + command;
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  const bool read =
      std::fscanf(child, "%lf %lf %d", &run.megabytes, &run.seconds, &run.threads) == 3;
  return pclose(child) == 0 && read;
}

void ReportReducedPeak() {
  const std::string volume = ScratchPath("large-head.3dd");
  if (!synthetic_volumes::WriteStretchedHeadMaskFile(kLargeSlices, volume)) {
    std::printf("reduced surface peak memory: the large head could not be written\n");
    return;
  }
  PeakRun one, all;
  const char* asked = g_threadsAsked.empty() ? nullptr : g_threadsAsked.c_str();
  if (RunReducedPeak(volume, "1", one) && RunReducedPeak(volume, asked, all) &&
      one.megabytes > 0.0) {
    std::printf(
        "reduced surface of 512x512x%d, buffer %d MB: %.2f s on 1 thread, %.2f s on %d threads\n",
        kLargeSlices, int(kReductionBufferMB), one.seconds, all.seconds, all.threads);
    std::printf(
        "reduced surface peak memory: %.0f MB on 1 thread, %.0f MB on %d threads, ratio %.2f\n",
        one.megabytes, all.megabytes, all.threads, all.megabytes / one.megabytes);
  } else {
    std::printf("reduced surface peak memory: the reduced surface could not be built\n");
  }
  std::filesystem::remove(volume);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--reduced-peak") == 0)
    return ReducedPeak(argv[2], argv[3]);
  vx::bench::KeepFreedMemory();
  if (const char* asked = std::getenv("VEXORA_THREADS")) g_threadsAsked = asked;
  const std::string& volume = HeadVolumeFile();
  if (volume.empty()) {
    std::printf("surface of the head: the head volume could not be written\n");
    return 1;
  }
  CompareSurfaceToStl(volume);
  std::filesystem::remove(volume);
  ReportReducedPeak();
  return 0;
}
