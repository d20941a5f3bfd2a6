#include "surface/files/StlFile.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MByteOrder.h"
#include "platform/MessageBoxService.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFacet.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_fixtures::BuildCube;
using mesh_fixtures::TriangleCorners;
using test_files::FileSizeLimit;
using test_files::ReadAll;
using test_files::ScratchDirectory;
using test_files::WriteAll;

constexpr const char* kAdmesh = "/usr/bin/admesh";
constexpr const char* kSampleDirectory = "/usr/share/assimp/models/STL";

StlFacet Facet(std::vector<float> normal, std::vector<std::vector<float>> corners) {
  StlFacet facet;
  for (int k = 0; k < 3; ++k) {
    facet.normal[k] = normal[k];
    for (int a = 0; a < 3; ++a) facet.vertex[k][a] = corners[k][a];
  }
  return facet;
}

// A binary STL: the header, the count as given, the facets.
std::string BinaryStl(uint32_t count, const std::vector<StlFacet>& facets,
                      std::string header = std::string(80, ' ')) {
  header.resize(80, '\0');
  std::string bytes = header;
  uint8_t stored[4];
  std::memcpy(stored, &count, 4);
  MByteOrder().Swap32(stored, 1);
  bytes.append(reinterpret_cast<const char*>(stored), 4);
  for (const StlFacet& facet : facets) {
    uint8_t record[kStlFacetBytes];
    facet.Encode(record, MByteOrder());
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

uint32_t CountField(const std::string& bytes) {
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + kStlCountOffset, 4);
  MByteOrder().Swap32(&count, 1);
  return count;
}

std::vector<StlFacet> FacetsOf(const std::string& bytes) {
  std::vector<StlFacet> facets;
  for (size_t at = kStlFirstFacetOffset; at + kStlFacetBytes <= bytes.size();
       at += kStlFacetBytes) {
    StlFacet facet;
    facet.Decode(reinterpret_cast<const uint8_t*>(bytes.data() + at), MByteOrder());
    facets.push_back(facet);
  }
  return facets;
}

// Three unit triangles of a row, none repeating another.
std::vector<StlFacet> ThreeFacets() {
  return {Facet({0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
          Facet({0, 0, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
          Facet({0, 0, 1}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}})};
}

bool MeshIsEmpty(const MTriangleMesh& mesh) {
  return mesh.TriangleCount() == 0 && mesh.LiveTriangles().Count() == 0 &&
         mesh.VertexSet().Count() == 0;
}

// --- admesh ----------------------------------------------------------------------------------

struct AdmeshFindings {
  bool binary = false;
  int facets = -1;
  int degenerate = -1;
  int disconnected = -1;
  int backwardsEdges = -1;
  double volume = 0.0;
};

// The number after the first ':' of the first line that starts with `label`.
double AdmeshValue(const std::string& output, const std::string& label) {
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

// Runs admesh with exact edge matching only (no repair) on the file.
AdmeshFindings RunAdmesh(const ScratchDirectory& scratch, const std::string& path) {
  const test_files::ToolRun run = test_files::RunTool(scratch, {kAdmesh, "--exact", path});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  AdmeshFindings findings;
  findings.binary = run.out.find("Binary STL file") != std::string::npos;
  findings.facets = static_cast<int>(AdmeshValue(run.out, "Number of facets"));
  findings.degenerate = static_cast<int>(AdmeshValue(run.out, "Degenerate facets"));
  findings.disconnected = static_cast<int>(AdmeshValue(run.out, "Total disconnected facets"));
  findings.backwardsEdges = static_cast<int>(AdmeshValue(run.out, "Backwards edges"));
  findings.volume = AdmeshValue(run.out, "Volume");
  return findings;
}

// admesh takes the file as a binary STL of `facets` facets, none degenerate.
void ExpectAdmeshAccepts(const ScratchDirectory& scratch, const std::string& path, int facets) {
  if (!test_files::IsInstalled(kAdmesh)) return;
  const AdmeshFindings findings = RunAdmesh(scratch, path);
  EXPECT_TRUE(findings.binary);
  EXPECT_EQ(findings.facets, facets);
  EXPECT_EQ(findings.degenerate, 0);
}

// --- Unit conversion -------------------------------------------------------------------------

TEST(StlUnits, FileMillimetresToMeshUnits) {
  struct Case {
    float mm;
    bool ok;
    int32_t units;
  };
  const Case cases[] = {
      {1.0f, true, 10000},   {-2.5f, true, -25000},
      {0.00005f, true, 1},   {-0.00005f, true, -1},  // halves away from zero
      {0.00004f, true, 0},   {214748.0f, true, 2147480064},
      {214749.0f, false, 0}, {-214749.0f, false, 0},
      {NAN, false, 0},       {INFINITY, false, 0},
      {-INFINITY, false, 0},
  };
  for (const Case& c : cases) {
    int32_t units = 0;
    EXPECT_EQ(StlToMeshUnits(c.mm, units), c.ok) << c.mm;
    if (c.ok) {
      EXPECT_EQ(units, c.units) << c.mm;
    }
  }
}

TEST(StlUnits, MeshUnitsComeBackExactlyUpTo1024mm) {
  // The nearest float fails first at 5120004 units; the neighbouring float mends that up to
  // 1024 mm.
  const auto roundTrips = [](int32_t u) {
    int32_t back = 0;
    return StlToMeshUnits(MeshUnitsToStl(u), back) && back == u;
  };
  for (int32_t u = -10240000; u <= 10240000; u += 7) ASSERT_TRUE(roundTrips(u)) << u;
  for (int32_t u = 5119000; u <= 5121000; ++u) {
    ASSERT_TRUE(roundTrips(u)) << u;
    ASSERT_TRUE(roundTrips(-u)) << -u;
  }
  EXPECT_FLOAT_EQ(MeshUnitsToStl(12345), 1.2345f);
}

// --- Writing ---------------------------------------------------------------------------------

TEST(StlWrite, BinaryFileRoundTripsExactly) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  MTriangleMesh mesh;
  BuildCube(mesh, -1234567, 2345678, 5120004 - 12345, 12345);
  const std::string path = scratch.File("cube.stl");
  MString error;
  ASSERT_TRUE(SaveStlFile(mesh, path.c_str(), error)) << error.c_str();

  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 84u + 50u * 12u);
  EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(CountField(bytes), 12u);
  const std::vector<StlFacet> facets = FacetsOf(bytes);
  int i = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t; t = t->next, ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(facets[i].normal[k], t->normal[k]);
    EXPECT_EQ(facets[i].attribute, 0);
  }

  MTriangleMesh back;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(back, path.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsRead, 12);
  EXPECT_EQ(report.facetsDropped, 0);
  EXPECT_TRUE(TriangleCorners(back) == TriangleCorners(mesh));
  EXPECT_EQ(mesh_fixtures::VertexPositions(back), mesh_fixtures::VertexPositions(mesh));
  i = 0;
  for (const MTriangle* t = back.LiveTriangles().Head(); t; t = t->next, ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t->normal[k], facets[i].normal[k]);
  EXPECT_EQ(back.Box().minX, -1234567);
  EXPECT_EQ(back.Box().maxZ, 5120004);
  EXPECT_TRUE(back.IsUnchangedSinceRead());
  EXPECT_TRUE(back.Flags().Bit0());
  EXPECT_EQ(back.Volume(), -1.0);
  EXPECT_EQ(back.WallArea(), -1.0);
  EXPECT_EQ(back.Centre()[0], (-1234567 + -1234567 + 12345) / 2);
  ExpectAdmeshAccepts(scratch, path, 12);
}

TEST(StlWrite, DegenerateTrianglesAreSkippedAndCounted) {
  // Three triangles of which the third has two corners at one place.
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 10000, 0);
  MVertex* d = mesh.AddVertex(10000, 10000, 0);
  MVertex* e = mesh.AddVertex(20000, 0, 0);
  ASSERT_TRUE(mesh.AddTriangle(a, b, c));
  ASSERT_TRUE(mesh.AddTriangle(b, d, c));
  ASSERT_TRUE(mesh.AddTriangle(b, e, d));
  e->x = d->x;
  e->y = d->y;

  for (const int header : {1, 2}) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("three.stl");
    FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(WriteBinaryStl(mesh, stream, header), 2);
    ASSERT_EQ(std::fclose(stream), 0);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.size(), 84u + 100u) << header;
    EXPECT_EQ(CountField(bytes), 2u) << header;
  }
}

