// The NURBS curve and surface objects: names, definitions owned and copied, the 100-point
// polyline, the box of the control points, hits and popup commands, the rigid motion of
// weighted control points, the fixed tessellation, records (round trips, a missing or other
// "DATA" chunk, a malformed table) and their IGES export read by OpenCASCADE.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/MCadModel.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/MFileName.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "foundation/tests/ScratchDirectory.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshState.h"

namespace {

// A curve definition with new[] arrays: clamped knots, the points with weight w.
MNurbsCurve Curve(int32_t order, const std::vector<HPoint>& positions, double w = 1.0) {
  MNurbsCurve c;
  c.order = order;
  c.count = int32_t(positions.size());
  c.knots = new double[c.order + c.count];
  int32_t status = 0;
  MakeKnotVector(c.knots, c.order, c.count, c.tStart, c.tEnd, 0, status);
  c.points = new HPoint[c.count];
  for (int32_t i = 0; i < c.count; ++i) {
    c.points[i] = {positions[i].x * w, positions[i].y * w, positions[i].z * w, w};
  }
  return c;
}

// A bilinear patch over x 0 … 100 (u) and y 0 … 50 (v) at height z, order 2 both ways; u closed
// when `closed` (its last control row repeats the first, knots unclamped).
MNurbsSurface Patch(double z, bool closed = false) {
  MNurbsSurface s;
  s.uOrder = 2;
  s.vOrder = 2;
  s.uClosure = closed ? 1 : 0;
  s.vClosure = 0;
  s.uCount = closed ? 3 : 2;
  s.vCount = 2;
  s.uKnots = new double[s.uOrder + s.uCount];
  s.vKnots = new double[s.vOrder + s.vCount];
  int32_t status = 0;
  MakeKnotVector(s.uKnots, s.uOrder, s.uCount, s.uStart, s.uEnd, s.uClosure, status);
  MakeKnotVector(s.vKnots, s.vOrder, s.vCount, s.vStart, s.vEnd, 0, status);
  s.points = new HPoint[s.uCount * s.vCount];
  for (int32_t i = 0; i < s.uCount; ++i) {
    const double x = closed ? (i == 1 ? 100.0 : 0.0) : 100.0 * i;
    for (int32_t j = 0; j < s.vCount; ++j) s.points[i * s.vCount + j] = {x, 50.0 * j, z, 1.0};
  }
  return s;
}

TEST(NurbsObjectsTest, CurvePolylineBoxHitsAndMotion) {
  MObjectRef a("IVNurbsCurve");
  MObjectRef b("IVNurbsCurve");
  const std::string first = IVNurbsCurve::From(a)->GetName().c_str();
  ASSERT_EQ(first.rfind("Nurbs Curve ", 0), 0u);
  EXPECT_EQ(std::string(IVNurbsCurve::From(b)->GetName().c_str()),
            "Nurbs Curve " + std::to_string(std::stoul(first.substr(12)) + 1));
  IVNurbsCurve& curve = *IVNurbsCurve::From(a);
  EXPECT_EQ(curve.GetNurbs().Get().knots, nullptr);
  curve.Rebuild(0.01f);  // nothing to evaluate: the polyline stays empty
  EXPECT_EQ(curve.GetPointCount(), 0u);

  curve.SetDefinition(Curve(4, {{0, 0, 0, 1}, {10, 20, 0, 1}, {30, -20, 0, 1}, {40, 0, 5, 1}}));
  curve.Rebuild(123.0f);
  ASSERT_EQ(curve.GetPointCount(), 100u);
  const float* p = curve.points.GetData();
  EXPECT_FLOAT_EQ(p[0], 0);
  EXPECT_NEAR(p[297], 40, 1e-5);
  EXPECT_NEAR(p[299], 5, 1e-5);
  float minX, maxX, minY, maxY, minZ, maxZ;
  curve.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  EXPECT_EQ(minY, -20.0f);  // the control points, not only the samples
  EXPECT_EQ(maxY, 20.0f);
  IVNurbsCurve empty;
  empty.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  EXPECT_EQ(minX, FLT_MAX);
  EXPECT_EQ(maxX, -FLT_MAX);

  RecordingEngine engine;
  EXPECT_EQ(curve.HitTest(nullptr, engine, 0.5f, 0, 0, 0), 1u);
  EXPECT_EQ(curve.HitTest(nullptr, engine, 0, 0, -FLT_MAX, 0), 0u);
  EXPECT_EQ(curve.HitTest(nullptr, engine, 20, 40, 0, 0), 0u);
  EXPECT_TRUE(curve.OnPopupCommand(IVNurbsCurve::kPropertiesCommand, nullptr, engine));
  EXPECT_FALSE(curve.OnPopupCommand(0x4003, nullptr, engine));
  MObjectRef record = curve.CreatePar();
  EXPECT_STREQ(record.GetObject()->GetDynClass()->GetName(), "IVParNurbsCurve");
  EXPECT_EQ(IVParBaseLine::From(record.GetObject())->color, MColor(255, 255, 255));

  // Weights of 2: the curve still moves rigidly (R·(x·w) + w·t).
  IVNurbsCurve weighted;
  weighted.SetDefinition(
      Curve(3, {{0, 0, 0, 1}, {10, 10, 0, 1}, {20, 0, 0, 1}, {30, 5, 0, 1}}, 2.0));
  weighted.Rebuild(0.01f);
  const float before = weighted.points.GetData()[3 * 50 + 1];
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 0, 7, 0);
  ASSERT_TRUE(weighted.ApplyTransform(shift));
  EXPECT_FLOAT_EQ(weighted.points.GetData()[3 * 50 + 1], before + 7);
  weighted.Rebuild(0.01f);
  EXPECT_NEAR(weighted.points.GetData()[3 * 50 + 1], before + 7, 1e-4);
  EXPECT_EQ(weighted.GetNurbs().Get().points[1].w, 2.0);

