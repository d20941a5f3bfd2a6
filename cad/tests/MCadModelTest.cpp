// The CAD model container: filing by kind and class, the triangle-based list beside the kind
// lists, the polyline database, the nearest-object query with its ties and strict limit, the
// IGES export in list order, the enumeration and the indexed lists.
#include "cad/MCadModel.h"

#include <gtest/gtest.h>

#include <string>

#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/MFileName.h"
#include "foundation/tests/ScratchDirectory.h"
#include "objects/IVPoint.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr int kPoints = 2;
constexpr int kSpheres = 8;

MObjectRef Point(float x, float y, float z) {
  MObjectRef point("IVPoint");
  IVPoint::From(point)->SetPosition(x, y, z);
  return point;
}

TEST(MCadModelTest, FilesByKindAndKeepsMeshObjectsInTheTriangleList) {
  MCadModel model;
  MObjectRef sphere("IVSphere");
  IVSphere::From(sphere)->GetShape().radius = 2;
  EXPECT_TRUE(model.AddObject(sphere));
  EXPECT_EQ(model.GetHandler(kSpheres).GetCount(), 1u);
  EXPECT_EQ(model.GetTriangleBased().GetCount(), 1u);
  EXPECT_EQ(sphere.GetRefCount(), 3);
  // An object no list holds is refused and changes nothing.
  MObjectRef bare("IVDependency");
  EXPECT_FALSE(model.AddObject(bare));
  // Filed twice, removed once: one entry stays.
  EXPECT_TRUE(model.AddObject(sphere));
  EXPECT_TRUE(model.RemoveObject(sphere));
  EXPECT_EQ(model.GetHandler(kSpheres).GetCount(), 1u);
  EXPECT_EQ(model.GetTriangleBased().GetCount(), 1u);
  EXPECT_TRUE(model.RemoveObject(sphere));
  EXPECT_EQ(model.GetHandler(kSpheres).GetCount(), 0u);
  EXPECT_EQ(model.GetTriangleBased().GetCount(), 0u);
  EXPECT_TRUE(model.RemoveObject(sphere));  // no longer filed: still true
  EXPECT_EQ(sphere.GetRefCount(), 1);

  // A second polyline database replaces the first; removing any database releases the one held.
  MObjectRef first("MLayerdBaseGlobal");
  MObjectRef second("MLayerdBaseGlobal");
  EXPECT_TRUE(model.AddObject(first));
  EXPECT_TRUE(model.AddObject(second));
  EXPECT_EQ(model.GetPolylineDatabase().GetObject(), second.GetObject());
  EXPECT_EQ(first.GetRefCount(), 1);
  EXPECT_TRUE(model.RemoveObject(first));
  EXPECT_EQ(model.GetPolylineDatabase().GetObject(), nullptr);

  // Indexed lists refuse a bad index.
  MObjectRef none;
  EXPECT_FALSE(model.GetImplant(0, none));
  EXPECT_FALSE(model.GetImplant(-1, none));
  EXPECT_FALSE(model.RemoveImplantAt(0));
  EXPECT_FALSE(model.RemoveResliceAt(-3));
  MObjectRef object, record;
  MString why;
  EXPECT_FALSE(model.FitSphere(0, object, record, &why));
  EXPECT_STREQ(why.c_str(), "The project holds no polylines.");
}

TEST(MCadModelTest, NearestObjectIsStrictlyWithinTheLimitAndTiesKeepTheFirst) {
  MCadModel model;
  const float origin[3] = {0, 0, 0};
  MObjectRef target("IVPoint");
  MDynBase* created = target.GetObject();
  float distance = -1;
  EXPECT_FALSE(model.GetNearestObject(target, distance, origin, 1.0f));
  EXPECT_EQ(distance, -1.0f);
  EXPECT_EQ(target.GetObject(), created);

  MObjectRef a = Point(0.5f, 0, 0);
  MObjectRef b = Point(0, -0.5f, 0);
  MObjectRef exact = Point(0, 0, 1.0f);
  ASSERT_TRUE(model.AddObject(exact));
  EXPECT_FALSE(model.GetNearestObject(target, distance, origin, 1.0f));  // exactly at the limit
  ASSERT_TRUE(model.AddObject(a));
  ASSERT_TRUE(model.AddObject(b));
  ASSERT_TRUE(model.GetNearestObject(target, distance, origin, 1.0f));
  EXPECT_EQ(target.GetObject(), a.GetObject());
  EXPECT_FLOAT_EQ(distance, 0.5f);
  // A sphere target is served by no point handler.
  MObjectRef sphere("IVSphere");
  ASSERT_TRUE(model.AddObject(sphere));
  MObjectRef sphereTarget("IVSphere");
  EXPECT_FALSE(model.GetNearestObject(sphereTarget, distance, origin, 10.0f));
  EXPECT_EQ(model.GetHandler(kPoints).GetCount(), 3u);
}

TEST(MCadModelTest, ExportsEveryObjectOnceInListOrder) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsValid());
  MCadModel model;
  MObjectRef sphere("IVSphere");
  IVSphere::From(sphere)->GetShape().radius = 2;
  MObjectRef cylinder("IVCylinder");
  IVCylinder::From(cylinder)->GetShape().point2[2] = 5;
  IVCylinder::From(cylinder)->GetShape().radius = 1;
  MObjectRef flat("IVCylinder");  // zero length: refused, the rest stays valid
  IVCylinder::From(flat)->GetShape().radius = 1;
  MObjectRef plane("IVPlane");
  IVPlane::From(plane)->GetShape().normal[2] = 1;
  MObjectRef cone("IVCone");
  for (const MObjectRef* o : {&sphere, &cylinder, &flat, &cone, &plane}) {
    ASSERT_TRUE(model.AddObject(*o));
  }
  ASSERT_TRUE(model.AddObject(Point(1, 2, 3)));
  const std::string path = scratch.Path("model.igs");
  MString why;
  ASSERT_TRUE(model.ExportIges(MFileName(path.c_str()), &why)) << why.c_str();
  const IgesCheckedFile file = ExpectReadableIges(path, IgesLayout::kCadModule);
  ASSERT_EQ(file.entities.size(), size_t(1 + 1 + 5 + 9));
  EXPECT_EQ(file.entities[0].type, 116);  // points first
  EXPECT_EQ(file.entities[1].type, 108);  // then planes
  EXPECT_EQ(file.entities[5].type, 120);  // the sphere's revolution, once
  EXPECT_EQ(file.entities[15].type, 106);

  MObjectList objects, records;
  ASSERT_TRUE(model.EnumerateObjects(objects, records));
  ASSERT_EQ(objects.GetCount(), 6u);
  ASSERT_EQ(records.GetCount(), 6u);
  EXPECT_STREQ(records.GetAt(0)->GetObject()->GetDynClass()->GetName(), "IVParPoint");
  EXPECT_STREQ(records.GetAt(5)->GetObject()->GetDynClass()->GetName(), "IVParCone");

  // A path that cannot be written fails with the writer's reason.
  EXPECT_FALSE(model.ExportIges(MFileName((path + "/no/such/dir/x.igs").c_str()), &why));
  EXPECT_GT(why.GetLength(), 0);
  objects.Free();
  model.RemoveAll();
  EXPECT_EQ(model.GetTriangleBased().GetCount(), 0u);
  EXPECT_EQ(sphere.GetRefCount(), 1);
}

}  // namespace