TEST(StlWrite, HeaderZeroAppendsBareFacets) {
  ScratchDirectory scratch;
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  const std::string path = scratch.File("bare.stl");
  FILE* stream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(WriteBinaryStl(mesh, stream, 1), 12);
  ASSERT_EQ(WriteBinaryStl(mesh, stream, 0), 12);
  ASSERT_EQ(std::fclose(stream), 0);
  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes.size(), 84u + 24u * 50u);
  EXPECT_EQ(CountField(bytes), 12u);
  EXPECT_EQ(bytes.substr(84, 600), bytes.substr(684, 600));
}

TEST(StlWrite, FullDeviceIsReported) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WriteBinaryStl(mesh, full, 1), -1);
  std::fclose(full);
  EXPECT_EQ(WriteBinaryStl(mesh, nullptr, 1), -1);

  MString error;
  EXPECT_FALSE(SaveStlFile(mesh, "/dev/full", error));
  EXPECT_NE(std::string(error.c_str()).find("/dev/full"), std::string::npos) << error.c_str();
}

TEST(StlWrite, FailedSaveKeepsThePreviousFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("kept.stl");
  MTriangleMesh small;
  BuildCube(small, 0, 0, 0, 10000);
  MString error;
  ASSERT_TRUE(SaveStlFile(small, path.c_str(), error));
  const std::string good = ReadAll(path);

  MTriangleMesh large;
  for (int i = 0; i < 100; ++i) BuildCube(large, i * 20000, 0, 0, 10000);
  {
    const FileSizeLimit limit(20000);
    EXPECT_FALSE(SaveStlFile(large, path.c_str(), error));
  }
  EXPECT_NE(std::string(error.c_str()).find(path), std::string::npos) << error.c_str();
  EXPECT_EQ(ReadAll(path), good);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"kept.stl"});

  EXPECT_FALSE(SaveStlFile(small, scratch.File("missing/dir.stl").c_str(), error));
  EXPECT_NE(std::string(error.c_str()).find("missing/dir.stl"), std::string::npos);
}