  // A copy owns its arrays and outlives the original.
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(a));
  EXPECT_NE(IVNurbsCurve::From(copy)->GetNurbs().Get().knots, curve.GetNurbs().Get().knots);
  a = MObjectRef();
  EXPECT_EQ(IVNurbsCurve::From(copy)->GetNurbs().Get().points[3].z, 5.0);
}

TEST(NurbsObjectsTest, CurveRecords) {
  IVNurbsCurve curve;
  curve.SetDefinition(Curve(3, {{0, 0, 0, 1}, {10, 10, 0, 1}, {20, 0, 0, 1}}, 1.5));
  MemStream out;
  ASSERT_TRUE(curve.Write(out.file));
  const Bytes written = out.Contents();
  IVNurbsCurve read;
  MemStream in(written);
  ASSERT_TRUE(read.Read(in.file));
  const MNurbsCurve& d = read.GetNurbs().Get();
  ASSERT_EQ(d.count, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.knots[i], curve.GetNurbs().Get().knots[i]);
  EXPECT_EQ(d.points[1].x, 15.0);
  EXPECT_EQ(d.points[2].w, 1.5);
  EXPECT_EQ(read.GetName(), curve.GetName());

  // A curve without arrays writes no block and reads back with the default definition.
  IVNurbsCurve bare;
  MemStream bareOut;
  ASSERT_TRUE(bare.Write(bareOut.file));
  IVNurbsCurve bareRead;
  MemStream bareIn(bareOut.Contents());
  ASSERT_TRUE(bareRead.Read(bareIn.file));
  EXPECT_EQ(bareRead.GetNurbs().Get().knots, nullptr);

  // Field blocks: order, count, reserved0, reserved1, closure; range; knots; points.
  auto block = [](int32_t order, int32_t count, std::vector<double> values) {
    Bytes b = U32(uint32_t(order)) + U32(uint32_t(count)) + U32(0) + U32(0) + U32(0);
    for (double v : values) {
      uint8_t bytes[8];
      std::memcpy(bytes, &v, 8);
      b = b + Bytes(bytes, bytes + 8);
    }
    return b;
  };
  const std::vector<double> good = {0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 5, 5, 5, 1};
  auto with = [&](size_t index, double v) {
    std::vector<double> values = good;
    values[index] = v;
    return values;
  };
  const struct {
    const char* what;
    Bytes record;
    bool result;
    int32_t count;
  } cases[] = {
      {"flat 1.0", Chunk("FFCURV", 1, 0, block(2, 2, good)), true, 2},
      {"flat 0.9", Chunk("FFCURV", 0, 9, block(2, 2, good)), false, 7},
      {"DATA 2.0 is not looked at", Chunk("FFCURV", 2, 1, Chunk("DATA", 2, 0, block(2, 2, good))),
       true, 7},
      {"header short", Chunk("FFCURV", 1, 0, U32(2) + U32(2)), false, 7},
      {"knots past the chunk", Chunk("FFCURV", 1, 0, block(2, 2, {0, 1, 0, 0, 1})), false, 7},
      {"count 0x7FFFFFFF", Chunk("FFCURV", 1, 0, block(2, 0x7FFFFFFF, good)), false, 7},
      {"order 0", Chunk("FFCURV", 1, 0, block(0, 2, good)), false, 7},
      {"order 21", Chunk("FFCURV", 1, 0, block(21, 22, good)), false, 7},
      {"order above count", Chunk("FFCURV", 1, 0, block(3, 2, good)), false, 7},
      {"NaN knot", Chunk("FFCURV", 1, 0, block(2, 2, with(3, NAN))), false, 7},
      {"infinite range", Chunk("FFCURV", 1, 0, block(2, 2, with(1, INFINITY))), false, 7},
      {"weight 0", Chunk("FFCURV", 1, 0, block(2, 2, with(9, 0))), false, 7},
      {"negative weight", Chunk("FFCURV", 1, 0, block(2, 2, with(13, -1))), false, 7},
  };
  for (const auto& c : cases) {
    IVNurbsCurve target;
    MNurbsCurve mark;
    mark.count = 7;
    mark.order = 2;
    target.SetDefinition(mark);
    MemStream stream(c.record);
    EXPECT_EQ(target.Read(stream.file), c.result) << c.what;
    EXPECT_EQ(target.GetNurbs().Get().count, c.count) << c.what;
  }
}

