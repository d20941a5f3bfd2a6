// The fitted primitives as objects: names, records (byte-built and round trips, the older flat
// layout, malformed blocks), meshes rebuilt and cleared, hit tests through the engine, popup
// commands, copies and rigid motion.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/IgesObjectExport.h"
#include "cad/IgesWriter.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "foundation/tests/ScratchDirectory.h"
#include "objects/IVPlaneSource.h"
#include "objects/IVPoint.h"
#include "objects/tests/RecordingEngine.h"
#include "surface/tests/MeshObjectFixtures.h"

namespace {

using mesh_objects::DependentPart;
using mesh_objects::F32;
using mesh_objects::Floats;

// The "IVSTLB" part of a primitive without links named `name`.
Bytes BasePart(const std::string& name) {
  return Chunk(
      "IVSTLB", 2, 1,
      DependentPart(name) + Chunk("DATA", 1, 1, Bytes{255, 255, 255, 16, 255, 64, 64, 16, 0, 0}));
}

// The result of From is used without a null check, so the object must be an IVDependency. The text
// is copied into the returned string.
std::string NameOf(const MObjectRef& object) {
  return IVDependency::From(object)->GetName().c_str();
}

// The name counter outlives a single test, so the test takes the first number it meets as n and
// checks the later names relative to it.
TEST(CadSurfaceObjects, EachClassCountsItsOwnNames) {
  MObjectRef a("IVCylinder");
  MObjectRef b("IVCylinder");
  MObjectRef s("IVSphere");
  const std::string first = NameOf(a);
  // Searching from position 0 makes this a prefix test. It is an ASSERT because the next line cuts
  // off nine characters and converts the rest, and stoul throws on text without a number.
  ASSERT_EQ(first.rfind("Cylinder ", 0), 0u);
  const unsigned long n = std::stoul(first.substr(9));
  EXPECT_EQ(NameOf(b), "Cylinder " + std::to_string(n + 1));
  EXPECT_EQ(NameOf(s).rfind("Sphere ", 0), 0u);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(a));
  EXPECT_EQ(NameOf(copy), first);  // a copy takes the source's name
  MObjectRef c("IVCylinder");
  // The copy used up a number although it shows its source's name: a has n, b has n + 1, the copy
  // drew n + 2, so this one gets n + 3.
  EXPECT_EQ(NameOf(c), "Cylinder " + std::to_string(n + 3));
  // The plane built from geometry takes no name.
  const float p[3] = {0, 0, 0};
  const float normal[3] = {0, 0, 1};
  IVPlane plane(p, normal);
  EXPECT_EQ(plane.GetName().GetLength(), 0);
  EXPECT_EQ(plane.GetShape().size, 50.0f);
}

