/*
 * Checks the IGES entities written for points, lines, circles, planes, solids, NURBS and triangle
 * meshes. A test opens a scratch file through the fixture, calls the write functions, and then
 * assembles and parses the result, usually through Finish. It compares the entity types in file
 * order and picks single parameters by index. Where OpenCASCADE delivers a reading, its entity
 * count, areas or poles serve as a second opinion. Writing has to be over before the file is
 * assembled, since the checks read the finished file.
 */
#include "cad/CadIgesEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/IgesWriter.h"
#include "cad/NurbsDefinition.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/tests/ScratchDirectory.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives each test its own scratch directory and writer. The clock is replaced by a fixed one, so
// the time written to a file doesn't depend on when the test runs.
class CadIgesEntitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsValid());
    writer_.SetClock(FixedIgesTime);
  }
  std::string Open(const char* name) {
    const std::string path = scratch_.Path(name);
    EXPECT_TRUE(writer_.Open(path.c_str())) << writer_.ErrorText();
    return path;
  }
  // Assembles, checks with our reader and OpenCASCADE's → the parsed file; `reading` holds
  // OpenCASCADE's view when it was built.
  IgesCheckedFile Finish(const std::string& path, OpenCascadeReading* reading = nullptr) {
    EXPECT_TRUE(writer_.Assemble()) << writer_.ErrorText();
    const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kCadModule);
    OpenCascadeReading local;
    OpenCascadeReading& r = reading != nullptr ? *reading : local;
    // The entity counts are compared only when OpenCASCADE gave a reading; otherwise the test
    // rests on our own parser alone.
    if (ReadWithOpenCascade(path, r)) {
      EXPECT_EQ(r.entities, int32_t(parsed.entities.size())) << path;
    }
    return parsed;
  }

  ScratchDirectory scratch_;
  IgesWriter writer_;
};

// Reduces a file to its entity type numbers in file order, so one comparison covers which entities
// were written, how many and in what sequence.
std::vector<int32_t> Types(const IgesCheckedFile& file) {
  std::vector<int32_t> types;
  for (const IgesCheckedEntity& e : file.entities) types.push_back(e.type);
  return types;
}

// The values of an entity start at index 1, so a plane's fourth value, D, is at index 4. A missing
// index makes at() throw, which fails the test instead of reading past the record.
double Number(const IgesCheckedEntity& e, size_t index) {
  return std::strtod(e.parameters.at(index).c_str(), nullptr);
}

TEST_F(CadIgesEntitiesTest, EveryPrimitiveReadsBackThroughOpenCascade) {
  const std::string path = Open("primitives.igs");
  const float p[3] = {1.5f, -2, 3};
  const float q[3] = {10, 20, 30.5f};
  const float up[3] = {0, 0, 1};
  const float tilted[3] = {1, 2, 2};
  ASSERT_TRUE(WriteIgesPoint(writer_, p));
  ASSERT_TRUE(WriteIgesLine(writer_, p, q));
  ASSERT_TRUE(WriteIgesCircle(writer_, q, tilted, 4));
  ASSERT_TRUE(WriteIgesPlane(writer_, p, tilted));
  ASSERT_TRUE(WriteIgesSphere(writer_, q, 5));
  ASSERT_TRUE(WriteIgesCylinder(writer_, p, q, 2));
  ASSERT_TRUE(WriteIgesCircle(writer_, p, up, 1));
  OpenCascadeReading reading;
  const IgesCheckedFile file = Finish(path, &reading);
  // Seven calls yield 21 entities, because a shape may need helpers: the first circle writes its
  // matrix at index 2 and its arc at index 3. The indexes used below rest on this sequence, so a
  // change in what one call writes shifts those after it.
  EXPECT_EQ(Types(file),
            (std::vector<int32_t>{116, 110, 124, 100, 108, 110, 100, 124, 120, 106, 110,
                                  124, 110, 110, 110, 102, 120, 106, 106, 124, 100}));
  // The plane: A, B, C as stored, D = N·P = 1.5 − 4 + 6.
  EXPECT_EQ(file.entities[4].label, "   PLANE");
  // The normal (1, 2, 2) has length 3 and goes out unscaled; a unit normal would give D = 3.5 / 3,
  // about 1.167.
  EXPECT_DOUBLE_EQ(Number(file.entities[4], 4), 3.5);
  // The arc of the circle refers to its matrix; the cylinder's composite lists its three lines
  // and its revolution runs from −π to π.
  EXPECT_EQ(file.entities[3].matrix, file.entities[2].dePointer);
  // A composite curve holds its member count first and then one directory pointer per member, here
  // in parameters 2 to 4.
  EXPECT_EQ(file.entities[15].parameters[1], "3");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::atoi(file.entities[15].parameters[size_t(2 + i)].c_str()),
              file.entities[size_t(12 + i)].dePointer);
  }
  EXPECT_NEAR(Number(file.entities[16], 3), -kPi, 1e-9);
  EXPECT_EQ(file.entities[16].matrix, file.entities[11].dePointer);
  // The side line runs from (r, 0, 0) to (r, 0, L).
  const double length = std::sqrt(8.5 * 8.5 + 22.0 * 22.0 + 27.5 * 27.5);
  // Parameter 6 of a line is the z of its end. From p to q the axis runs (8.5, 22, 27.5), so L =
  // √1312.5, about 36.23.
  EXPECT_NEAR(Number(file.entities[13], 6), length, 1e-9);
  if (reading.problem.empty() && opencascade_reader::Available()) {
    // The cylinder's half section revolves into a shell of three faces: the mantle 2πrL and the
    // two caps πr².
    const double shell = 2 * kPi * 2 * length + 2 * kPi * 4;
    // Both areas start at 0, so a shape that isn't found fails the comparisons below.
    double sphereArea = 0.0;
    double cylinderArea = 0.0;
    for (const OpenCascadeShape& shape : reading.shapes) {
      if (shape.faces == 0) continue;
      // The sphere is recognised by its area, 100π or about 314.16, within 0.1 percent. The
      // cylinder is recognised by its three faces, and its area is then held to about 480.4.
      if (std::fabs(shape.area - 4 * kPi * 25) < 1e-3 * 4 * kPi * 25) sphereArea = shape.area;
      if (shape.faces == 3) cylinderArea = shape.area;
    }
    EXPECT_NEAR(sphereArea, 4 * kPi * 25, 1e-3 * 4 * kPi * 25);
    EXPECT_NEAR(cylinderArea, shell, 1e-6 * shell);
  }
}

