// The drawing objects kept by a project: a surface, a linked STL file, a point and a label
// filed, the project saved and opened again, each object read back equal from its object file;
// the meshes stay in their files until asked for, come back triangle for triangle, and the
// reopened surface saved as STL is a closed solid for admesh.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/MChunkFile.h"
#include "foundation/MObjectRef.h"
#include "objects/IVPoint.h"
#include "project/MProjectData.h"
#include "project/tests/ProjectFixtures.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"
#include "surface/tests/MeshAdmesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using namespace project_test;

// The entry of the reopened project whose object is of class `name`.
const ObjectFileEntry* EntryOf(MProjectData& project, const char* name) {
  for (const ObjectFileEntry& entry : project.Objects())
    if (entry.object.GetObject() != nullptr && entry.object.GetObject()->IsKindOfName(name))
      return &entry;
  return nullptr;
}

// Loads a deferred mesh from the entry's object file → whether it loaded.
bool LoadMesh(const ScratchDirectory& dir, const ObjectFileEntry& entry) {
  MChunkFile file;
  if (!file.Open(dir.Name(entry.name.c_str()), MBinaryFile::ModeRead)) return false;
  IVSTLBased* object = IVSTLBased::From(entry.object.GetObject());
  return object != nullptr && object->ReadMeshFromFile(file);
}

TEST(DrawingObjectsProjectTest, ObjectsSavedInAProjectReadBackEqual) {
  ScratchDirectory dir;
  RecordedBoxes boxes;
  WriteImageFile(dir.Path("s0.img"), {.position = 0});

  // The objects keep their identities: the project is read back once the saved ones are gone.
  std::vector<mesh_fixtures::Corners> srfCorners, linkCorners;
  const float start[3] = {10, 20, 5}, end[3] = {10, 36, 5};
  {
    MProjectData project;
    project.GetPath() = dir.Path("p.vpj").c_str();
    ASSERT_TRUE(project.AddImageFile(dir.Name("s0.img")));

    MObjectRef surface("IVSrf");
    IVSrf& srf = *IVSrf::From(surface);
    mesh_fixtures::BuildCube(srf.GetMesh(), 0, 0, 0, 200000);
    srf.SetMeshLoaded(1);
    srf.SetName("Skull");
    srf.SetQuality(2);
    srf.maskIndex = 5;
    srf.surfaceColor = MColor(200, 180, 150, 16);
    MObjectRef link("IVSTLLink");
    IVSTLLink& stl = *IVSTLLink::From(link);
    mesh_fixtures::BuildCube(stl.GetMesh(), -50000, -50000, -50000, 100000);
    stl.SetMeshLoaded(1);
    stl.SetName("implant.stl");
    stl.secondColor = MColor(10, 20, 30, 16);
    MObjectRef point("IVPoint");
    IVPoint::From(point)->SetPosition(1.5f, -2.25f, 7);
    IVPoint::From(point)->SetName("Point 7");
    MObjectRef labelRef("IVLabel");
    IVLabel& label = *IVLabel::From(labelRef);
    ASSERT_TRUE(label.SetText("Left"));
    ASSERT_TRUE(label.SetMask(4));
    std::memcpy(label.start, start, sizeof start);
    std::memcpy(label.end, end, sizeof end);
    label.size = 4;
    label.length = 16;
    label.depth = 2.5f;
    label.viewFromTop = 0;
    for (MObjectRef* object : {&surface, &link, &point, &labelRef})
      ASSERT_TRUE(project.RegisterObject(object->GetObject(), nullptr, false));
    ASSERT_TRUE(project.Write()) << boxes.Texts();
    srfCorners = mesh_fixtures::TriangleCorners(srf.GetMesh());
    linkCorners = mesh_fixtures::TriangleCorners(stl.GetMesh());
  }

  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("p.vpj"))) << boxes.Texts();
  ASSERT_EQ(again.Objects().size(), 4u);

  const ObjectFileEntry* srfEntry = EntryOf(again, "IVSrf");
  ASSERT_NE(srfEntry, nullptr);
  IVSrf& srfBack = *IVSrf::From(srfEntry->object.GetObject());
  EXPECT_STREQ(srfBack.GetName().c_str(), "Skull");
  EXPECT_STREQ(srfBack.GetQuality().c_str(), "High");
  EXPECT_EQ(srfBack.maskIndex, 5u);
  EXPECT_EQ(srfBack.surfaceColor, MColor(200, 180, 150, 16));
  EXPECT_EQ(srfBack.secondColor, MColor(255, 64, 64, 16));
  // The mesh stays in the object file until it is asked for.
  EXPECT_FALSE(srfBack.IsMeshLoaded());
  EXPECT_EQ(srfBack.GetMesh().TriangleCount(), 0);
  ASSERT_TRUE(LoadMesh(dir, *srfEntry));
  EXPECT_EQ(mesh_fixtures::TriangleCorners(srfBack.GetMesh()), srfCorners);
  mesh_admesh::ExpectClosedSolid(srfBack.GetMesh(), 1, 12);

  const ObjectFileEntry* linkEntry = EntryOf(again, "IVSTLLink");
  ASSERT_NE(linkEntry, nullptr);
  IVSTLLink& stlBack = *IVSTLLink::From(linkEntry->object.GetObject());
  EXPECT_STREQ(stlBack.GetName().c_str(), "implant.stl");
  EXPECT_EQ(stlBack.secondColor, MColor(10, 20, 30, 16));
  ASSERT_TRUE(LoadMesh(dir, *linkEntry));
  EXPECT_EQ(mesh_fixtures::TriangleCorners(stlBack.GetMesh()), linkCorners);

  const ObjectFileEntry* pointEntry = EntryOf(again, "IVPoint");
  ASSERT_NE(pointEntry, nullptr);
  float x = 0, y = 0, z = 0;
  IVPoint::From(pointEntry->object.GetObject())->GetPosition(x, y, z);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.25f);
  EXPECT_EQ(z, 7.0f);
  EXPECT_STREQ(IVPoint::From(pointEntry->object.GetObject())->GetName().c_str(), "Point 7");

  const ObjectFileEntry* labelEntry = EntryOf(again, "IVLabel");
  ASSERT_NE(labelEntry, nullptr);
  const IVLabel& labelBack = *IVLabel::From(labelEntry->object.GetObject());
  EXPECT_STREQ(labelBack.GetText().c_str(), "Left");
  EXPECT_EQ(labelBack.GetMask(), 4);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(labelBack.start[k], start[k]) << k;
    EXPECT_EQ(labelBack.end[k], end[k]) << k;
  }
  EXPECT_EQ(labelBack.size, 4.0f);
  EXPECT_EQ(labelBack.length, 16.0f);
  EXPECT_EQ(labelBack.depth, 2.5f);
  EXPECT_EQ(labelBack.viewFromTop, 0);
  // A label has no mesh until it is placed again.
  EXPECT_EQ(labelBack.GetTextMesh().GetMesh().TriangleCount(), 0);

  // Saved once more, the reopened project writes the same project file.
  const std::string saved = dir.Read("p.vpj");
  ASSERT_TRUE(again.Write()) << boxes.Texts();
  EXPECT_EQ(dir.Read("p.vpj"), saved);
}

}  // namespace
