// The section object: cutting its mesh object, the clip plane it hands the engine, the outline
// it draws on a slice view, and its record byte for byte and in malformed forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "surface/objects/IVParSection.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/MeshObjectFixtures.h"

namespace {

using mesh_objects::ColourEngine;
using mesh_objects::DependentPart;
using mesh_objects::F32;
using vx::platform::testing::Canvas;

// Checks a section object by cutting a cube that spans 0 to 100 on each axis. Pair holds the mesh
// object and the section that has it as a source; a test sets the plane, cuts, and then reads the
// polylines or draws them. The order matters, because Draw2D draws nothing until a Cut has been
// made, while Draw3D needs no cut and passes the plane to the engine. The record tests leave the
// cube out: they compare written bytes with chunks assembled by hand and feed damaged variants to
// Read.
struct Pair {
  Pair() : mesh("IVSTLData"), section("IVSection") {
    mesh_fixtures::BuildCube(Mesh().GetMesh(), 0, 0, 0, 100);
    Mesh().GetMesh().UpdateTopology(30.0f);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(Section().AddSource(mesh));
  }
  IVSTLData& Mesh() { return *IVSTLData::From(mesh); }
  IVSection& Section() { return *IVSection::From(section); }
  // The point lies on the z axis, so with kUp the plane is z = const. Cut is expected to succeed
  // even when the plane meets nothing; callers tell a miss by the polyline count.
  void Cut(float z, const float normal[3]) {
    const float point[3] = {0, 0, z};
    Section().SetPlane(point, normal);
    EXPECT_TRUE(Section().Cut());
  }
  // Members are destroyed in reverse order, so the section's reference is dropped before the
  // mesh's.
  MObjectRef mesh, section;
};

const float kUp[3] = {0, 0, 1};

TEST(IVSectionTest, CutsItsMeshIntoClosedOrOpenPolylines) {
  Pair pair;
  pair.Cut(50, kUp);
  ASSERT_EQ(pair.Section().GetPolylines().Count(), 1u);
  const MSectionPolyline* loop = pair.Section().GetPolylines().First();
  EXPECT_TRUE(loop->IsClosed());
  // The plane crosses four upright edges and one diagonal on each side wall, eight crossings in
  // all. The bound of 4 leaves open whether points in the middle of a straight side are kept.
  EXPECT_GE(loop->Count(), 4u);
  for (const MSectionPoint* p = loop->First(); p != nullptr;) {
    EXPECT_EQ(p->z, 50.0f);
    // The points of a closed loop form a ring whose last point links back to the first, so a plain
    // null test would never end the walk.
    p = p->next == loop->First() ? nullptr : p->next;
  }
  // A plane that misses, one through the bottom face (its vertices count with the positive
  // side) and a zero normal give nothing.
  for (float z : {150.0f, 0.0f}) {
    pair.Cut(z, kUp);
    // The cut at 50 left one polyline, so a count of 0 also shows that each Cut discards the
    // previous result.
    EXPECT_EQ(pair.Section().GetPolylines().Count(), 0u) << z;
  }
  const float zero[3] = {0, 0, 0};
  pair.Cut(50, zero);
  EXPECT_EQ(pair.Section().GetPolylines().Count(), 0u);

  // Without its top and bottom the cube is an open tube: still a loop around; cut along x the
  // plane meets the border, and the chains end there.
  MTriangleMesh& mesh = pair.Mesh().GetMesh();
  // The caps are the triangles whose normal has a z part, two on top and two below. They are
  // collected first, since deleting a triangle during the walk would lose its next link.
  std::vector<MTriangle*> caps;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    if (t->normal[2] != 0.0f) caps.push_back(t);
  ASSERT_EQ(caps.size(), 4u);
  for (MTriangle* t : caps) mesh.RemoveTriangle(t, MTriangleMesh::kRemoveDelete);
  const float alongX[3] = {1, 0, 0};
  const float point[3] = {50, 0, 0};
  // Pair::Cut can only place the plane on the z axis, so x = 50 is set directly. It crosses the
  // walls at y = 0 and y = 100, hence two separate chains, each running between z = 0 and z = 100.
  pair.Section().SetPlane(point, alongX);
  ASSERT_TRUE(pair.Section().Cut());
  ASSERT_EQ(pair.Section().GetPolylines().Count(), 2u);
  for (const MSectionPolyline* line = pair.Section().GetPolylines().First(); line != nullptr;
       line = line->next) {
    EXPECT_FALSE(line->IsClosed());
    // The direction of a chain is not fixed, so either end may be the lower one.
    for (const MSectionPoint* end : {line->First(), line->Last()})
      EXPECT_TRUE(end->z == 0.0f || end->z == 100.0f) << end->z;
  }
}

TEST(IVSectionTest, ASourceThatIsNoMeshGivesNoCut) {
  MObjectRef section("IVSection");
  MObjectRef other("IVSection");
  // Another section serves as the source that is no mesh. Adding it succeeds and so does the cut;
  // the source just contributes no polylines.
  ASSERT_TRUE(IVSection::From(section)->AddSource(other));
  const float point[3] = {0, 0, 0};
  IVSection::From(section)->SetPlane(point, kUp);
  EXPECT_TRUE(IVSection::From(section)->Cut());
  EXPECT_EQ(IVSection::From(section)->GetPolylines().Count(), 0u);
}

TEST(IVSectionTest, Draw3DSetsTheClipPlane) {
  Pair pair;
  // Deliberately not of unit length: the exact comparisons below fail if the normal is scaled on
  // its way to the engine.
  const float normal[3] = {0, 0.5f, 2};
  const float point[3] = {1, 2, 3};
  pair.Section().SetPlane(point, normal);
  // Draw3D must return the engine's own answer, so both are tried, each with a fresh engine whose
  // clip list starts empty.
  for (bool answer : {true, false}) {
    ColourEngine engine;
    engine.answer = answer;
    EXPECT_EQ(pair.Section().Draw3D(engine, nullptr), answer);
    ASSERT_EQ(engine.clips.size(), 1u);
    const ColourEngine::Clip& clip = engine.clips[0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(clip.normal[k], normal[k]);
      EXPECT_EQ(clip.point[k], point[k]);
    }
    EXPECT_EQ(clip.enabled, 1);
    EXPECT_EQ(clip.overrideFlag, 1);
    EXPECT_EQ(engine.Count("DrawLine"), 0);
  }
}

TEST(IVSectionTest, Draw2DDrawsTheLastCut) {
  Pair pair;
  MObjectRef record = pair.Section().CreatePar();
  IVParSection* par = IVParSection::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->color, MColor(255, 0, 0));
  EXPECT_EQ(par->penWidth, 0);
  EXPECT_EQ(par->mixMode, 13);
  ColourEngine engine;
  // Canvas pixels read as 0xRRGGBB, unlike a GDI COLORREF, which has red in its low byte.
  const uint32_t white = 0xFFFFFF, red = 0xFF0000;
  Canvas never(128, 128);
  // No cut has been made yet: drawing still reports success and leaves the canvas blank.
  ASSERT_TRUE(pair.Section().Draw2D(engine, par, never.dc(), 2));
  for (uint32_t p : never.Pixels()) ASSERT_EQ(p, white);

