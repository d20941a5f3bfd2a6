// The circle object: names, sampling (radius 0, the capped count, the plane of the normal), the
// circle through three points (collinear points change nothing), hits, records (nested, flat,
// malformed), copies and motion, and its IGES export.
#include "cad/IVCircle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "cad/MCadModel.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/MFileName.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "foundation/tests/ScratchDirectory.h"
#include "objects/IVPoint.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/tests/MeshObjectFixtures.h"

namespace {

using mesh_objects::F32;
using mesh_objects::Floats;

void SetCircle(IVCircle& circle, float cx, float cy, float cz, float nz, float r) {
  CircleShape& s = circle.GetShape();
  s.centre[0] = cx, s.centre[1] = cy, s.centre[2] = cz;
  s.normal[2] = nz;
  s.radius = r;
}

MObjectRef Point(float x, float y, float z) {
  MObjectRef point("IVPoint");
  IVPoint::From(point)->SetPosition(x, y, z);
  return point;
}

TEST(IVCircleTest, NamesAndSampling) {
  MObjectRef a("IVCircle");
  MObjectRef b("IVCircle");
  const std::string first = IVCircle::From(a)->GetName().c_str();
  ASSERT_EQ(first.rfind("Circle ", 0), 0u);
  EXPECT_EQ(std::string(IVCircle::From(b)->GetName().c_str()),
            "Circle " + std::to_string(std::stoul(first.substr(7)) + 1));

  IVCircle circle;
  SetCircle(circle, 1, 2, 3, 1, 10);
  circle.Rebuild(0.01f);
  ASSERT_EQ(circle.GetPointCount(), 140u);  // n = 35
  const float* p = circle.points.GetData();
  EXPECT_FLOAT_EQ(p[0], 11);  // starts at centre + (r, 0, 0) in the xy plane
  EXPECT_FLOAT_EQ(p[1], 2);
  for (uint32_t i = 0; i < circle.GetPointCount(); ++i) {
    EXPECT_NEAR(std::hypot(p[3 * i] - 1, p[3 * i + 1] - 2), 10, 1e-4) << i;
    EXPECT_FLOAT_EQ(p[3 * i + 2], 3) << i;
  }
  EXPECT_NEAR(p[3 * 139], p[0], 1e-4);  // closed
  EXPECT_NEAR(p[3 * 139 + 1], p[1], 1e-4);

  const struct {
    float radius;
    uint32_t points;
  } cases[] = {{0, 4}, {-1, 4}, {1e12f, 65536}, {FLT_MAX, 4}};  // arccos(1) = 0 gives n = 1
  for (const auto& c : cases) {
    SetCircle(circle, 1, 2, 3, 1, c.radius);
    circle.Rebuild(0.01f);
    EXPECT_EQ(circle.GetPointCount(), c.points) << c.radius;
  }
  SetCircle(circle, 1, 2, 3, 1, 0);
  circle.Rebuild(0.01f);
  for (uint32_t i = 0; i < 12; i += 3) EXPECT_FLOAT_EQ(circle.points.GetData()[i], 1);

  float minX, maxX, minY, maxY, minZ, maxZ;
  SetCircle(circle, 1, 2, 3, 1, 4);
  circle.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  EXPECT_EQ(minX, -3.0f);
  EXPECT_EQ(maxZ, 7.0f);

  MObjectRef keyboard = circle.CreatePar();
  EXPECT_EQ(IVParBaseLine::From(keyboard.GetObject())->color, MColor(255, 255, 0));
  MObjectRef fitted("IVParCircle");
  EXPECT_EQ(IVParBaseLine::From(fitted.GetObject())->color, MColor(255, 255, 255));
}

TEST(IVCircleTest, ThroughThreePointsAndHits) {
  MObjectRef circleRef("IVCircle");
  IVCircle& circle = *IVCircle::From(circleRef);
  MObjectRef p1 = Point(0, 0, 0), p2 = Point(2, 0, 0), p3 = Point(0, 2, 0);
  ASSERT_TRUE(circle.SetDefiningPoints(p1, p2, p3));
  EXPECT_FLOAT_EQ(circle.GetShape().centre[0], 1);
  EXPECT_FLOAT_EQ(circle.GetShape().centre[1], 1);
  EXPECT_FLOAT_EQ(circle.GetShape().centre[2], 0);
  EXPECT_FLOAT_EQ(circle.GetShape().radius, std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(circle.GetShape().normal[2], 1);
  // A dependent circle does not move by itself.
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 5, 0, 0);
  EXPECT_TRUE(circle.ApplyTransform(shift));
  EXPECT_FLOAT_EQ(circle.GetShape().centre[0], 1);
  // Collinear points leave the circle as it was.
  IVPoint::From(p3)->SetPosition(4, 0, 0);
  circle.UpdateFromDependencies();
  EXPECT_FLOAT_EQ(circle.GetShape().radius, std::sqrt(2.0f));
  circle.ClearDependencies();

  IVCircle free;
  SetCircle(free, 0, 0, 0, 1, 5);
  RecordingEngine engine;
  EXPECT_EQ(free.HitTest(nullptr, engine, 5, 0.5f, 0, 0), 1u);
  EXPECT_EQ(free.HitTest(nullptr, engine, 0, 0, 5, 0), 1u);  // on the axis at height r
  EXPECT_EQ(free.HitTest(nullptr, engine, 2, 0, 0, 0), 0u);
  EXPECT_EQ(free.HitTest(nullptr, engine, 5, 0, -FLT_MAX, 0), 0u);
  EXPECT_FALSE(free.OnPopupCommand(0x4005, nullptr, engine));
  EXPECT_TRUE(free.OnPopupCommand(IVCircle::kPropertiesCommand, nullptr, engine));

  free.Rebuild(0.01f);
  MTransform turn;
  turn.SetRotationTranslation(90, 0, 0, 0, 0, 0);
  turn.SetTranslationFor(0, 0, 0, 0, 0, 7);
  ASSERT_TRUE(free.ApplyTransform(turn));
  EXPECT_FLOAT_EQ(free.GetShape().centre[2], 7);
  EXPECT_NEAR(std::fabs(free.GetShape().normal[1]), 1, 1e-6);
  EXPECT_FLOAT_EQ(free.GetShape().radius, 5);
  EXPECT_FLOAT_EQ(free.points.GetData()[2], 7);
}

TEST(IVCircleTest, RecordsCopiesAndExport) {
  IVCircle circle;
  SetCircle(circle, 1, 2, 3, 1, 4);
  circle.Rebuild(1.0f);
  const uint32_t floats = circle.points.GetCount();
  MemStream out;
  ASSERT_TRUE(circle.Write(out.file));
  const Bytes fields = Floats({7, 0, 0, 0, 0, 1, 2});
  const struct {
    const char* what;
    Bytes record;
    bool result;
    float radius;
    uint32_t floats;
  } cases[] = {
      {"round trip", out.Contents(), true, 4, floats},
      {"flat 1.0", Chunk("CIRCLE", 1, 0, fields + U32(3) + Floats({1, 2, 3})), true, 2, 3},
      {"flat 0.9", Chunk("CIRCLE", 0, 9, fields + U32(0)), false, 9, 0},
      {"DATA 2.0 is not looked at", Chunk("CIRCLE", 2, 1, Chunk("DATA", 2, 0, fields)), true, 9,
       0},
      {"no count", Chunk("CIRCLE", 2, 1, Chunk("DATA", 1, 0, fields)), false, 9, 0},
      {"fields short", Chunk("CIRCLE", 2, 1, Chunk("DATA", 1, 0, Floats({7, 0, 0}))), false, 9,
       0},
      {"count past the chunk",
       Chunk("CIRCLE", 2, 1, Chunk("DATA", 1, 0, fields + U32(4) + Floats({1, 2, 3}))), false, 9,
       0},
      {"count 0xFFFFFFFF", Chunk("CIRCLE", 2, 1, Chunk("DATA", 1, 0, fields + U32(0xFFFFFFFF))),
       false, 9, 0},
      {"NaN radius", Chunk("CIRCLE", 1, 0, Floats({7, 0, 0, 0, 0, 1, NAN}) + U32(0)), false, 9, 0},
      {"infinite point", Chunk("CIRCLE", 1, 0, fields + U32(1) + Floats({INFINITY})), false, 9, 0},
  };
  for (const auto& c : cases) {
    IVCircle read;
    read.GetShape().radius = 9;
    MemStream in(c.record);
    EXPECT_EQ(read.Read(in.file), c.result) << c.what;
    EXPECT_EQ(read.GetShape().radius, c.radius) << c.what;
    EXPECT_EQ(read.points.GetCount(), c.floats) << c.what;
  }

  MObjectRef original;
  original.AssignObject(&circle);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  original.AssignObject(nullptr);
  EXPECT_EQ(IVCircle::From(copy)->GetShape().radius, 4.0f);
  EXPECT_EQ(IVCircle::From(copy)->points.GetCount(), floats);

  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsValid());
  MCadModel model;
  ASSERT_TRUE(model.AddObject(copy));
  MObjectRef flat("IVCircle");  // radius 0: refused, the rest stays valid
  ASSERT_TRUE(model.AddObject(flat));
  const std::string path = scratch.Path("circle.igs");
  MString why;
  ASSERT_TRUE(model.ExportIges(MFileName(path.c_str()), &why)) << why.c_str();
  const IgesCheckedFile file = ExpectReadableIges(path, IgesLayout::kCadModule);
  ASSERT_EQ(file.entities.size(), 2u);
  EXPECT_EQ(file.entities[0].type, 124);
  EXPECT_EQ(file.entities[1].type, 100);
}

}  // namespace