// The normal (0, 0, -1) is the special case: it is opposite to z, so the cross product of the two
// vanishes and gives no axis to turn about. The expected result is a half turn about y, which
// negates x and z and stays a proper rotation, not a mirror image.
TEST_F(CadIgesEntitiesTest, TheCircleMatrixTurnsZOntoTheNormal) {
  const std::string path = Open("circles.igs");
  const float c[3] = {1, 2, 3};
  const float up[3] = {0, 0, 1};
  const float down[3] = {0, 0, -1};
  ASSERT_TRUE(WriteIgesCircle(writer_, c, up, 2));
  ASSERT_TRUE(WriteIgesCircle(writer_, c, down, 2));
  const IgesCheckedFile file = Finish(path);
  ASSERT_EQ(file.entities.size(), 4u);
  // Three rows of four values, each a row of the rotation followed by one coordinate of the centre
  // (1, 2, 3).
  const double identity[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  const double flipped[12] = {-1, 0, 0, 1, 0, 1, 0, 2, 0, 0, -1, 3};
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(Number(file.entities[0], size_t(i + 1)), identity[i], 1e-6) << i;
    EXPECT_NEAR(Number(file.entities[2], size_t(i + 1)), flipped[i], 1e-6) << i;
  }
  // The two numbers differ only in their second digit pair, the IGES subordinate entity switch: 00
  // for the matrix and 01 for the arc.
  EXPECT_EQ(file.entities[0].status, "01000000");
  EXPECT_EQ(file.entities[1].status, "01010000");
}

// A shape has to be checked before its first entity is written. A cylinder refused halfway would
// leave helper lines behind, and the count of 0 below rules that out. The point written afterwards
// shows that a refusal doesn't block the writer.
TEST_F(CadIgesEntitiesTest, RefusedObjectsWriteNothingAndTheFileStaysValid) {
  const std::string path = Open("refused.igs");
  const float a[3] = {1, 2, 3};
  const float zero[3] = {0, 0, 0};
  const float nan[3] = {NAN, 0, 0};
  MString why;
  EXPECT_FALSE(WriteIgesCylinder(writer_, a, a, 2, &why));
  EXPECT_STREQ(why.c_str(), "The cylinder's axis has no length.");
  EXPECT_FALSE(WriteIgesPlane(writer_, a, zero, &why));
  EXPECT_FALSE(WriteIgesSphere(writer_, a, 0, &why));
  EXPECT_FALSE(WriteIgesSphere(writer_, a, -1, &why));
  EXPECT_FALSE(WriteIgesCircle(writer_, a, zero, 1, &why));
  EXPECT_FALSE(WriteIgesPoint(writer_, nan, &why));
  EXPECT_EQ(writer_.GetEntityCount(), 0);
  ASSERT_TRUE(WriteIgesPoint(writer_, a));
  const IgesCheckedFile file = Finish(path);
  EXPECT_EQ(Types(file), std::vector<int32_t>{116});
}