// --- Reading binary files --------------------------------------------------------------------

TEST(StlReadBinary, ReadsTheFacetsTheHeaderAndSizeAllow) {
  const std::vector<StlFacet> facets = ThreeFacets();
  struct Case {
    const char* name;
    std::string bytes;
    int32_t read;
  };
  std::string trailing = BinaryStl(3, facets) + std::string(49, 'x');
  std::string longTail = BinaryStl(2, facets);  // three facets stored, two announced
  const Case cases[] = {
      {"count as stored", BinaryStl(3, facets), 3},
      {"count 0 stands for all", BinaryStl(0, facets), 3},
      {"49 trailing bytes", trailing, 3},
      {"count 0 with 49 trailing bytes", BinaryStl(0, facets) + std::string(49, 'x'), 3},
      {"fewer announced than stored", longTail, 2},
      {"no facets", BinaryStl(0, {}), 0},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.File("case.stl");
    ASSERT_TRUE(WriteAll(path, c.bytes));
    MTriangleMesh mesh;
    StlReadReport report;
    EXPECT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << c.name << ": " << report.error.c_str();
    EXPECT_EQ(report.facetsRead, c.read) << c.name;
    EXPECT_EQ(mesh.TriangleCount(), c.read) << c.name;
    EXPECT_EQ(report.error.GetLength(), 0) << c.name;
  }
}

