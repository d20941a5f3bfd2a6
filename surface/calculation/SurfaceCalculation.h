#pragma once
// The slice and STL-file steps of the surface calculation (MLyrMeshJob::BuildSurface): thinned
// distance slices, the cap image that closes the solid at both ends, and the chunk-by-chunk
// reduction that reads an intermediate binary STL back into a mesh, reduces it and appends it
// to the output.
//
// Binary STL layout (StlFacet.h): an 80-byte header, the u32 little-endian facet count at
// offset 80, then 50 bytes per facet from offset 84.
#include <cstdint>
#include <string>

class M3ddFile;
class MImage32;
class MTriangleMesh;

// The distance value of "far outside", which the caps and the frame of a thinned slice hold.
inline constexpr int32_t kFarOutside = -32000;

// How much of the surface the reduction holds at a time, from the buffer size in MB.
struct SurfaceReductionLimits {
  // floor(floor(bufferMB × 1048576 × 0.2857143) / 50): the intermediate file is reduced once it
  // holds this many facets (95869 for 16 MB). 0.2857143 is 2/7 as a float.
  int64_t chunkTriangles = 0;
  // floor(bufferMB × 1048576 × 0.2857143): an output built in chunks is reduced once more as a
  // whole only when it is smaller than this many bytes.
  int64_t finalBytes = 0;
};
// The limits for bufferMB (a buffer of 0 MB or less gives limits ≤ 0: every chunk is reduced
// at once and no final reduction runs).
SurfaceReductionLimits SurfaceReductionLimitsFor(int32_t bufferMB);

// Reads slice `index` of the open volume and thins it by `step` into `out`: with step 1 the
// slice itself, otherwise SubsampleImage of it (one block maximum per step × step pixels inside
// a −32000 frame); `scratch` holds the full slice then. → the slice's position in mm, or
// M3ddFile::kNoSlice when the slice cannot be read (the reader has reported why) or the step
// is 0 or above 255, or memory runs out.
float ReadThinnedSlice(M3ddFile& volume, uint32_t index, uint16_t step, MImage32& scratch,
                       MImage32& out);

// Makes `cap` an image of rows × columns pixels, every one −32000 → false when either size is
// 0 or memory runs out.
bool MakeCapImage(MImage32& cap, uint16_t rows, uint16_t columns);

// Opens the binary STL at `path` and reads it into `mesh` (LoadBinaryStl: vertices merged, no
// progress), naming the mesh with the first 80 characters of `meshName` → false, with the mesh
// empty, when the file cannot be opened or read.
bool LoadStlForReduction(const char* path, const char* meshName, MTriangleMesh& mesh);

// TriangleReduction::Init, keeping the vertices whose fan stands on a border all round (the
// borders where one chunk ends and the next begins), then TriangleReduction::Run(mesh,
// tolerance, iterations, angle)
// inside the progress step "Triangle Reduction" over 0 .. iterations → false when memory ran
// out during the reduction.
bool ReduceSurfaceMesh(MTriangleMesh& mesh, int32_t tolerance, int32_t iterations, double angle);

// A chunk reduced away from the thread that shows the progress.
struct ReducedChunk {
  bool read = false;     // the file could be read
  bool reduced = false;  // and reduced and written out before memory ran out
  std::string facets;    // the reduced facets, 50 bytes each, as WriteBinaryStl writes them
  uint32_t count = 0;    // facets
};
// LoadStlForReduction of the binary STL at `path`, then ReduceSurfaceMesh without progress, and
// the facets of the result. Runs on any thread, one chunk per thread at a time: the mesh and
// the thread's pool and record blocks are released before it returns (MTrianglePool::Trim(0)).
ReducedChunk ReduceStlChunk(const char* path, const char* meshName, int32_t tolerance,
                            int32_t iterations, double angle);

// Appends the mesh's facets to the end of the binary STL at `path` (created when missing; with
// `header` first the 80-byte header and count), adds the facets written to `total` and writes
// total as the count at offset 80 → false when the file cannot be opened or written (total then
// unchanged).
bool AppendMeshToStl(const char* path, const MTriangleMesh& mesh, bool header, uint32_t& total);

// AppendMeshToStl for facets written out already: appends the header first when `header`
// (blanks and `count`), then the facets, and writes the new total at offset 80 → false when
// the file cannot be opened or written (total then unchanged).
bool AppendFacetsToStl(const char* path, const std::string& facets, uint32_t count, bool header,
                       uint32_t& total);

// Writes (file size − 84) / 50, the number of whole facets the file holds, as the count at
// offset 80 of the binary STL at `path` → false when the file cannot be opened, is shorter than
// 84 bytes or cannot be written.
bool PatchStlCountFromSize(const char* path);