  pair.Cut(50, kUp);
  Canvas outline(128, 128);
  ASSERT_TRUE(pair.Section().Draw2D(engine, par, outline.dc(), 2));
  vx::platform::testing::SavePicture(outline.hdc(), "section_of_cube.png");
  // The square 0 … 100, one pixel down.
  EXPECT_EQ(outline.At(50, 1), red);
  // Only y is shifted: y = 0 lands on row 1 and y = 100 on row 101, while x = 0 and x = 100 stay
  // in columns 0 and 100.
  EXPECT_EQ(outline.At(50, 0), white);
  EXPECT_EQ(outline.At(50, 101), red);
  EXPECT_EQ(outline.At(0, 50), red);
  EXPECT_EQ(outline.At(100, 50), red);
  EXPECT_EQ(outline.At(50, 50), white);

  // A cut that misses must also remove the earlier outline from what is drawn.
  pair.Cut(150, kUp);
  Canvas missed(128, 128);
  ASSERT_TRUE(pair.Section().Draw2D(engine, par, missed.dc(), 2));
  for (uint32_t p : missed.Pixels()) ASSERT_EQ(p, white);
}

// The plane as stored: the point first, then the normal, six floats or 24 bytes.
Bytes Plane(float px, float py, float pz, float nx, float ny, float nz) {
  return F32(px) + F32(py) + F32(pz) + F32(nx) + F32(ny) + F32(nz);
}