TEST(StlReadBinary, DropsDegenerateAndRepeatedFacets) {
  // 0.00001 mm is a tenth of a unit: the second facet's first two corners meet after
  // rounding. The later facets repeat the first with its corners turned and reversed.
  const std::vector<StlFacet> facets = {
      Facet({0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
      Facet({0, 0, 1}, {{1, 0, 0}, {1.00001f, 0, 0}, {3, 3, 0}}),
      Facet({0, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}),
      Facet({0, 0, -1}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}),
      Facet({0.6f, 0.8f, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}),
  };
  ScratchDirectory scratch;
  const std::string path = scratch.File("drop.stl");
  ASSERT_TRUE(WriteAll(path, BinaryStl(5, facets)));
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsRead, 5);
  EXPECT_EQ(report.facetsDropped, 3);
  ASSERT_EQ(mesh.TriangleCount(), 2);
  // The dropped facet's corner (3, 3, 0) stays in the vertex set.
  EXPECT_EQ(mesh.VertexSet().Count(), 5);
  ASSERT_NE(mesh.FindVertex(30000, 30000, 0), nullptr);
  EXPECT_EQ(mesh.FindVertex(30000, 30000, 0)->count, 0);
  const MTriangle* second = mesh.LiveTriangles().Tail();
  EXPECT_EQ(second->normal[0], 0.6f);  // normals are taken over, not recomputed
  EXPECT_EQ(second->normal[1], 0.8f);
  EXPECT_EQ(second->vertex[2]->z, 10000);
  for (const HashSetNode* n = mesh.VertexSet().Head(); n; n = n->next)
    EXPECT_LE(n->vertex.capacity, n->vertex.count + 1);  // incident arrays trimmed
}

TEST(StlReadBinary, HeaderBeginningWithSolidIsStillBinary) {
  const std::vector<StlFacet> facets = ThreeFacets();
  const std::string header = "solid made by a tool that writes facet normal in its header";
  ScratchDirectory scratch;
  for (const std::string& bytes :
       {BinaryStl(3, facets, header), BinaryStl(3, facets, header) + "zz"}) {
    const std::string path = scratch.File("solid.stl");
    ASSERT_TRUE(WriteAll(path, bytes));
    MTriangleMesh mesh;
    StlReadReport report;
    EXPECT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << report.error.c_str();
    EXPECT_EQ(mesh.TriangleCount(), 3);
  }
}

TEST(StlReadBinary, MalformedFilesFailWithTheFileNamed) {
  const std::vector<StlFacet> facets = ThreeFacets();
  std::string nan = BinaryStl(3, facets);
  const float bad = NAN;
  std::memcpy(&nan[84 + 50 + 12 + 4], &bad, 4);
  std::string huge = BinaryStl(3, facets);
  const float far = 1e30f;
  std::memcpy(&huge[84 + 100 + 24], &far, 4);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"truncated header", std::string(50, ' ')},
      {"header without count", std::string(82, ' ')},
      {"count beyond the file", BinaryStl(5, facets)},
      {"count far beyond the file", BinaryStl(0xFFFFFFFFu, facets)},
      {"last facet cut", BinaryStl(3, facets).substr(0, 84 + 149)},
      {"coordinate not a number", nan},
      {"coordinate beyond the int32 range", huge},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.File("malformed.stl");
    ASSERT_TRUE(WriteAll(path, c.bytes));
    MTriangleMesh mesh;
    BuildCube(mesh, 0, 0, 0, 10000);  // a reader leaves no old or partial contents
    StlReadReport report;
    EXPECT_FALSE(ReadStlFile(mesh, path.c_str(), report)) << c.name;
    EXPECT_TRUE(MeshIsEmpty(mesh)) << c.name;
    EXPECT_NE(std::string(report.error.c_str()).find(path), std::string::npos)
        << c.name << ": " << report.error.c_str();
  }

  MTriangleMesh mesh;
  StlReadReport report;
  EXPECT_FALSE(ReadStlFile(mesh, scratch.File("absent.stl").c_str(), report));
  EXPECT_NE(std::string(report.error.c_str()).find("absent.stl"), std::string::npos);
  EXPECT_FALSE(ReadStlFile(mesh, scratch.File("").c_str(), report));  // a directory
}

