#pragma once
// Mask volumes written as 3DD files the way the mask export writes them (grey 1000 inside, 0
// outside, the outer one-pixel frame of every slice cleared, the data box from the mask's
// bounds), and the checks the surface tests make on the STL files built from them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MImage.h"
#include "surface/files/M3ddFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"
#include "surface/tests/TestFiles.h"

namespace surface_volumes {

// inside(column, row, slice) of a columns × rows × slices volume.
using MaskFunction = std::function<bool(int, int, int)>;

struct VolumeSpec {
  uint16_t columns = 32;
  uint16_t rows = 32;
  uint16_t slices = 24;
  float pixelSize = 0.5f;       // mm
  float sliceDistance = 0.5f;   // mm, slice k at firstPosition + k × sliceDistance
  float firstPosition = 10.0f;  // mm
  uint8_t rightHanded = 1;
  float tilt = 0.0f;  // degrees; with a tilt the two tilt fields are written
  float gtZBase = 0.0f;
  float gtYSize = 0.0f;
  bool tiltFields = true;
  uint16_t writtenSlices = 0xFFFF;  // slices written (the rest of Z_SIZE never is)
};

// Writes the mask as a 3DD file → true when the file is complete.
inline bool WriteMaskVolume(const std::string& path, const VolumeSpec& spec,
                            const MaskFunction& inside) {
  M3ddFile file;
  file.SetUShort(M3ddFile::kXSize, spec.columns);
  file.SetUShort(M3ddFile::kYSize, spec.rows);
  file.SetUShort(M3ddFile::kZSize, spec.slices);
  file.SetFloat(M3ddFile::kPixelSize, spec.pixelSize);
  file.SetFloat(M3ddFile::kGantryTilt, spec.tilt);
  file.SetString(M3ddFile::kOrientation, "RBP");
  file.SetUByte(M3ddFile::kRightHanded, spec.rightHanded);
  if (spec.tilt != 0.0f && spec.tiltFields) {
    file.SetFloat(M3ddFile::kGtZBase, spec.gtZBase);
    file.SetFloat(M3ddFile::kGtYSize, spec.gtYSize);
  }

  std::vector<std::unique_ptr<MImage16>> images;
  int box[6] = {spec.columns, 0, spec.rows, 0, spec.slices, 0};
  for (int k = 0; k < spec.slices; ++k) {
    MImage16& image = *images.emplace_back(std::make_unique<MImage16>(spec.rows, spec.columns));
    uint16_t* pixels = image.GetPixels();
    for (int r = 0; r < spec.rows; ++r) {
      for (int c = 0; c < spec.columns; ++c) {
        const bool frame = r == 0 || c == 0 || r == spec.rows - 1 || c == spec.columns - 1;
        const bool in = !frame && inside(c, r, k);
        pixels[r * spec.columns + c] = in ? 1000 : 0;
        if (in) {
          box[0] = std::min(box[0], c);
          box[1] = std::max(box[1], c);
          box[2] = std::min(box[2], r);
          box[3] = std::max(box[3], r);
          box[4] = std::min(box[4], k);
          box[5] = std::max(box[5], k);
        }
      }
    }
  }
  for (int i = 0; i < 6; ++i) file.GetBox()[i] = static_cast<uint16_t>(box[i]);
  if (!file.OpenWrite(MFileName(path.c_str()))) return false;
  const int written = std::min<int>(spec.slices, spec.writtenSlices);
  for (int k = 0; k < written; ++k) {
    const float position = spec.firstPosition + k * spec.sliceDistance;
    if (!file.WriteSlice(*images[k], 500, 0xFFFF, position, false)) return false;
  }
  return file.CloseFile();
}

inline MaskFunction Sphere(double cc, double cr, double ck, double radiusPixels,
                           double pixelsPerSlice) {
  return [=](int c, int r, int k) {
    const double dz = (k - ck) / pixelsPerSlice;
    return (c - cc) * (c - cc) + (r - cr) * (r - cr) + dz * dz <= radiusPixels * radiusPixels;
  };
}

// A 40 x 36 x 24 mask: a ball of radius 13 pixels whose outline is roughened by a hash of the
// voxel (which leaves islands of a voxel or two beside it), a plate one voxel thin, a rod one
// voxel wide, voxels meeting only along an edge and only at a corner, and cavities of one and
// of two voxels inside the ball.
inline bool RoughBallWithThinParts(int c, int r, int k) {
  const double d =
      std::sqrt((c - 19.5) * (c - 19.5) + (r - 17.0) * (r - 17.0) + (k - 11.0) * (k - 11.0) * 2.0);
  const uint32_t hash =
      (uint32_t(c) * 73856093u) ^ (uint32_t(r) * 19349663u) ^ (uint32_t(k) * 83492791u);
  const double rough = double(hash % 1000) / 1000.0 * 2.0 - 1.0;
  if ((c == 19 && r == 17 && k == 11) || (c == 14 && (r == 15 || r == 16) && k == 9)) return false;
  if (d + rough < 13.0) return true;
  if (c == 34 && r >= 4 && r < 30 && k >= 3 && k < 18) return true;                  // plate
  if (c == 3 && r == 3 && k >= 2 && k < 20) return true;                             // rod
  if ((c == 6 && r == 30 && k == 5) || (c == 7 && r == 31 && k == 5)) return true;   // edge
  if ((c == 9 && r == 30 && k == 8) || (c == 10 && r == 31 && k == 9)) return true;  // corner
  return false;
}

// The closed shells of a binary STL file: facets joined by shared corners (equal coordinates)
// form a shell; its volume is the sum of the facets' signed tetrahedra (mm³), negative for a
// cavity.
struct StlShell {
  int facets = 0;
  double volume = 0.0;
};
inline std::vector<StlShell> ShellsOf(const std::string& path) {
  const std::string bytes = test_files::ReadAll(path);
  const size_t facets = bytes.size() >= 84 ? (bytes.size() - 84) / 50 : 0;
  std::map<std::array<float, 3>, int> ids;
  std::vector<std::array<float, 3>> corners;
  std::vector<std::array<int, 3>> triangles(facets);
  for (size_t f = 0; f < facets; ++f) {
    for (int v = 0; v < 3; ++v) {
      std::array<float, 3> p;
      std::memcpy(p.data(), bytes.data() + 84 + 50 * f + 12 + 12 * v, sizeof p);
      const auto [at, added] = ids.emplace(p, int(corners.size()));
      if (added) corners.push_back(p);
      triangles[f][v] = at->second;
    }
  }
  std::vector<int> parent(corners.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = int(i);
  const auto root = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const auto& t : triangles) {
    parent[root(t[1])] = root(t[0]);
    parent[root(t[2])] = root(t[0]);
  }
  std::map<int, StlShell> shells;
  for (const auto& t : triangles) {
    const auto& a = corners[t[0]];
    const auto& b = corners[t[1]];
    const auto& c = corners[t[2]];
    StlShell& shell = shells[root(t[0])];
    ++shell.facets;
    shell.volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                     double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                     double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                    6.0;
  }
  std::vector<StlShell> result;
  for (const auto& entry : shells) result.push_back(entry.second);
  return result;
}

inline MaskFunction Everything() {
  return [](int, int, int) { return true; };
}

// Reads the STL at `path` → false when it cannot be read.
inline bool ReadMesh(const std::string& path, MTriangleMesh& mesh) {
  StlReadReport report;
  return ReadStlFile(mesh, path.c_str(), report);
}

// How the directed edges of a mesh are used.
struct EdgeCount {
  int64_t edges = 0;     // distinct directed edges
  int64_t unpaired = 0;  // directed edges whose reverse is not used exactly once
  int64_t repeated = 0;  // directed edges used more than once
};

inline EdgeCount CountEdges(const MTriangleMesh& mesh) {
  std::map<std::pair<const MVertex*, const MVertex*>, int> uses;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (int k = 0; k < 3; ++k) ++uses[{t->vertex[k], t->vertex[(k + 1) % 3]}];
  EdgeCount count;
  count.edges = static_cast<int64_t>(uses.size());
  for (const auto& [edge, n] : uses) {
    if (n != 1) ++count.repeated;
    const auto reverse = uses.find({edge.second, edge.first});
    if (reverse == uses.end() || reverse->second != 1) ++count.unpaired;
  }
  return count;
}

// The facet count in the header and the count the file's size gives.
struct StlCounts {
  int64_t size = -1;
  int64_t header = -1;
  int64_t fromSize = -1;
};

inline StlCounts ReadCounts(const std::string& path) {
  const std::string bytes = test_files::ReadAll(path);
  StlCounts counts;
  counts.size = static_cast<int64_t>(bytes.size());
  if (bytes.size() < 84) return counts;
  counts.header = static_cast<uint8_t>(bytes[80]) | static_cast<uint8_t>(bytes[81]) << 8 |
                  static_cast<uint8_t>(bytes[82]) << 16 |
                  static_cast<int64_t>(static_cast<uint8_t>(bytes[83])) << 24;
  counts.fromSize = (counts.size - 84) / 50;
  return counts;
}

// --- admesh ----------------------------------------------------------------------------------

inline constexpr const char* kAdmesh = "/usr/bin/admesh";

struct AdmeshReport {
  bool ran = false;
  int facets = -1;
  int degenerate = -1;
  int disconnected = -1;
  int backwardsEdges = -1;
  double volume = 0.0;
  std::string output;
};

// The number after the ':' of the first line that holds `label`; −1 when there is none.
inline double AdmeshNumber(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const size_t colon = line.find(':', at + label.size());
    if (colon != std::string::npos) return std::strtod(line.c_str() + colon + 1, nullptr);
  }
  return -1.0;
}

// admesh with exact edge matching and no repair.
inline AdmeshReport RunAdmesh(const test_files::ScratchDirectory& scratch,
                              const std::string& path) {
  const test_files::ToolRun run = test_files::RunTool(scratch, {kAdmesh, "-e", path});
  AdmeshReport report;
  report.ran = run.started && run.exitCode == 0;
  report.output = run.out + run.err;
  report.facets = static_cast<int>(AdmeshNumber(run.out, "Number of facets"));
  report.degenerate = static_cast<int>(AdmeshNumber(run.out, "Degenerate facets"));
  report.disconnected = static_cast<int>(AdmeshNumber(run.out, "Total disconnected facets"));
  report.backwardsEdges = static_cast<int>(AdmeshNumber(run.out, "Backwards edges"));
  report.volume = AdmeshNumber(run.out, "Volume");
  return report;
}

}  // namespace surface_volumes