TEST(CadSurfaceObjects, RecordsHaveTheDocumentedBytesAndReadBack) {
  IVCylinder cylinder;
  cylinder.SetName("C");
  CylinderShape& shape = cylinder.GetShape();
  shape.point1[0] = 1;
  shape.point2[2] = 10;
  shape.radius = 2;
  MemStream out;
  ASSERT_TRUE(cylinder.Write(out.file));
  const Bytes written = out.Contents();
  // "CYL" 2.1: the identity, the base part, "DATA" 1.0 of 28 bytes.
  ASSERT_GT(written.size(), 12u);
  // The tag starts at byte 0, and the major and minor version stand at bytes 6 and 7 even for a
  // three-letter tag. The size check above keeps these indexes in range.
  EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "CYL");
  EXPECT_EQ(written[6], 2);
  EXPECT_EQ(written[7], 1);
  const Bytes data = Chunk("DATA", 1, 0, Floats({1, 0, 0, 0, 0, 10, 2}));
  EXPECT_TRUE(std::search(written.begin(), written.end(), data.begin(), data.end()) !=
              written.end());

  // A record without DATA, or with a DATA of major version 2, still reads with success. A block
  // that is too short or holds a NaN, a 0.x version and a foreign tag make Read fail.
  const struct {
    const char* what;
    Bytes record;
    bool result;
  } cases[] = {
      {"nested", Chunk("SPHERE", 2, 1, BasePart("S") + Chunk("DATA", 1, 0, Floats({1, 2, 3, 4}))),
       true},
      {"flat 1.0", Chunk("SPHERE", 1, 0, Floats({1, 2, 3, 4})), true},
      {"flat 0.x", Chunk("SPHERE", 0, 5, Floats({1, 2, 3, 4})), false},
      {"DATA short", Chunk("SPHERE", 2, 1, Chunk("DATA", 1, 0, Floats({1, 2, 3}))), false},
      {"flat short", Chunk("SPHERE", 1, 0, Floats({1, 2, 3})), false},
      {"DATA with NaN", Chunk("SPHERE", 2, 1, Chunk("DATA", 1, 0, Floats({1, 2, NAN, 4}))), false},
      {"DATA 2.0 is not looked at", Chunk("SPHERE", 2, 1, Chunk("DATA", 2, 0, Floats({9}))), true},
      {"no DATA", Chunk("SPHERE", 2, 1, BasePart("S")), true},
      {"wrong tag", Chunk("PLANE", 2, 1, Bytes{}), false},
  };
  for (const auto& c : cases) {
    IVSphere sphere;
    // A marker that differs from the 4 in the records' fourth float, so the radius tells
    // afterwards whether Read stored a shape or left the old one alone.
    sphere.GetShape().radius = 7;
    MemStream in(c.record);
    EXPECT_EQ(sphere.Read(in.file), c.result) << c.what;
    // Success alone does not mean that a shape was stored. Byte 6 is the major version, and the
    // two cases that succeed without storing are picked out by their description, so rewording
    // them changes what is expected here.
    const bool read = c.result && c.record[6] + 0 >= 1 &&
                      std::string(c.what).find("DATA 2") == std::string::npos &&
                      std::string(c.what) != "no DATA";
    EXPECT_EQ(sphere.GetShape().radius, read ? 4.0f : 7.0f) << c.what;
  }

  // Round trips of every class, the plane's size staying 50.
  IVPlane plane;
  plane.GetShape().point[1] = 3;
  plane.GetShape().normal[2] = -2;
  IVCone cone;
  cone.GetShape().point2[0] = 5;
  cone.GetShape().radius1 = 1;
  cone.GetShape().radius2 = 3;
  MemStream planeOut, coneOut;
  ASSERT_TRUE(plane.Write(planeOut.file));
  ASSERT_TRUE(cone.Write(coneOut.file));
  IVPlane planeIn;
  planeIn.GetShape().size = 9;
  IVCone coneIn;
  MemStream planeBytes(planeOut.Contents()), coneBytes(coneOut.Contents());
  ASSERT_TRUE(planeIn.Read(planeBytes.file));
  ASSERT_TRUE(coneIn.Read(coneBytes.file));
  EXPECT_EQ(planeIn.GetShape().point[1], 3.0f);
  EXPECT_EQ(planeIn.GetShape().normal[2], -2.0f);
  EXPECT_EQ(coneIn.GetShape().radius2, 3.0f);
  IVCylinder cylinderIn;
  MemStream cylinderBytes(written);
  ASSERT_TRUE(cylinderIn.Read(cylinderBytes.file));
  EXPECT_EQ(cylinderIn.GetShape().point2[2], 10.0f);
  // The direction is not among the seven stored floats; it is derived from the points: (0, 0, 10)
  // - (1, 0, 0) = (-1, 0, 10), divided by its length, the root of 101.
  EXPECT_NEAR(cylinderIn.GetShape().direction[0], -1 / std::sqrt(101.0), 1e-6);
}

TEST(CadSurfaceObjects, ARefusedRebuildClearsTheOldMesh) {
  IVSphere sphere;
  sphere.GetShape().radius = 5;
  sphere.RebuildMesh(0.1f);
  EXPECT_GT(sphere.GetMesh().TriangleCount(), 0);
  // At this radius the rebuild is refused. The triangles of radius 5 have to go as well, or the
  // mesh would show a sphere that the shape no longer describes.
  sphere.GetShape().radius = 3e5f;
  sphere.RebuildMesh(0.1f);
  EXPECT_EQ(sphere.GetMesh().TriangleCount(), 0);
  RecordingEngine engine;
  EXPECT_EQ(sphere.HitTest(nullptr, engine, 0, 0, 3e5f, 0), 1u);  // the shape, not the mesh
}