// A net of n × n control points of order k both ways over x, y 0 … 2.5(n − 1) with random
// heights, weights 1 or random; `pole` collapses the first control row to one point.
MNurbsSurface Net(int32_t n, int32_t k, uint32_t seed, bool weighted, bool pole) {
  MNurbsSurface d;
  d.uOrder = d.vOrder = k;
  d.uCount = d.vCount = n;
  d.uKnots = new double[k + n];
  d.vKnots = new double[k + n];
  int32_t status = 0;
  MakeKnotVector(d.uKnots, k, n, d.uStart, d.uEnd, 0, status);
  MakeKnotVector(d.vKnots, k, n, d.vStart, d.vEnd, 0, status);
  d.points = new HPoint[n * n];
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> bump(-2.0, 2.0);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      const double w = weighted ? weight(random) : 1.0;
      const double x = pole && i == 0 ? 0.0 : 2.5 * i;
      const double y = pole && i == 0 ? 0.0 : 2.5 * j;
      d.points[i * n + j] = {x * w, y * w, bump(random) * w, w};
    }
  }
  return d;
}

// The tessellation as the header describes it, point by point through NurbsSurfacePoint and
// finished by the normal and topology passes one after the other: the surface object's mesh
// is this mesh in every detail.
TEST(NurbsObjectsTest, SurfaceMeshIsTheMeshBuiltPointByPoint) {
  const struct {
    const char* what;
    MNurbsSurface definition;
  } cases[] = {
      {"40 x 40, order 4", Net(40, 4, 31, false, false)},
      {"weighted 12 x 9, order 3", Net(12, 3, 7, true, false)},
      {"a pole, order 4", Net(10, 4, 5, false, true)},
      {"a closed bilinear patch", Patch(2, true)},
  };
  for (const auto& c : cases) {
    for (int32_t p[3] = {0, 0, 0}; p[2] == 0;) PerturbPoint(p[0], p[1], p[2]);
    IVNurbsSurface surface;
    surface.SetDefinition(c.definition);
    surface.RebuildMesh(0.1f);
    ASSERT_GT(surface.GetMesh().TriangleCount(), 0) << c.what;

    for (int32_t p[3] = {0, 0, 0}; p[2] == 0;) PerturbPoint(p[0], p[1], p[2]);
    const NurbsSurfaceNet net = surface.GetNurbs().GetNet();
    MTriangleMesh mesh;
    std::vector<MVertex*> lines[51];
    for (int j = 0; j <= 50; ++j) {
      for (int k = 0; k < 28; ++k) {
        const double du = 1.0 / 26.5;
        double u = j % 2 == 0 ? (k == 0 ? 0.0 : (k - 0.5) * du) : k * du;
        if (k == 27) u = 1.0;
        double p[3];
        ASSERT_EQ(NurbsSurfacePoint(net, u, j * (1.0 / 50), p), 0) << c.what;
        lines[j].push_back(mesh.AddVertex(int32_t(p[0] * 1e4), int32_t(p[1] * 1e4),
                                          int32_t(p[2] * 1e4)));
      }
    }
    for (int j = 0; j < 50; ++j) {
      MVertex** half = j % 2 == 0 ? lines[j].data() : lines[j + 1].data();
      MVertex** full = j % 2 == 0 ? lines[j + 1].data() : lines[j].data();
      auto add = [&](MVertex* a, MVertex* b, MVertex* v) {
        if (j % 2 == 0) {
          mesh.AddTriangle(a, b, v);
        } else {
          mesh.AddTriangle(v, b, a);
        }
      };
      add(half[0], full[0], half[1]);
      for (int k = 1; k <= 26; ++k) {
        add(full[k - 1], full[k], half[k]);
        add(half[k], full[k], half[k + 1]);
      }
      add(full[26], full[27], half[27]);
    }
    const bool normals = mesh.ComputeNormals();
    ASSERT_TRUE(mesh.UpdateTopology(30.0f) && normals) << c.what;
    EXPECT_EQ(mesh_state::MeshState(surface.GetMesh()), mesh_state::MeshState(mesh)) << c.what;
  }
}

