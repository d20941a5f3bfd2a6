#include "surface/calculation/SurfaceCalculation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/MProgress.h"
#include "foundation/MByteOrder.h"
#include "foundation/MString.h"
#include "imaging/MImage.h"
#include "platform/FileSystem.h"
#include "surface/files/M3ddFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/calculation/SliceInterpolation.h"
#include "surface/files/StlFacet.h"
#include "surface/files/StlFile.h"
#include "surface/calculation/TriangleReduction.h"

namespace {

// Mesh names of intermediate surfaces keep this much of the output path, as the STL header
// they came from would.
constexpr uint16_t kMeshNameLength = 80;

// Writes `count` as the facet count of the open binary STL and closes the stream → false when
// the write or the close fails (the stream is closed either way).
bool WriteCountAndClose(FILE* stream, uint32_t count) {
  uint32_t stored = count;
  MByteOrder().Swap32(&stored, 1);
  bool ok = std::fseek(stream, kStlCountOffset, SEEK_SET) == 0 &&
            std::fwrite(&stored, sizeof stored, 1, stream) == 1 && std::fflush(stream) == 0;
  if (std::fclose(stream) != 0) ok = false;
  return ok;
}

}  // namespace

SurfaceReductionLimits SurfaceReductionLimitsFor(int32_t bufferMB) {
  const double bytes = std::floor(double(bufferMB) * 1048576.0 * double(0.2857143f));
  SurfaceReductionLimits limits;
  limits.finalBytes = static_cast<int64_t>(bytes);
  limits.chunkTriangles = static_cast<int64_t>(std::floor(bytes / kStlFacetBytes));
  return limits;
}

float ReadThinnedSlice(M3ddFile& volume, uint32_t index, uint16_t step, MImage32& scratch,
                       MImage32& out) {
  if (step == 0 || step > 255) return M3ddFile::kNoSlice;
  if (step == 1) return volume.ReadSlice(index, out);
  const float z = volume.ReadSlice(index, scratch);
  if (z == M3ddFile::kNoSlice) return z;
  if (!SubsampleImage(&scratch, &out, static_cast<uint8_t>(step))) return M3ddFile::kNoSlice;
  return z;
}

bool MakeCapImage(MImage32& cap, uint16_t rows, uint16_t columns) {
  if (!cap.Allocate(rows, columns)) return false;
  int32_t* pixels = cap.GetPixels();
  const uint32_t count = cap.GetPixelCount();
  for (uint32_t i = 0; i < count; ++i) pixels[i] = kFarOutside;
  cap.SetPixelsValid(true);
  return true;
}

bool LoadStlForReduction(const char* path, const char* meshName, MTriangleMesh& mesh) {
  MString name;
  name = meshName != nullptr ? meshName : "";
  if (name.GetLength() > kMeshNameLength) name.Truncate(kMeshNameLength);
  FILE* stream = vx::platform::OpenFile(path, "rb");
  if (stream == nullptr) {
    mesh.Clear();
    return false;
  }
  StlReadReport report;
  if (!LoadBinaryStl(mesh, stream, path, report)) return false;
  mesh.SetName(name.c_str());
  return true;
}

namespace {

// ReduceSurfaceMesh, with or without its progress.
bool ReducePiece(MTriangleMesh& mesh, int32_t tolerance, int32_t iterations, double angle,
                 bool showProgress) {
  TriangleReduction reduction;
  reduction.Init();
  // A chunk is a piece of a closed surface, open where the next one begins.
  reduction.SetKeepBorderCaps(true);
  reduction.SetShowsProgress(showProgress);
  if (showProgress) ProgressBeginStep(0.0, double(iterations), "Triangle Reduction");
  const int32_t removed = reduction.Run(mesh, tolerance, iterations, angle);
  if (showProgress) ProgressEndStep();
  return removed >= 0;
}

// The facets WriteBinaryStl writes for the mesh (no header) → false when memory runs out.
bool FacetBytes(const MTriangleMesh& mesh, std::string& bytes, uint32_t& count) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return false;
  const int32_t written = WriteBinaryStl(mesh, stream, 0);
  const bool closed = std::fclose(stream) == 0;
  bool ok = written >= 0 && closed && size == size_t(written) * kStlFacetBytes;
  if (ok) {
    try {
      bytes.assign(buffer, size);
      count = uint32_t(written);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::free(buffer);
  return ok;
}

}  // namespace

bool ReduceSurfaceMesh(MTriangleMesh& mesh, int32_t tolerance, int32_t iterations, double angle) {
  return ReducePiece(mesh, tolerance, iterations, angle, true);
}

ReducedChunk ReduceStlChunk(const char* path, const char* meshName, int32_t tolerance,
                            int32_t iterations, double angle) {
  ReducedChunk chunk;
  {
    MTriangleMesh mesh;
    chunk.read = LoadStlForReduction(path, meshName, mesh);
    chunk.reduced = chunk.read && ReducePiece(mesh, tolerance, iterations, angle, false) &&
                    FacetBytes(mesh, chunk.facets, chunk.count);
    mesh.ReleaseToPool();
  }
  MTrianglePool::Trim(0);
  return chunk;
}

namespace {

// Opens the binary STL at `path` (created when missing) at its end, lets write(stream) add to
// it → the facets added or −1, and writes total + those as the count at offset 80 → false when
// the file cannot be opened or written (total then unchanged).
template <class Write>
bool AppendToStl(const char* path, uint32_t& total, Write&& write) {
  FILE* stream = vx::platform::OpenReadWriteCreate(path);
  if (stream == nullptr) return false;
  const int64_t written = std::fseek(stream, 0, SEEK_END) == 0 ? write(stream) : -1;
  if (written < 0) {
    std::fclose(stream);
    return false;
  }
  const uint32_t newTotal = total + static_cast<uint32_t>(written);
  if (!WriteCountAndClose(stream, newTotal)) return false;
  total = newTotal;
  return true;
}

}  // namespace

bool AppendMeshToStl(const char* path, const MTriangleMesh& mesh, bool header, uint32_t& total) {
  return AppendToStl(path, total, [&](FILE* stream) -> int64_t {
    return WriteBinaryStl(mesh, stream, header ? 1 : 0);
  });
}

bool AppendFacetsToStl(const char* path, const std::string& facets, uint32_t count, bool header,
                       uint32_t& total) {
  return AppendToStl(path, total, [&](FILE* stream) -> int64_t {
    if (header && !WriteBinaryStlHeader(stream, count)) return -1;
    if (std::fwrite(facets.data(), 1, facets.size(), stream) != facets.size()) return -1;
    return count;
  });
}

bool PatchStlCountFromSize(const char* path) {
  FILE* stream = vx::platform::OpenFile(path, "rb+");
  if (stream == nullptr) return false;
  const bool atEnd = std::fseek(stream, 0, SEEK_END) == 0;
  const long size = atEnd ? std::ftell(stream) : -1;
  if (size < kStlFirstFacetOffset) {
    std::fclose(stream);
    return false;
  }
  const uint32_t count = static_cast<uint32_t>((size - kStlFirstFacetOffset) / kStlFacetBytes);
  return WriteCountAndClose(stream, count);
}