TEST(CadSurfaceObjects, HitTestsPopupAndCopies) {
  RecordingEngine engine;
  IVCylinder cylinder;
  cylinder.GetShape().point2[2] = 10;
  cylinder.GetShape().radius = 3;
  // The point is 0.5 outside the radius of 3 and far past the axis end at z = 10, and still hits:
  // there is some tolerance, and the ends of the axis do not limit the test.
  EXPECT_EQ(cylinder.HitTest(nullptr, engine, 3.5f, 0, 400, 0), 1u);
  EXPECT_EQ(cylinder.HitTest(nullptr, engine, 3.5f, 0, -FLT_MAX, 0), 0u);
  // On the axis the point is 3 away from the wall, so the inside does not count as a hit.
  EXPECT_EQ(cylinder.HitTest(nullptr, engine, 0, 0, 5, 0), 0u);

  IVPlane plane;
  plane.GetShape().normal[2] = 1;
  engine.calls.clear();
  // 900 is far beyond the plane's default size of 50, so the size does not limit the hit test.
  EXPECT_EQ(plane.HitTest(nullptr, engine, 900, -900, 0.5f, 0), 1u);
  EXPECT_EQ(engine.calls.front(), "SetTransformForObject");
  IVPlane zero;
  EXPECT_EQ(zero.HitTest(nullptr, engine, 0, 0, 0, 0), 0u);

  IVCone cone;
  cone.GetShape().point2[2] = 10;
  cone.GetShape().radius1 = 2;
  cone.GetShape().radius2 = 2;
  // Equal radii give no apex. The cone then takes no hit, even at a point exactly 2 from its axis,
  // where a cylinder of that radius would.
  EXPECT_EQ(cone.HitTest(nullptr, engine, 2, 0, 5, 0), 0u);
  EXPECT_FALSE(cone.OnPopupCommand(IVCadSurface::kDeleteCommand, nullptr, engine));
  EXPECT_TRUE(cylinder.OnPopupCommand(IVCadSurface::kPropertiesCommand, nullptr, engine));
  EXPECT_FALSE(cylinder.OnPopupCommand(0x4003, nullptr, engine));

  // The plane's point and normal through the interface the point object reads.
  MObjectRef held("IVPlane");
  IVPlane::From(held)->GetShape().point[0] = 4;
  IVPlane::From(held)->GetShape().normal[1] = 2;
  IVPlaneSource* source = IVPlaneSource::From(held);
  ASSERT_NE(source, nullptr);
  float p[3], n[3];
  source->GetPoint(p);
  source->GetNormal(n);
  EXPECT_EQ(p[0], 4.0f);
  EXPECT_EQ(n[1], 2.0f);

  // A copy keeps the shape (the plane's size too) and the mesh.
  plane.GetShape().size = 20;
  plane.RebuildMesh(0.1f);
  ASSERT_EQ(plane.GetMesh().TriangleCount(), 2);
  MObjectRef original;
  original.AssignObject(&plane);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  original.AssignObject(nullptr);
  IVPlane* copied = IVPlane::From(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetShape().size, 20.0f);
  EXPECT_EQ(copied->GetMesh().TriangleCount(), 2);
  MObjectRef record = plane.CreatePar();
  ASSERT_NE(IVParPlane::From(record.GetObject()), nullptr);
  EXPECT_EQ(static_cast<IVParPlane*>(IVParPlane::From(record.GetObject()))->count, 5);
}

TEST(CadSurfaceObjects, RigidMotionMovesShapeAndMeshUnlessDependent) {
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 10, 0, 0);
  IVSphere sphere;
  sphere.GetShape().radius = 2;
  sphere.RebuildMesh(0.1f);
  ASSERT_TRUE(sphere.ApplyTransform(shift));
  EXPECT_EQ(sphere.GetShape().centre[0], 10.0f);
  float minX, maxX, minY, maxY, minZ, maxZ;
  sphere.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  EXPECT_EQ(minX, 8.0f);
  // A transform the mesh refuses moves nothing.
  MTransform far;
  far.SetTranslationFor(0, 0, 0, 3e5f, 0, 0);
  EXPECT_FALSE(sphere.ApplyTransform(far));
  EXPECT_EQ(sphere.GetShape().centre[0], 10.0f);
  // A dependent sphere stays.
  MObjectRef source("IVSphere");
  ASSERT_TRUE(sphere.AddDependency(source));
  // The call returns true although nothing moves, so a caller cannot take true to mean that the
  // shape has changed.
  EXPECT_TRUE(sphere.ApplyTransform(shift));
  EXPECT_EQ(sphere.GetShape().centre[0], 10.0f);
  // The source is declared after the sphere and is therefore destroyed first; the link is dropped
  // while both still exist.
  sphere.ClearDependencies();
}

}  // namespace

namespace {

TEST(CadSurfaceObjects, ExportedToIgesByKindWithTheConeLeftOut) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsValid());
  IgesWriter writer;
  writer.SetClock(FixedIgesTime);
  const std::string path = scratch.Path("objects.igs");
  ASSERT_TRUE(writer.Open(path.c_str()));
  IVSphere sphere;
  sphere.GetShape().radius = 3;
  IVPlane plane;
  plane.GetShape().normal[0] = 1;
  IVCylinder cylinder;
  cylinder.GetShape().point2[1] = 4;
  cylinder.GetShape().radius = 1;
  IVCylinder flat;  // a zero-length axis: nothing written, the rest stays valid
  flat.GetShape().radius = 1;
  IVCone cone;
  IVPoint point(1.0f, 2.0f, 3.0f);
  MString why;
  EXPECT_TRUE(WriteIgesObject(writer, &point));
  EXPECT_TRUE(WriteIgesObject(writer, &sphere));
  EXPECT_TRUE(WriteIgesObject(writer, &plane));
  EXPECT_TRUE(WriteIgesObject(writer, &cylinder));
  EXPECT_FALSE(WriteIgesObject(writer, &flat, &why));
  EXPECT_FALSE(WriteIgesObject(writer, &cone, &why));
  EXPECT_STREQ(why.c_str(), "Cones are not exported to IGES.");
  // One entity for the point, five for the sphere, one for the plane and nine for the cylinder, 16
  // in all. The two refused objects add none, so a refusal must not leave half an object behind.
  EXPECT_EQ(writer.GetEntityCount(), 1 + 5 + 1 + 9);
  ASSERT_TRUE(writer.Assemble());
  ExpectReadableIges(path, IgesLayout::kCadModule);
}

}  // namespace
