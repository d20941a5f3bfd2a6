// The surface calculation of a small 3DD volume (MLyrMeshJob::BuildSurface) into a binary STL
// file, once over every slice without reduction, once thinned in x, y and z with reduction,
// the surface moved to the origin and the volume taken as tilted by 5 degrees.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshWalk.h"
#include "fuzz/ThreeDdVolumes.h"
#include "rapid/MLyrConvParams.h"
#include "rapid/MLyrMeshJob.h"
#include "surface/files/M3ddFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

namespace {

// Volumes above these sizes are left out before the calculation, so that one input stays well
// below the fuzzer's timeout.
constexpr uint32_t kMaxPixels = 64 * 64;
constexpr uint16_t kMaxSlices = 40;

// Opens the volume to tell its sizes → false when it does not open or is too large here.
bool IsSmallVolume(const std::string& path) {
  M3ddFile volume;
  volume.SetReadLabels(false);
  if (!volume.OpenRead(MFileName(path.c_str()))) return false;
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t slices = 0;
  volume.GetUShort(M3ddFile::kXSize, columns);
  volume.GetUShort(M3ddFile::kYSize, rows);
  volume.GetUShort(M3ddFile::kZSize, slices);
  return uint32_t(columns) * rows <= kMaxPixels && slices <= kMaxSlices;
}

// Reads the surface back: its facet count must be the one its size gives, and its mesh whole.
void WalkSurface(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) std::abort();
  uint8_t head[84] = {};
  const bool headRead = std::fread(head, 1, sizeof head, stream) == sizeof head;
  std::fseek(stream, 0, SEEK_END);
  const long length = std::ftell(stream);
  const uint32_t count = uint32_t(head[80]) | uint32_t(head[81]) << 8 | uint32_t(head[82]) << 16 |
                         uint32_t(head[83]) << 24;
  if (!headRead || length < 84 || (length - 84) % 50 != 0 || count != uint32_t((length - 84) / 50))
    std::abort();
  std::rewind(stream);
  MTriangleMesh mesh;
  StlReadReport report;
  if (ReadStlFile(mesh, stream, "surface.stl", report)) vx::fuzz::WalkMesh(mesh);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  using vx::fuzz::VolumeShape;
  VolumeShape ball;
  ball.columns = 20;
  ball.rows = 18;
  ball.slices = 12;
  ball.tilt = 5.0f;
  vx::fuzz::AddVolume(seeds, "ball.3dd", ball, vx::fuzz::Ball(10, 9, 5.5, 7, 1.2));
  VolumeShape full;
  full.columns = 12;
  full.rows = 10;
  full.slices = 8;
  full.rightHanded = 0;
  vx::fuzz::AddVolume(seeds, "full.3dd", full, [](int, int, int) { return true; });
  VolumeShape rods;
  rods.columns = 24;
  rods.rows = 9;
  rods.slices = 7;
  rods.writtenSlices = 6;
  vx::fuzz::AddVolume(seeds, "rods.3dd", rods,
                      [](int c, int r, int k) { return c % 5 < 2 && r > 2 && k > 0; });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vx::fuzz::InputFile input(data, size, ".3dd");
  if (!input.IsReady() || !IsSmallVolume(input.Path())) return 0;
  const std::string output = vx::fuzz::ScratchPath("surface.stl");
  MLyrMeshConvParams params;
  params.inputFile = input.Path().c_str();
  params.surfaceFile = output.c_str();
  params.xyStep = 1;
  params.firstSliceIndex = 0;
  params.lastSliceIndex = kMaxSlices;
  params.reductionAngle = 450000;
  params.reductionIterations = 15;
  if (MLyrMeshJob::BuildSurface(params, 16, 0)) WalkSurface(output);
  std::remove(output.c_str());

  params.xyStep = 2;
  params.zSkip = 1;
  params.tilt = 50000;
  params.zBase = -20000;
  params.reduce = 1;
  params.reductionTolerance = 800;
  params.reductionIterations = 4;
  if (MLyrMeshJob::BuildSurface(params, 1, 1)) WalkSurface(output);
  std::remove(output.c_str());
  return 0;
}
