/*
 * Checks that meshes come out as exact VRML 1.0 and 2.0 text, and that failed exports are reported
 * without harming existing files. The expected text is assembled by hand from point and index
 * lines, then compared with what a writer puts into a temporary stream. Once the stream writers
 * are pinned down this way, their output serves as the reference for the file-saving function and
 * for the job that converts an STL file on disk. The failure cases provoke real file-system errors
 * instead of simulating them.
 */
#include "surface/files/VrmlExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using test_files::ReadAll;
using test_files::ScratchDirectory;
using test_files::WriteAll;

constexpr const char* kViewer = "/usr/bin/tovrmlx3d";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The VRML 2.0 text for the given point and index lines, put together line by line.
std::string Vrml2Text(const std::vector<std::string>& points,
                      const std::vector<std::string>& faces) {
  // The last brace is added outside Lines, so this text ends without a newline, while the VRML 1.0
  // text ends with one. The scale turns mesh units into millimetres: 10000 units * 0.0001 = 1 mm.
  return Lines({"#VRML V2.0 utf8", "", "Transform {", "\tchildren [", "\t\tShape {",
                "\t\t\tappearance Appearance {", "\t\t\t\tmaterial Material {", "\t\t\t\t}",
                "\t\t\t}", "\t\t\tgeometry IndexedFaceSet {", "\t\t\t\tcoord Coordinate {",
                "\t\t\t\t\tpoint ["}) +
         Lines(points) + Lines({"\t\t\t\t\t]", "\t\t\t\t}", "\t\t\t\tcoordIndex ["}) +
         Lines(faces) +
         Lines({"\t\t\t\t]", "\t\t\t}", "\t\t}", "\t]", "\tscale 0.000100 0.000100 0.000100"}) +
         "}";
}

std::string Vrml1Text(const std::vector<std::string>& points,
                      const std::vector<std::string>& faces) {
  return Lines({"#VRML V1.0 ascii", "", "Separator {", "\tMaterial {", "\t}", "\tShapeHints {",
                "\t\tvertexOrdering COUNTERCLOCKWISE", "\t\tshapeType SOLID", "\t\tfaceType CONVEX",
                "\t\tcreaseAngle 0", "\t}", "\tTransform {",
                "\t\tscaleFactor 0.000100 0.000100 0.000100", "\t}", "\tCoordinate3 {",
                "\t\tpoint ["}) +
         Lines(points) + Lines({"\t\t]", "\t}", "\tIndexedFaceSet {", "\t\tcoordIndex ["}) +
         Lines(faces) + Lines({"\t\t]", "\t}", "}"});
}

// What a writer puts into a stream.
template <class Writer>
std::string Written(MTriangleMesh& mesh, Writer writer) {
  // EXPECT is used because gtest's ASSERT macros need a function returning void.
  FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  EXPECT_TRUE(writer(mesh, stream));
  // The stream position after writing is the text's length, so the writer must leave the stream
  // open and positioned at its end.
  std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
  std::fclose(stream);
  return text;
}

// Two triangles sharing the edge Q–R, added so that neither the triangle order nor the corner
// order is the vertex order (z, x, y): Q (0, 0, 0) is 0, R (0, 1 mm, 0) is 1, S (2 mm, 2 mm, 0)
// is 2 and P (1 mm, 2 mm, 0.5 mm) is 3.
void BuildTwoTriangles(MTriangleMesh& mesh) {
  MVertex* p = mesh.AddVertex(10000, 20000, 5000);
  MVertex* q = mesh.AddVertex(0, 0, 0);
  MVertex* r = mesh.AddVertex(0, 10000, 0);
  MVertex* s = mesh.AddVertex(20000, 20000, 0);
  // With the sorted numbers, P, Q, R becomes 3 0 1 and Q, S, R becomes 0 2 1.
  ASSERT_TRUE(mesh.AddTriangle(p, q, r));
  ASSERT_TRUE(mesh.AddTriangle(q, s, r));
}

// P is added first but listed last: its z of 5000 is the largest, and z is compared before x and
// y.
const std::vector<std::string> kTwoTrianglePoints = {"0 0 0,", "0 10000 0,", "20000 20000 0,",
                                                     "10000 20000 5000,"};

TEST(VrmlExport, EmptyMeshGivesTheWholeFrame) {
  MTriangleMesh mesh;
  EXPECT_EQ(Written(mesh, WriteVrml2), Vrml2Text({}, {}));
  EXPECT_EQ(Written(mesh, WriteVrml1), Vrml1Text({}, {}));
}

