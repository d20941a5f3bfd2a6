#pragma once
// admesh's view of a mesh written as binary STL: its counts of parts, facets, degenerate and
// disconnected facets, facets it had to turn round and backwards edges, with exact edge
// matching (its direction check counts the parts and the facets wound against their part).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/MString.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"
#include "surface/tests/TestFiles.h"

namespace mesh_admesh {

inline constexpr const char* kAdmesh = "/usr/bin/admesh";

struct Findings {
  int facets = -1;
  int parts = -1;
  int degenerate = -1;
  int backwardsEdges = -1;
  int disconnected = -1;
  int reversed = -1;
  double volume = 0.0;
};

// The number after the first ':' on the first line holding `label`; −1 when there is none.
inline double Value(const std::string& output, const std::string& label) {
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

inline bool Installed() { return test_files::IsInstalled(kAdmesh); }

// Saves the mesh and runs admesh --exact --normal-directions --normal-values on it.
inline Findings Check(const MTriangleMesh& mesh) {
  Findings f;
  test_files::ScratchDirectory scratch;
  const std::string path = scratch.File("mesh.stl");
  MString error;
  EXPECT_TRUE(SaveStlFile(mesh, path.c_str(), error));
  const test_files::ToolRun run = test_files::RunTool(
      scratch, {kAdmesh, "--exact", "--normal-directions", "--normal-values", path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  f.facets = int(Value(run.out, "Number of facets"));
  f.parts = int(Value(run.out, "Number of parts"));
  f.degenerate = int(Value(run.out, "Degenerate facets"));
  f.backwardsEdges = int(Value(run.out, "Backwards edges"));
  f.disconnected = int(Value(run.out, "Total disconnected facets"));
  f.reversed = int(Value(run.out, "Facets reversed"));
  f.volume = Value(run.out, "Volume");
  return f;
}

// admesh finds a closed, consistently wound surface of `parts` parts and `facets` facets.
inline void ExpectClosedSolid(const MTriangleMesh& mesh, int parts, int facets) {
  if (!Installed()) return;
  const Findings f = Check(mesh);
  EXPECT_EQ(f.facets, facets);
  EXPECT_EQ(f.parts, parts);
  EXPECT_EQ(f.degenerate, 0);
  EXPECT_EQ(f.backwardsEdges, 0);
  EXPECT_EQ(f.disconnected, 0);
  EXPECT_EQ(f.reversed, 0);
  EXPECT_GT(f.volume, 0.0);
}

}  // namespace mesh_admesh