TEST_F(CadIgesEntitiesTest, NurbsCurvesAndSurfacesWriteTheirClosureAndNets) {
  const std::string path = Open("nurbs.igs");
  // A closed periodic cubic over 6 control points.
  double knots[10];
  HPoint points[6];
  // Order 4 with 6 control points needs 6 + 4 = 10 knots, the size of the array above.
  MNurbsCurve curve;
  curve.order = 4;
  curve.count = 6;
  curve.closure = 1;
  int32_t status = 0;
  MakeKnotVector(knots, 4, 6, curve.tStart, curve.tEnd, 1, status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 6; ++i) {
    // i % 3 makes the last three points repeat the first three. A closed curve of order 4 needs
    // this overlap of order - 1 points to join smoothly.
    const double angle = 2 * kPi * (i % 3) / 3.0;
    // Coordinates are held multiplied by their weight: point 0 is (20, 0, 0) with weight 2 and
    // stands for x = 10.
    points[i] = {10 * std::cos(angle) * 2, 10 * std::sin(angle) * 2, 0, 2};
  }
  curve.knots = knots;
  curve.points = points;
  ASSERT_TRUE(WriteIgesNurbsCurve(writer_, curve));
  curve.closure = 0;
  // The same array is refilled in place and curve.knots still points to it, so the first curve has
  // to be written before this call.
  MakeKnotVector(knots, 4, 6, curve.tStart, curve.tEnd, 0, status);
  ASSERT_TRUE(WriteIgesNurbsCurve(writer_, curve));

  // A 4 x 3 net, weights 1 + i + 10 j so their order shows.
  double uKnots[7];
  double vKnots[5];
  HPoint net[12];
  MNurbsSurface surface;
  surface.uClosure = 0;
  surface.vClosure = 0;
  surface.uOrder = 3;
  surface.uCount = 4;
  surface.vOrder = 2;
  surface.vCount = 3;
  MakeKnotVector(uKnots, 3, 4, surface.uStart, surface.uEnd, 0, status);
  MakeKnotVector(vKnots, 2, 3, surface.vStart, surface.vEnd, 0, status);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double w = 1 + i + 10 * j;
      // In memory j, the v index, runs fastest, while the file has u fastest, so the writer must
      // reorder the net. Entry (1, 0) is stored with x = 10 and weight 2, which stands for x = 5.
      net[i * 3 + j] = {i * 5.0 * w, j * 7.0 * w, (i + j) * w, w};
    }
  }
  surface.uKnots = uKnots;
  surface.vKnots = vKnots;
  surface.points = net;
  ASSERT_TRUE(WriteIgesNurbsSurface(writer_, surface));
  // Unusable definitions are refused.
  HPoint bad = points[0];
  // The file holds coordinates divided by their weight, which a weight of 0 makes impossible. The
  // original point is kept in bad and put back, so that the next refusals can only come from the
  // order.
  points[0].w = 0;
  EXPECT_FALSE(WriteIgesNurbsCurve(writer_, curve));
  points[0] = bad;
  curve.order = 21;
  EXPECT_FALSE(WriteIgesNurbsCurve(writer_, curve));
  // Both orders exceed the 6 control points; 7 is the smallest that does.
  curve.order = 7;
  EXPECT_FALSE(WriteIgesNurbsCurve(writer_, curve));

  OpenCascadeReading reading;
  const IgesCheckedFile file = Finish(path, &reading);
  // The three refused curves have left no entity behind.
  ASSERT_EQ(Types(file), (std::vector<int32_t>{126, 126, 128}));
  const IgesCheckedEntity& closed = file.entities[0];
  // Parameters 3 to 6 of entity 126 are its flags for planar, closed, polynomial and periodic.
  // Closure 1 sets closed and periodic, and closure 0 clears both.
  EXPECT_EQ(closed.parameters[3], "0");
  EXPECT_EQ(closed.parameters[4], "1");
  EXPECT_EQ(closed.parameters[6], "1");
  EXPECT_EQ(file.entities[1].parameters[4], "0");
  EXPECT_EQ(file.entities[1].parameters[6], "0");
  // Weights follow the 10 knots: 2 each; points divided by them.
  EXPECT_DOUBLE_EQ(Number(closed, 17), 2.0);
  EXPECT_NEAR(Number(closed, 23), 10.0, 1e-5);
  // The surface: 4 + 5 integers, 7 + 5 knots, then the weights with u running fastest.
  const IgesCheckedEntity& s = file.entities[2];
  const size_t weights = 1 + 9 + 12;
  const double expected[] = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24};
  for (size_t k = 0; k < 12; ++k) EXPECT_DOUBLE_EQ(Number(s, weights + k), expected[k]) << k;
  EXPECT_NEAR(Number(s, weights + 12 + 3), 5.0, 1e-6);  // point (1, 0): x = 5
  if (reading.problem.empty() && opencascade_reader::Available()) {
    std::vector<std::array<double, 3>> poles;
    for (const OpenCascadeShape& shape : reading.shapes) {
      poles.insert(poles.end(), shape.surfacePoles.begin(), shape.surfacePoles.end());
    }
    // The two curves contribute no surface poles, so the 12 must all come from the 4 x 3 net,
    // again with v running fastest.
    ASSERT_EQ(poles.size(), 12u);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(poles[size_t(i * 3 + j)][0], i * 5.0, 1e-5);
        EXPECT_NEAR(poles[size_t(i * 3 + j)][1], j * 7.0, 1e-5);
      }
    }
  }
}