TEST(NurbsObjectsTest, SurfaceTessellationMotionAndRecords) {
  MObjectRef made("IVNurbsSurface");
  IVNurbsSurface& surface = *IVNurbsSurface::From(made);
  ASSERT_EQ(std::string(surface.GetName().c_str()).rfind("Nurbs Surface ", 0), 0u);
  surface.RebuildMesh(0.1f);
  EXPECT_EQ(surface.GetMesh().TriangleCount(), 0);
  MObjectRef record = surface.CreatePar();
  EXPECT_EQ(IVParTriangle::From(record.GetObject())->count, 5);

  surface.SetDefinition(Patch(3));
  surface.RebuildMesh(0.1f);
  MTriangleMesh& mesh = surface.GetMesh();
  EXPECT_EQ(mesh.TriangleCount(), 2700);
  EXPECT_EQ(mesh.VertexSet().Count(), 51 * 28);
  const int32_t triangles = mesh.TriangleCount();
  surface.RebuildMesh(5.0f);
  EXPECT_EQ(mesh.TriangleCount(), triangles);
  // Every triangle faces +z: clockwise in (u, v) over this patch means normals along −z or +z
  // alike for all; the same orientation throughout.
  int up = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) up += t->normal[2] > 0;
  EXPECT_TRUE(up == 0 || up == triangles) << up;

  // A closed surface: u = 0 and u = 1 merge.
  IVNurbsSurface closed;
  closed.SetDefinition(Patch(0, true));
  closed.RebuildMesh(0.1f);
  EXPECT_EQ(closed.GetMesh().VertexSet().Count(), 51 * 27);

  // Beyond the mesh range: no mesh.
  IVNurbsSurface far;
  far.SetDefinition(Patch(300000));
  far.RebuildMesh(0.1f);
  EXPECT_EQ(far.GetMesh().TriangleCount(), 0);

  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 0, 0, 2);
  ASSERT_TRUE(surface.ApplyTransform(shift));
  EXPECT_EQ(surface.GetNurbs().Get().points[0].z, 5.0);

  MemStream out;
  ASSERT_TRUE(surface.Write(out.file));
  IVNurbsSurface read;
  MemStream in(out.Contents());
  ASSERT_TRUE(read.Read(in.file));
  const MNurbsSurface& d = read.GetNurbs().Get();
  ASSERT_EQ(d.uCount, 2);
  EXPECT_EQ(d.points[3].x, 100.0);
  EXPECT_EQ(d.points[3].z, 5.0);
  EXPECT_EQ(d.vKnots[3], 1.0);

  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(made));
  made = MObjectRef();
  EXPECT_EQ(IVNurbsSurface::From(copy)->GetNurbs().Get().points[3].y, 50.0);

  // Surface blocks: nine int32, four ranges, then the arrays.
  auto header = [](int32_t uOrder, int32_t uCount, int32_t vOrder, int32_t vCount) {
    Bytes b = U32(uint32_t(uOrder)) + U32(uint32_t(uCount)) + U32(uint32_t(vOrder)) +
              U32(uint32_t(vCount)) + U32(0) + U32(0) + U32(0) + U32(0) + U32(0);
    return b + Bytes(32, 0);
  };
  const struct {
    const char* what;
    Bytes record;
  } bad[] = {
      {"65536 × 65536 points", Chunk("FFSURF", 1, 0, header(2, 65536, 2, 65536))},
      {"order 0", Chunk("FFSURF", 1, 0, header(0, 2, 2, 2))},
      {"v order above count", Chunk("FFSURF", 1, 0, header(2, 2, 4, 3))},
      {"no arrays", Chunk("FFSURF", 1, 0, header(2, 2, 2, 2))},
      {"header short", Chunk("FFSURF", 1, 0, U32(2))},
  };
  for (const auto& c : bad) {
    IVNurbsSurface target;
    MemStream stream(c.record);
    EXPECT_FALSE(target.Read(stream.file)) << c.what;
    EXPECT_EQ(target.GetNurbs().Get().points, nullptr) << c.what;
  }
  IVNurbsSurface other;
  MemStream otherData(Chunk("FFSURF", 2, 1, Chunk("DATA", 2, 0, header(2, 2, 2, 2))));
  EXPECT_TRUE(other.Read(otherData.file));
  EXPECT_EQ(other.GetNurbs().Get().uCount, 2);
}