TEST(StlReadBinary, LoadBinaryStlReadsWithoutTrimmingAndClosesTheStream) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("load.stl");
  ASSERT_TRUE(WriteAll(path, BinaryStl(0, ThreeFacets())));
  FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(LoadBinaryStl(mesh, stream, path.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(mesh.TriangleCount(), 3);
  EXPECT_EQ(mesh.FindVertex(10000, 0, 0)->capacity, MVertex::kIncidentStep);
}

TEST(StlReadBinary, ProgressStepsCloseOnEveryOutcome) {
  ScratchDirectory scratch;
  const std::string ascii =
      "solid s\n" + std::string("facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 ") +
      "vertex 0 1 0 endloop endfacet endsolid\n";
  const std::string files[] = {BinaryStl(3, ThreeFacets()), BinaryStl(4, ThreeFacets()), ascii,
                               ascii.substr(0, 40)};
  ProgressBegin("Reading", false);
  for (const std::string& bytes : files) {
    const std::string path = scratch.File("progress.stl");
    ASSERT_TRUE(WriteAll(path, bytes));
    MTriangleMesh mesh;
    StlReadReport report;
    ReadStlFile(mesh, path.c_str(), report);
    EXPECT_EQ(MProgress::Instance().GetStepDepth(), 0) << report.error.c_str();
  }
  ProgressEnd();
}

// --- Reading ASCII files ---------------------------------------------------------------------

std::string AsciiFacet(const char* normal, const char* a, const char* b, const char* c) {
  return std::string("  facet normal ") + normal + "\n    outer loop\n      vertex " + a +
         "\n      vertex " + b + "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

TEST(StlReadAscii, ReadsFacetsOfEverySolid) {
  const std::string upper =
      "SOLID PART TWO\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 5 5 0\nVERTEX 6 5 0\nVERTEX 5 6 0\n"
      "ENDLOOP\nENDFACET\nENDSOLID PART TWO\n";
  const std::string text = "solid a name with spaces\n" +
                           AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") +
                           AsciiFacet("0.0 0.0 1.0", "1.0 0.0 0.0", "+1.0 1e0 0", "0 1 -0") +
                           AsciiFacet("0 0 1", "1 0 0", "1.00001 0 0", "2 2 0") +
                           "endsolid a name with spaces\n" + upper;
  ScratchDirectory scratch;
  const std::string path = scratch.File("ascii.stl");
  ASSERT_TRUE(WriteAll(path, text));
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsRead, 4);
  EXPECT_EQ(report.facetsDropped, 1);
  ASSERT_EQ(mesh.TriangleCount(), 3);
  const MTriangle* last = mesh.LiveTriangles().Tail();
  EXPECT_EQ(last->vertex[1]->x, 60000);
  EXPECT_EQ(last->normal[2], 1.0f);
  EXPECT_TRUE(mesh.IsUnchangedSinceRead());

  ASSERT_TRUE(WriteAll(path, "solid empty\nendsolid empty\n"));
  EXPECT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(mesh.TriangleCount(), 0);
}

TEST(StlReadAscii, MalformedTextFailsWithTheFileNamed) {
  const std::string one = AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0");
  const std::string whole = "solid s\n" + one + one + "endsolid s\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"cut mid-facet", whole.substr(0, whole.find("endloop", whole.find("endloop") + 1))},
      {"cut between numbers", whole.substr(0, whole.rfind("vertex 0 1") + 9)},
      {"no endsolid", "solid s\n" + one},
      {"endsolid cut", "solid s\n" + one + "endso"},
      {"solid only", "solid s\n"},
      {"bad number",
       "solid s\n" + AsciiFacet("0 0 1", "0 0 0", "1.0x 0 0", "0 1 0") + "endsolid\n"},
      {"sign without digits",
       "solid s\n" + AsciiFacet("0 0 1", "0 0 0", "- 0 0", "0 1 0") + "endsolid\n"},
      {"number not finite",
       "solid s\n" + AsciiFacet("nan 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid\n"},
      {"coordinate too large",
       "solid s\n" + AsciiFacet("0 0 1", "0 0 0", "3e5 0 0", "0 1 0") + "endsolid\n"},
      {"two vertices",
       "solid s\n  facet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n endloop\n"
       " endfacet\nendsolid\n"},
      {"missing loop",
       "solid s\n facet normal 0 0 1\n outer\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
       " endloop\n endfacet\nendsolid\n"},
      {"mixed-case keyword",
       "solid s\n facet Normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n"
       " vertex 0 1 0\n endloop\n endfacet\nendsolid\n"},
      {"binary bytes after solid", std::string("solid x\n\x01\x02\x03 facet normal 0 0 1", 30)},
  };
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.File("bad.stl");
    ASSERT_TRUE(WriteAll(path, c.text));
    MTriangleMesh mesh;
    BuildCube(mesh, 0, 0, 0, 10000);
    StlReadReport report;
    EXPECT_FALSE(ReadStlFile(mesh, path.c_str(), report)) << c.name;
    EXPECT_TRUE(MeshIsEmpty(mesh)) << c.name;
    EXPECT_NE(std::string(report.error.c_str()).find(path), std::string::npos)
        << c.name << ": " << report.error.c_str();
  }
}