TEST_F(CadIgesEntitiesTest, FiniteElementExportWritesNodesThenTriangles) {
  MTriangleMesh mesh;
  // Mesh coordinates are integers of 1/10000 mm, so this vertex is (1, -2, 0.0005) in the file.
  MVertex* a = mesh.AddVertex(10000, -20000, 5);
  MVertex* b = mesh.AddVertex(20000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 30000, 0);
  MVertex* d = mesh.AddVertex(0, 0, 40000);
  ASSERT_NE(mesh.AddTriangle(a, b, c), nullptr);
  ASSERT_NE(mesh.AddTriangle(a, c, d), nullptr);
  const std::string path = Open("elements.igs");
  ASSERT_TRUE(IgesFiniteElementExport(mesh, writer_));
  ASSERT_TRUE(writer_.Assemble());
  // The node's last parameter, −3, stands where IGES puts the pointer to the node's coordinate
  // system, which OpenCASCADE's check names once per node.
  const IgesCheckedFile file = CheckIges(path, IgesLayout::kCadModule);
  OpenCascadeReading reading;
  // Finish isn't used here because this reading has to pass on the one message that is expected.
  ReadWithOpenCascade(path, reading, {"Transformation Matrix : Incorrect Type"});
  ASSERT_EQ(Types(file), (std::vector<int32_t>{134, 134, 134, 134, 136, 136}));
  bool found = false;
  for (int i = 0; i < 4; ++i) {
    const IgesCheckedEntity& node = file.entities[size_t(i)];
    EXPECT_EQ(node.parameters[4], "-3");
    // The node is looked up by its coordinates, so the test doesn't depend on the order in which
    // the mesh hands out its vertices.
    if (node.parameters[1] == "1" && node.parameters[2] == "-2") {
      found = true;
      EXPECT_NEAR(Number(node, 3), 0.0005, 1e-10);
    }
  }
  EXPECT_TRUE(found);
  for (int i = 4; i < 6; ++i) {
    const IgesCheckedEntity& element = file.entities[size_t(i)];
    EXPECT_EQ(element.parameters[1], "2");
    EXPECT_EQ(element.parameters[2], "3");
    for (size_t k = 3; k < 6; ++k) {
      const int pointer = std::atoi(element.parameters[k].c_str());
      // A directory entry takes two lines, so entity pointers are odd. The four nodes come first
      // and have pointers 1, 3, 5 and 7; a larger value would refer to an element instead of a
      // node.
      EXPECT_EQ(pointer % 2, 1);
      EXPECT_LE(pointer, 7);
    }
    EXPECT_EQ(element.parameters[6], "LTRIA");  // the Hollerith text 5HLTRIA
  }
  // The numbers are gone again.
  EXPECT_EQ(a->number + b->number + c->number + d->number, 0u);
}

TEST_F(CadIgesEntitiesTest, FiniteElementExportNeedsAnEmptyOpenWriter) {
  MTriangleMesh mesh;
  ASSERT_TRUE(mesh.MakeCylinder(20000, 50000, 1000));
  MString why;
  // The mesh is sound, so the refusal can only come from the writer, which hasn't been opened yet.
  EXPECT_FALSE(IgesFiniteElementExport(mesh, writer_, &why));
  const std::string path = Open("busy.igs");
  const float p[3] = {0, 0, 0};
  ASSERT_TRUE(WriteIgesPoint(writer_, p));
  EXPECT_FALSE(IgesFiniteElementExport(mesh, writer_, &why));
  EXPECT_STREQ(why.c_str(), "The finite-element export needs an IGES file without entities.");
  // The refused export must leave the file usable, with its one point intact.
  Finish(path);
}

}  // namespace
