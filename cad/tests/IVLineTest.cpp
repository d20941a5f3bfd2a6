// The line object: names, records (nested, flat, malformed), the two-point polyline, hits,
// copies, the yellow record of keyboard entry, and the point on a plane and a line.
#include "cad/IVLine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "cad/IVPlane.h"
#include "cad/MCadModel.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVPoint.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/tests/MeshObjectFixtures.h"

namespace {

using mesh_objects::F32;
using mesh_objects::Floats;

TEST(IVLineTest, NamesPolylineAndRecord) {
  MObjectRef a("IVLine");
  MObjectRef b("IVLine");
  const std::string first = IVLine::From(a)->GetName().c_str();
  ASSERT_EQ(first.rfind("Line ", 0), 0u);
  EXPECT_EQ(std::string(IVLine::From(b)->GetName().c_str()),
            "Line " + std::to_string(std::stoul(first.substr(5)) + 1));

  const float s[3] = {1, 5, 0};
  const float e[3] = {3, 2, 0};
  IVLine line(s, e);
  EXPECT_EQ(line.GetName().GetLength(), 0);
  line.Rebuild(0.01f);
  ASSERT_EQ(line.GetPointCount(), 2u);
  EXPECT_EQ(line.points.GetData()[3], 3.0f);
  float minX, maxX, minY, maxY, minZ, maxZ;
  line.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  EXPECT_EQ(minX, 1.0f);
  EXPECT_EQ(maxY, 5.0f);
  MObjectRef record = line.CreatePar();
  IVParBaseLine* pen = IVParBaseLine::From(record.GetObject());
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->color, MColor(255, 255, 0));
  MObjectRef plain("IVParLine");
  EXPECT_EQ(IVParBaseLine::From(plain.GetObject())->color, MColor(255, 255, 255));

  MemStream out;
  ASSERT_TRUE(line.Write(out.file));
  const Bytes data = Chunk("DATA", 1, 0, Floats({1, 5, 0, 3, 2, 0}));
  const Bytes written = out.Contents();
  EXPECT_TRUE(std::search(written.begin(), written.end(), data.begin(), data.end()) !=
              written.end());
  const struct {
    const char* what;
    Bytes record;
    bool result;
    float startX;
  } cases[] = {
      {"round trip", written, true, 1},
      {"flat 1.0", Chunk("LINE", 1, 0, Floats({7, 0, 0, 8, 0, 0})), true, 7},
      {"flat 0.9", Chunk("LINE", 0, 9, Floats({7, 0, 0, 8, 0, 0})), false, 9},
      {"DATA 2.0 is not looked at", Chunk("LINE", 2, 1, Chunk("DATA", 2, 0, Floats({7}))), true, 9},
      {"DATA short", Chunk("LINE", 2, 1, Chunk("DATA", 1, 0, Floats({7, 0, 0, 8, 0}))), false, 9},
      {"DATA NaN", Chunk("LINE", 2, 1, Chunk("DATA", 1, 0, Floats({NAN, 0, 0, 8, 0, 0}))), false,
       9},
  };
  for (const auto& c : cases) {
    IVLine read;
    read.GetShape().start[0] = 9;
    MemStream in(c.record);
    EXPECT_EQ(read.Read(in.file), c.result) << c.what;
    EXPECT_EQ(read.GetShape().start[0], c.startX) << c.what;
  }
}

TEST(IVLineTest, HitsCopiesAndMotion) {
  const float s[3] = {0, 0, 0};
  const float e[3] = {10, 0, 0};
  IVLine line(s, e);
  RecordingEngine engine;
  EXPECT_EQ(line.HitTest(nullptr, engine, 5, 0.5f, 0, 0), 1u);
  EXPECT_EQ(line.HitTest(nullptr, engine, 11, 0, 0, 0), 0u);  // on the line, past its end
  EXPECT_EQ(line.HitTest(nullptr, engine, 5, 0, -FLT_MAX, 0), 0u);
  EXPECT_FALSE(line.OnPopupCommand(0x4005, nullptr, engine));
  EXPECT_TRUE(line.OnPopupCommand(IVLine::kPropertiesCommand, nullptr, engine));

  MObjectRef original;
  original.AssignObject(&line);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  original.AssignObject(nullptr);
  EXPECT_EQ(IVLine::From(copy)->GetShape().end[0], 10.0f);

  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 0, 3, 0);
  line.Rebuild(0.01f);
  ASSERT_TRUE(line.ApplyTransform(shift));
  EXPECT_EQ(line.GetShape().start[1], 3.0f);
  EXPECT_EQ(line.points.GetData()[1], 3.0f);
}

TEST(IVLineTest, APointFollowsItsPlaneAndLineAndTheModelFindsTheNearestLine) {
  MObjectRef plane("IVPlane");
  IVPlane::From(plane)->GetShape().point[2] = 5;
  IVPlane::From(plane)->GetShape().normal[2] = 1;
  MObjectRef line("IVLine");
  IVLine::From(line)->GetShape().start[0] = 1;
  IVLine::From(line)->GetShape().start[1] = 2;
  IVLine::From(line)->GetShape().end[0] = 1;
  IVLine::From(line)->GetShape().end[1] = 2;
  IVLine::From(line)->GetShape().end[2] = 10;
  MObjectRef point("IVPoint");
  ASSERT_TRUE(IVPoint::From(point)->SetPlaneAndLine(plane, line));
  float x, y, z;
  IVPoint::From(point)->GetPosition(x, y, z);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 2);
  EXPECT_FLOAT_EQ(z, 5);
  IVPoint::From(point)->ClearDependencies();

  MCadModel model;
  ASSERT_TRUE(model.AddObject(line));
  MObjectRef target("IVLine");
  float distance = 0;
  const float near[3] = {1.5f, 2, 40};  // 0.5 from the infinite line, far beyond its end
  ASSERT_TRUE(model.GetNearestObject(target, distance, near, 1.0f));
  EXPECT_EQ(target.GetObject(), line.GetObject());
  EXPECT_FLOAT_EQ(distance, 0.5f);
}

}  // namespace