TEST(StlReadAscii, IsAsciiStlLooksForFacetNormalInTheFirst300Bytes) {
  struct Case {
    std::string text;
    bool ascii;
  };
  const Case cases[] = {
      {"solid x\n facet normal 0 0 1", true},
      {"SOLID X\nFACET NORMAL 0 0 1", true},
      {std::string(288, ' ') + "facet normal", true},
      {std::string(289, ' ') + "facet normal", false},
      {"solid x\n Facet Normal 0 0 1", false},
      {"solid x\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), stream);
    EXPECT_EQ(IsAsciiStl(stream), c.ascii) << c.text;
    std::fclose(stream);
  }
}

// --- Real files ------------------------------------------------------------------------------

// The facets a sample file holds, counted apart from the reader: the "facet" words of a text
// file, the header count of a binary one (checked against the size).
int32_t CountSampleFacets(const std::string& bytes, bool& ascii) {
  ascii = bytes.size() < 84 || bytes.size() != 84 + 50 * static_cast<size_t>(CountField(bytes));
  if (!ascii) return static_cast<int32_t>(CountField(bytes));
  std::istringstream words(bytes);
  std::string word;
  int32_t facets = 0;
  while (words >> word) facets += word == "facet" || word == "FACET";
  return facets;
}

TEST(StlSamples, RealFilesReadWithTheirFacetCounts) {
  if (!std::filesystem::is_directory(kSampleDirectory)) GTEST_SKIP() << "no sample STL files";
  ScratchDirectory scratch;
  int binaries = 0;
  int texts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSampleDirectory)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string bytes = ReadAll(path);
    bool ascii = false;
    const int32_t expected = CountSampleFacets(bytes, ascii);
    (ascii ? texts : binaries) += 1;
    MTriangleMesh mesh;
    StlReadReport report;
    ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report)) << path << ": " << report.error.c_str();
    EXPECT_EQ(report.facetsRead, expected) << path;
    EXPECT_EQ(mesh.TriangleCount(), report.facetsRead - report.facetsDropped) << path;
    EXPECT_GT(mesh.TriangleCount(), 0) << path;
    if (!ascii && test_files::IsInstalled(kAdmesh)) {
      EXPECT_EQ(RunAdmesh(scratch, path).facets, expected) << path;
    }
  }
  EXPECT_GT(binaries, 0);
  EXPECT_GT(texts, 0);
}

TEST(StlSamples, AdmeshAgreesOnAClosedBox) {
  if (!test_files::IsInstalled(kAdmesh)) GTEST_SKIP() << "admesh is not installed";
  ScratchDirectory scratch;
  MTriangleMesh mesh;
  BuildCube(mesh, 123456, -234567, 34567, 54321);
  const std::string path = scratch.File("box.stl");
  MString error;
  ASSERT_TRUE(SaveStlFile(mesh, path.c_str(), error)) << error.c_str();
  const AdmeshFindings findings = RunAdmesh(scratch, path);
  EXPECT_TRUE(findings.binary);
  EXPECT_EQ(findings.facets, mesh.TriangleCount());
  EXPECT_EQ(findings.degenerate, 0);
  EXPECT_EQ(findings.disconnected, 0);
  EXPECT_EQ(findings.backwardsEdges, 0);
  // admesh prints six decimals of a single-precision sum.
  const double side = 5.4321;
  EXPECT_NEAR(findings.volume, side * side * side, 1e-5 * side * side * side);
  EXPECT_NEAR(mesh.ComputeVolume(), side * side * side, 1e-7 * side * side * side);
}

// --- Streaming writer ------------------------------------------------------------------------