TEST(VrmlExport, SharedVerticesAreNumberedInVertexOrder) {
  MTriangleMesh mesh;
  BuildTwoTriangles(mesh);
  EXPECT_EQ(Written(mesh, WriteVrml2), Vrml2Text(kTwoTrianglePoints, {"3 0 1 -1", "0 2 1 -1"}));
  EXPECT_EQ(Written(mesh, WriteVrml1),
            Vrml1Text(kTwoTrianglePoints, {"3, 0, 1, -1,", "0, 2, 1, -1,"}));
}

TEST(VrmlExport, TheMeshIsUnchangedAfterwards) {
  MTriangleMesh mesh;
  BuildTwoTriangles(mesh);
  // Taken before either writer runs, so the comparison below covers both.
  const auto corners = mesh_fixtures::TriangleCorners(mesh);
  Written(mesh, WriteVrml2);
  Written(mesh, WriteVrml1);
  EXPECT_TRUE(mesh_fixtures::TriangleCorners(mesh) == corners);
  // Vertex numbers must be back at 0 after the export, and each triangle a vertex refers to must
  // still have that vertex as a corner.
  for (const HashSetNode* n = mesh.VertexSet().Head(); n; n = n->next) {
    EXPECT_EQ(n->vertex.number, 0u);
    for (uint16_t i = 0; i < n->vertex.count; ++i)
      EXPECT_GE(n->vertex.TriangleAt(i)->IndexOfVertex(&n->vertex), 0);
  }
  // Q is a corner of both triangles, P of the first only.
  EXPECT_EQ(mesh.FindVertex(0, 0, 0)->count, 2);
  EXPECT_EQ(mesh.FindVertex(10000, 20000, 5000)->count, 1);
  EXPECT_EQ(mesh.FindVertex(0, 0, 0)->capacity, 2);  // trimmed by the VRML 1.0 writer
}

TEST(VrmlExport, FailedWritesAreReported) {
  MTriangleMesh mesh;
  mesh_fixtures::BuildCube(mesh, 0, 0, 0, 10000);
  EXPECT_FALSE(WriteVrml2(mesh, nullptr));
  EXPECT_FALSE(WriteVrml1(mesh, nullptr));
  // On Linux, /dev/full opens normally but fails writes for lack of space. A cube's text is small
  // enough to sit in the stdio buffer, so a writer sees the error only if it flushes before
  // returning.
  if (std::filesystem::exists("/dev/full")) {
    for (const auto writer : {WriteVrml2, WriteVrml1}) {
      FILE* full = std::fopen("/dev/full", "w");
      ASSERT_NE(full, nullptr);
      EXPECT_FALSE(writer(mesh, full));
      std::fclose(full);
    }
    MString error;
    EXPECT_FALSE(SaveVrmlFile(mesh, "/dev/full", 2, error));
    EXPECT_NE(std::string(error.c_str()).find("/dev/full"), std::string::npos) << error.c_str();
  }

  ScratchDirectory scratch;
  const std::string path = scratch.File("kept.wrl");
  ASSERT_TRUE(WriteAll(path, "previous good file"));
  MTriangleMesh large;
  // 200 cubes of 12 triangles give 2400 index lines, far more than the 10000 bytes allowed below,
  // so the save fails partway through.
  for (int i = 0; i < 200; ++i) mesh_fixtures::BuildCube(large, i * 20000, 0, 0, 10000);
  MString error;
  {
    const test_files::FileSizeLimit limit(10000);
    EXPECT_FALSE(SaveVrmlFile(large, path.c_str(), 1, error));
  }
  EXPECT_NE(std::string(error.c_str()).find(path), std::string::npos) << error.c_str();
  // A failed save must leave the old content in place, and the directory listing shows that no
  // partial file stays beside it.
  EXPECT_EQ(ReadAll(path), "previous good file");
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"kept.wrl"});
  EXPECT_FALSE(SaveVrmlFile(mesh, scratch.File("no/dir.wrl").c_str(), 2, error));

  // The same path accepts a good save after the failed one, and the new text replaces the old
  // completely.
  ASSERT_TRUE(SaveVrmlFile(mesh, path.c_str(), 2, error)) << error.c_str();
  EXPECT_EQ(ReadAll(path), Written(mesh, WriteVrml2));
}