TEST(IVSectionTest, TheRecordByteForByte) {
  // A chosen id makes the bytes of the "MUID" chunk predictable.
  MObjectRef object = MUID::FindOrCreate({7, 8}, &IVSection::classIVSection);
  IVSection* section = IVSection::From(object);
  ASSERT_NE(section, nullptr);
  const float point[3] = {1.5f, -2, 3}, normal[3] = {0, 0, 1};
  section->SetPlane(point, normal);
  const Bytes expected = Chunk("IVSEC", 2, 1,
                               Chunk("MUID", 2, 0, U32(7) + U32(8)) + DependentPart("") +
                                   Chunk("DATA", 1, 0, Plane(1.5f, -2, 3, 0, 0, 1)));
  MemStream written;
  ASSERT_TRUE(section->Write(written.file));
  EXPECT_EQ(written.Contents(), expected);
  EXPECT_EQ(Plane(0, 0, 0, 0, 0, 0).size(), size_t(IVSection::kPlaneBytes));

  // The copy has the plane and nothing else.
  MObjectRef copy;
  copy.AssignObject(section->CreateNew());
  EXPECT_EQ(IVSection::From(copy)->planePoint[0], 1.5f);
  EXPECT_EQ(IVSection::From(copy)->planeNormal[2], 1.0f);
  EXPECT_EQ(IVSection::From(copy)->GetDependencyCount(), 0u);

  // The test lets go of the written object before reading its id again, so that the values checked
  // below come from the bytes. The section pointer must not be used from here on.
  object = MObjectRef();
  MemStream in(expected);
  MObjectRef read;
  ASSERT_TRUE(read.ReadObject(in.file));
  ASSERT_NE(IVSection::From(read), nullptr);
  EXPECT_EQ(IVSection::From(read)->planePoint[1], -2.0f);
  EXPECT_EQ(IVSection::From(read)->planeNormal[2], 1.0f);
}

TEST(IVSectionTest, MalformedAndOlderRecords) {
  const Bytes plane = Plane(1, 2, 3, 4, 5, 6);
  const Bytes short_(plane.begin(), plane.end() - 1);
  // A result of true with x still 9 means the record was accepted but held no plane that could be
  // read, as with DATA 2.0 or no DATA. Each false row also expects 9: a failed read must leave the
  // plane alone, even when a complete DATA follows the damaged IVDEPD.
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    float x;  // the point's x afterwards; the section starts with 9
  } cases[] = {
      {"nested", Chunk("IVSEC", 2, 1, DependentPart("s") + Chunk("DATA", 1, 0, plane)), true, 1},
      {"flat 1.0", Chunk("IVSEC", 1, 0, plane), true, 1},
      {"flat 0.0", Chunk("IVSEC", 0, 0, plane), false, 9},
      {"flat 1.0 short", Chunk("IVSEC", 1, 0, short_), false, 9},
      {"DATA short", Chunk("IVSEC", 2, 1, Chunk("DATA", 1, 0, short_)), false, 9},
      {"DATA 2.0", Chunk("IVSEC", 2, 1, Chunk("DATA", 2, 0, plane)), true, 9},
      {"no DATA", Chunk("IVSEC", 2, 1, DependentPart("s")), true, 9},
      {"damaged IVDEPD",
       Chunk("IVSEC", 2, 1, Chunk("IVDEPD", 2, 1, Bytes{0}) + Chunk("DATA", 1, 0, plane)), false,
       9},
      {"DATA longer than the record",
       Chunk("IVSEC", 2, 1, ChunkWithLength("DATA", 1, 0, 100, plane)), false, 9},
  };
  for (const Case& c : cases) {
    MObjectRef object("IVSection");
    IVSection* section = IVSection::From(object);
    const float point[3] = {9, 9, 9};
    // 9 occurs in none of the records, whose plane holds 1 to 6, so it shows whether Read touched
    // the point.
    section->SetPlane(point, kUp);
    MemStream in(c.record);
    EXPECT_EQ(section->Read(in.file), c.result) << c.name;
    EXPECT_EQ(section->planePoint[0], c.x) << c.name;
  }
}

}  // namespace