TEST(StlStreamWriter, CollapsedTrianglesAreCountedAndReported) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("stream.stl");
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  StlBinaryWriter writer(path.c_str(), false);
  ASSERT_TRUE(writer.IsOpen());
  for (int i = 0; i < 10; ++i) {
    const float x = static_cast<float>(i);
    const float a[3] = {x, 0, 0}, b[3] = {x + 1, 0, 0};
    const float c[3] = {x, i % 5 == 4 ? 0.0f : 1.0f, 0};  // triangles 4 and 9 are flat lines
    EXPECT_EQ(writer.WriteTriangle(a, b, c), i % 5 != 4);
  }
  EXPECT_EQ(writer.GetTriangleCount(), 8u);
  EXPECT_EQ(writer.GetCollapsedCount(), 2u);
  EXPECT_TRUE(writer.Close()) << writer.ErrorText();
  EXPECT_EQ(writer.GetTriangleCount(), 0u);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text, "2 occurrences of collapsed triangles");
  const std::string bytes = ReadAll(path);
  EXPECT_EQ(bytes.size(), 84u + 8u * 50u);
  EXPECT_EQ(CountField(bytes), 8u);
  ExpectAdmeshAccepts(scratch, path, 8);
}

TEST(StlStreamWriter, FlipReversesOrderAndNormal) {
  struct Case {
    bool flip;
    float first[3];
    float last[3];
    float normalZ;
  };
  const Case cases[] = {{false, {0, 0, 0}, {0, 1, 0}, 1.0f}, {true, {0, 1, 0}, {0, 0, 0}, -1.0f}};
  ScratchDirectory scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.File("flip.stl");
    StlBinaryWriter writer(path.c_str(), c.flip);
    const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
    ASSERT_TRUE(writer.WriteTriangle(p1, p2, p3));
    ASSERT_TRUE(writer.Close());
    const std::vector<StlFacet> facets = FacetsOf(ReadAll(path));
    ASSERT_EQ(facets.size(), 1u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(facets[0].vertex[0][k], c.first[k]);
      EXPECT_EQ(facets[0].vertex[1][k], p2[k]);
      EXPECT_EQ(facets[0].vertex[2][k], c.last[k]);
    }
    EXPECT_EQ(facets[0].normal[0], 0.0f);
    EXPECT_EQ(facets[0].normal[1], 0.0f);
    EXPECT_EQ(facets[0].normal[2], c.normalZ);
  }
}

TEST(StlStreamWriter, OffsetsAreAddedAndTheFileAppearsOnlyWhenClosed) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("offset.stl");
  ASSERT_TRUE(WriteAll(path, "previous"));
  StlBinaryWriter writer;
  EXPECT_FALSE(writer.IsOpen());
  ASSERT_TRUE(writer.Open(path.c_str(), false));
  writer.SetTransform(10.0f, -20.0f, 0.5f);
  const float p1[3] = {0, 0, 0}, p2[3] = {2, 0, 0}, p3[3] = {0, 2, 0};
  ASSERT_TRUE(writer.WriteTriangle(p1, p2, p3));
  EXPECT_EQ(ReadAll(path), "previous");
  ASSERT_TRUE(writer.Close());
  const std::vector<StlFacet> facets = FacetsOf(ReadAll(path));
  ASSERT_EQ(facets.size(), 1u);
  EXPECT_EQ(facets[0].vertex[1][0], 12.0f);
  EXPECT_EQ(facets[0].vertex[1][1], -20.0f);
  EXPECT_EQ(facets[0].vertex[1][2], 0.5f);

  // Reopening the same path starts the file anew.
  ASSERT_TRUE(writer.Open(path.c_str(), false));
  writer.SetTransform(0, 0, 0);
  ASSERT_TRUE(writer.WriteTriangle(p1, p2, p3));
  ASSERT_TRUE(writer.WriteTriangle(p3, p2, p1));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(CountField(ReadAll(path)), 2u);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"offset.stl"});
}

