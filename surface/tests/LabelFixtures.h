#pragma once
// Fixtures of the label tests: glyph font files and label sections built byte by byte, font
// files placed beside the test program (where labels look their fonts up), and the check that
// a mesh is a closed solid.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "foundation/MByteOrder.h"
#include "foundation/MFileName.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "surface/files/StlFacet.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/objects/IVLabel.h"

namespace label_fixtures {

// --- Bytes ---------------------------------------------------------------------------------

inline void PutInt32(std::string& out, int32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  MByteOrder().Swap32(b, 1);
  out.append(reinterpret_cast<const char*>(b), 4);
}

inline void PutFloat(std::string& out, float v) {
  int32_t bits;
  std::memcpy(&bits, &v, 4);
  PutInt32(out, bits);
}

// `text` followed by zero bytes up to `size` bytes (no terminator when it fills them).
inline void PutPadded(std::string& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out += field;
}

// --- Glyph fonts -----------------------------------------------------------------------------

// The 12 outward facets of the box [x0, x1] × [y0, y1] × [z0, z1] (mm).
inline std::vector<StlFacet> BoxFacets(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                         {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
  static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                   {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                   {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  std::vector<StlFacet> facets(12);
  for (int f = 0; f < 12; ++f)
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) facets[size_t(f)].vertex[k][a] = c[faces[f][k]][a];
  return facets;
}

// One font entry: name, skip = 4 + 50 × count, count, the facets.
inline std::string GlyphEntry(const std::string& name, const std::vector<StlFacet>& facets) {
  std::string out;
  PutPadded(out, name, 15);
  PutInt32(out, int32_t(4 + 50 * facets.size()));
  PutInt32(out, int32_t(facets.size()));
  for (const StlFacet& facet : facets) {
    uint8_t bytes[kStlFacetBytes];
    facet.Encode(bytes, MByteOrder());
    out.append(reinterpret_cast<const char*>(bytes), kStlFacetBytes);
  }
  return out;
}

// The directory of the running program, with a trailing '/'.
inline std::string ProgramDirectory() {
  MFileName program;
  if (!program.SetFromProgramPath()) return std::string();
  std::string directory = program.GetDirectoryPath(true);
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

// A font file beside the test program for the lifetime of the object, under a name of its own
// (the test cases run as separate processes at the same time).
class FontBesideProgram {
 public:
  explicit FontBesideProgram(const std::string& bytes) {
    static int serial = 0;
    name_ = "labels_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".fnx";
    path_ = ProgramDirectory() + name_;
    ok_ = vx::platform::ReplaceFileContents(path_.c_str(), bytes, 0644);
  }
  ~FontBesideProgram() { vx::platform::RemoveFile(path_.c_str()); }
  FontBesideProgram(const FontBesideProgram&) = delete;
  FontBesideProgram& operator=(const FontBesideProgram&) = delete;

  bool IsReady() const { return ok_; }
  const char* Name() const { return name_.c_str(); }
  const std::string& Path() const { return path_; }

 private:
  std::string name_;
  std::string path_;
  bool ok_ = false;
};

// The bytes of the glyph font kept in resources/ (empty when it cannot be read).
inline std::string GlyphFontBytes() {
  std::string bytes;
  const std::string data = VX_TEST_DATA;
  const std::string source =
      data.substr(0, data.rfind("/surface/tests/data")) + "/resources/fnt_stl.fnx";
  if (vx::platform::ReadFileContents(source.c_str(), bytes) != vx::platform::FileReadResult::kRead)
    return std::string();
  return bytes;
}

// The glyph font kept in resources/, put beside the test program as the build puts it beside
// the program → its bytes (empty when it cannot be read or placed). The copy replaces the
// file in one step, so test processes running at the same time never see a partial font.
inline std::string InstallGlyphFont() {
  const std::string bytes = GlyphFontBytes();
  if (bytes.empty()) return std::string();
  const std::string target = ProgramDirectory() + "fnt_stl.fnx";
  if (!vx::platform::ReplaceFileContents(target.c_str(), bytes, 0644)) return std::string();
  return bytes;
}

// --- Meshes ----------------------------------------------------------------------------------

// Whether every edge of the live triangles is used exactly once in each direction.
inline bool IsClosedSolid(const MTriangleMesh& mesh) {
  std::map<std::pair<const MVertex*, const MVertex*>, int> edges;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (int k = 0; k < 3; ++k) ++edges[{t->vertex[k], t->vertex[(k + 1) % 3]}];
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return !edges.empty();
}

// --- Labels ----------------------------------------------------------------------------------

// The font whose glyph of 'a' is a 1 mm cube (with the font's gap of 2 mm "aa" is 4 mm long).
inline std::string CubeGlyphFont() { return GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1)); }

// The label "aa" of CubeGlyphFont, 4 mm high and 2 mm thick from (10, 20, 5) along +x, placed
// with the class-wide font file: the box 10 … 26 × 20 … 24 × 5 … 7 → whether it was placed.
inline bool PlaceCubeLabel(IVLabel& label) {
  if (!label.SetText("aa")) return false;
  const float start[3] = {10, 20, 5}, along[3] = {11, 20, 5};
  std::memcpy(label.start, start, sizeof start);
  std::memcpy(label.end, along, sizeof along);
  label.size = 4;
  label.depth = 2;
  return label.PlaceWithClassFont();
}

}  // namespace label_fixtures