TEST(VrmlExport, ViewerReadsTheVrml2FileWithoutComplaint) {
  if (!test_files::IsInstalled(kViewer)) GTEST_SKIP() << "tovrmlx3d is not installed";
  ScratchDirectory scratch;
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, -50000, 20000, 0, 30000);
  MTriangleMesh two;
  BuildTwoTriangles(two);
  for (MTriangleMesh* mesh : {&cube, &two}) {
    // Both meshes use the same name, so the second save also overwrites an existing file.
    const std::string path = scratch.File("model.wrl");
    MString error;
    ASSERT_TRUE(SaveVrmlFile(*mesh, path.c_str(), 2, error)) << error.c_str();
    const test_files::ToolRun run = test_files::RunTool(scratch, {kViewer, path});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    // Warnings count as failures too, even when the exit code is 0.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("coordIndex"), std::string::npos);
  }
}

TEST(VrmlExport, ConversionJobWritesTheVrmlBesideTheStl) {
  ScratchDirectory scratch;
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  MTriangleMesh mesh;
  mesh_fixtures::BuildCube(mesh, 0, 0, 0, 10000);
  MString error;
  // The dot in the directory name matters for the path without an extension: cutting at the last
  // dot of the whole path would give job.wrl instead of job.v1/model.wrl.
  std::filesystem::create_directory(scratch.File("job.v1"));
  const std::string stl = scratch.File("job.v1/model.stl");
  const std::string bare = scratch.File("job.v1/model");
  ASSERT_TRUE(SaveStlFile(mesh, stl.c_str(), error));
  ASSERT_TRUE(SaveStlFile(mesh, bare.c_str(), error));

  EXPECT_TRUE(WriteVrmlBesideStl(stl.c_str()));
  ASSERT_TRUE(std::filesystem::exists(stl));
  MTriangleMesh back;
  StlReadReport report;
  // The expected text comes from the mesh read back from the STL, since that file is the job's
  // input.
  ASSERT_TRUE(ReadStlFile(back, stl.c_str(), report));
  EXPECT_EQ(ReadAll(scratch.File("job.v1/model.wrl")), Written(back, WriteVrml2));
  // Removed so that the file found after the next call can only come from that call.
  std::filesystem::remove(scratch.File("job.v1/model.wrl"));
  EXPECT_TRUE(WriteVrmlBesideStl(bare.c_str()));
  EXPECT_TRUE(std::filesystem::exists(scratch.File("job.v1/model.wrl")));
  EXPECT_TRUE(sink.Boxes().empty());

  struct Case {
    const char* name;
    std::string stl;
    std::string box;
  };
  // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per facet. Of 300 bytes, 216
  // remain for facets, which makes 4 whole ones, while the count still says 12.
  ASSERT_TRUE(WriteAll(scratch.File("cut.stl"), ReadAll(stl).substr(0, 300)));
  // A directory under the output's name makes creating the file fail, while the STL beside it is
  // valid, so only the output side is at fault.
  std::filesystem::create_directory(scratch.File("blocked.wrl"));
  ASSERT_TRUE(SaveStlFile(mesh, scratch.File("blocked.stl").c_str(), error));
  const std::string cutMessage =
      "\"" + scratch.File("cut.stl") +
      "\" is damaged: its header announces 12 facets, its 300 bytes hold 4";
  const Case cases[] = {
      {"no STL", scratch.File("absent.stl"),
       "Could not open temporary VRML file (" + scratch.File("absent.stl") +
           ": No such file or directory)"},
      {"VRML path taken by a directory", scratch.File("blocked.stl"),
       "Could not open VRML file (\"" + scratch.File("blocked.wrl") +
           "\" cannot be created: Is a directory)"},
      {"STL cut short", scratch.File("cut.stl"), cutMessage},
  };
  for (const Case& c : cases) {
    // Boxes accumulate in the sink across the cases, so each case is checked for exactly one more.
    // The ASSERT also keeps back() from running on an empty list.
    const size_t before = sink.Boxes().size();
    EXPECT_FALSE(WriteVrmlBesideStl(c.stl.c_str())) << c.name;
    ASSERT_EQ(sink.Boxes().size(), before + 1) << c.name;
    EXPECT_EQ(sink.Boxes().back().text, c.box) << c.name;
  }
  // An STL that fails to read must not leave a VRML file behind.
  EXPECT_FALSE(std::filesystem::exists(scratch.File("cut.wrl")));
}

}  // namespace