TEST(StlStreamWriter, FacetsEncodedApartGiveTheFileOfWritingEachTriangle) {
  // Triangles 3 and 7 have two corners in one point; with offsets and flip.
  std::vector<std::array<float, 9>> triangles;
  for (int i = 0; i < 10; ++i) {
    const float x = 0.37f * float(i);
    const bool flat = i % 4 == 3;
    triangles.push_back({x, 0, 1, x + 1, 0.5f, 0, flat ? x : x + 0.25f, flat ? 0 : 2.0f, 1});
  }
  ScratchDirectory scratch;
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  std::string expected;
  {
    const std::string path = scratch.File("each.stl");
    StlBinaryWriter writer(path.c_str(), true);
    writer.SetTransform(1.5f, -2.0f, 0.25f);
    for (const auto& t : triangles) writer.WriteTriangle(&t[0], &t[3], &t[6]);
    ASSERT_TRUE(writer.Close());
    expected = ReadAll(path);
  }
  const std::string path = scratch.File("encoded.stl");
  StlBinaryWriter writer(path.c_str(), true);
  writer.SetTransform(1.5f, -2.0f, 0.25f);
  const StlFacetEncoder encoder = writer.Encoder();
  // The first two triangles written directly, the rest encoded in two pieces.
  ASSERT_TRUE(writer.WriteTriangle(&triangles[0][0], &triangles[0][3], &triangles[0][6]));
  ASSERT_TRUE(writer.WriteTriangle(&triangles[1][0], &triangles[1][3], &triangles[1][6]));
  for (const auto& [from, to] : {std::pair{2, 6}, std::pair{6, 10}}) {
    std::vector<uint8_t> facets(size_t(to - from) * kStlFacetBytes);
    uint32_t count = 0, collapsed = 0;
    for (int i = from; i < to; ++i) {
      const auto& t = triangles[size_t(i)];
      if (encoder.Encode(&t[0], &t[3], &t[6], facets.data() + count * kStlFacetBytes))
        ++count;
      else
        ++collapsed;
    }
    EXPECT_EQ(collapsed, 1u);
    ASSERT_TRUE(writer.WriteEncoded(facets.data(), count, collapsed));
  }
  EXPECT_EQ(writer.GetTriangleCount(), 8u);
  EXPECT_EQ(writer.GetCollapsedCount(), 2u);
  ASSERT_TRUE(writer.Close());
  EXPECT_TRUE(ReadAll(path) == expected);
  EXPECT_EQ(sink.Boxes().size(), 2u) << "each file reports its collapsed triangles";
  EXPECT_FALSE(writer.WriteEncoded(nullptr, 0, 0)) << "a closed writer takes nothing";
}

TEST(StlStreamWriter, AFileThatCannotBeCreatedIsReportedToTheCaller) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("no/such/dir.stl");
  testing::internal::CaptureStdout();
  StlBinaryWriter writer(path.c_str(), false);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(printed, "Could not open output-file\n");
  EXPECT_NE(std::string(writer.ErrorText()).find(path), std::string::npos) << writer.ErrorText();
  const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
  EXPECT_FALSE(writer.WriteTriangle(p1, p2, p3));
  EXPECT_EQ(writer.GetTriangleCount(), 0u);
  EXPECT_TRUE(writer.Close());
}

TEST(StlStreamWriter, WriteFailuresAreReportedAndKeepThePreviousFile) {
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
  if (std::filesystem::exists("/dev/full")) {
    StlBinaryWriter writer("/dev/full", false);
    ASSERT_TRUE(writer.IsOpen());
    for (int i = 0; i < 3000; ++i) writer.WriteTriangle(p1, p2, p3);
    EXPECT_FALSE(writer.Close());
    EXPECT_NE(std::string(writer.ErrorText()).find("/dev/full"), std::string::npos);
    EXPECT_STREQ(writer.Reason(), "No space left on device");
    // The caller's message says it; the writer shows none of its own.
    EXPECT_TRUE(sink.Boxes().empty());
  }

  ScratchDirectory scratch;
  const std::string path = scratch.File("limited.stl");
  ASSERT_TRUE(WriteAll(path, "previous good file"));
  {
    const FileSizeLimit limit(30000);
    StlBinaryWriter writer(path.c_str(), false);
    ASSERT_TRUE(writer.IsOpen());
    for (int i = 0; i < 2000; ++i) writer.WriteTriangle(p1, p2, p3);
    EXPECT_FALSE(writer.Close());
  }
  EXPECT_EQ(ReadAll(path), "previous good file");
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"limited.stl"});
}

}  // namespace