TEST(NurbsObjectsTest, ExportThroughTheModel) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsValid());
  MCadModel model;
  MObjectRef curve("IVNurbsCurve");
  IVNurbsCurve::From(curve)->SetDefinition(
      Curve(3, {{0, 0, 0, 1}, {10, 10, 0, 1}, {20, 0, 0, 1}, {30, 5, 2, 1}}));
  MObjectRef surface("IVNurbsSurface");
  IVNurbsSurface::From(surface)->SetDefinition(Patch(1));
  MObjectRef bare("IVNurbsCurve");  // no definition: refused, the rest stays valid
  for (const MObjectRef* o : {&curve, &surface, &bare}) ASSERT_TRUE(model.AddObject(*o));
  EXPECT_EQ(model.GetNurbsCurves().GetCount(), 2u);
  EXPECT_EQ(model.GetNurbsSurfaces().GetCount(), 1u);
  const std::string path = scratch.Path("nurbs.igs");
  MString why;
  ASSERT_TRUE(model.ExportIges(MFileName(path.c_str()), &why)) << why.c_str();
  const IgesCheckedFile file = ExpectReadableIges(path, IgesLayout::kCadModule);
  ASSERT_EQ(file.entities.size(), 2u);
  EXPECT_EQ(file.entities[0].type, 126);
  EXPECT_EQ(file.entities[1].type, 128);
}

}  // namespace
