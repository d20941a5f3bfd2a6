// The mesh-based objects: members and flags, the record with the mesh stored or left for a
// deferred load, STL files in and out (read back by admesh), the box and transforms.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVAxis.h"
#include "objects/IVDeferredMesh.h"
#include "objects/MDependency.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "surface/objects/IVParSTLBased.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/tests/MeshAdmesh.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/MeshObjectFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_objects::DependentPart;
using mesh_objects::OneTriangleStream;

// A class whose mesh is data, as the surface and the STL link are; it notes its rebuilds.
class DataMesh : public IVSTLBased {
 public:
  DataMesh() : IVObject(1), IVSTLBased(1, true) {}
  void RebuildMesh(float tolerance) override {
    rebuilds.push_back(tolerance);
    IVSTLBased::RebuildMesh(tolerance);
  }
  std::vector<float> rebuilds;
};

Bytes OwnFields(uint8_t show, uint8_t stored) {
  return Bytes{255, 255, 255, 16, 255, 64, 64, 16, show, stored};
}

TEST(IVSTLBasedTest, MembersFlagsAndRecord) {
  MObjectRef object("IVSTLBased");
  IVSTLBased* based = IVSTLBased::From(object);
  ASSERT_NE(based, nullptr);
  EXPECT_EQ(based->GetPassMask(), 7);
  EXPECT_EQ(based->GetMeshStored(), 0);
  EXPECT_EQ(based->loadMeshOnRead, 1);
  EXPECT_TRUE(based->IsMeshLoaded());
  EXPECT_EQ(based->surfaceColor, MColor(255, 255, 255, 16));
  EXPECT_EQ(based->secondColor, MColor(255, 64, 64, 16));
  EXPECT_TRUE(based->GetMeshObject().IsPermanent());
  EXPECT_TRUE(based->GetSection().IsPermanent());
  ASSERT_EQ(based->GetSection().GetDependencyCount(), 1u);
  EXPECT_EQ(based->GetSection().GetDependency(0).GetObject(),
            static_cast<MDynBase*>(&based->GetMeshObject()));
  EXPECT_EQ(IVDeferredMesh::From(object.GetObject()), static_cast<IVDeferredMesh*>(based));
  MObjectRef record = based->CreatePar();
  IVParSTLBased* par = IVParSTLBased::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->displayMode, 5);
  EXPECT_EQ(par->drawPass, 4);
  EXPECT_EQ(par->count, 1);

  // Without a stored mesh the record holds no "IVSTL" chunk.
  MObjectRef named = MUID::FindOrCreate({3, 9}, &IVSTLBased::classIVSTLBased);
  IVSTLBased* plain = IVSTLBased::From(named);
  mesh_fixtures::BuildCube(plain->GetMesh(), 0, 0, 0, 100);
  plain->showSectionIn3D = 1;
  MemStream written;
  ASSERT_TRUE(plain->Write(written.file));
  EXPECT_EQ(written.Contents(), Chunk("IVSTLB", 2, 1,
                                      Chunk("MUID", 2, 0, U32(3) + U32(9)) + DependentPart("") +
                                          Chunk("DATA", 1, 1, OwnFields(1, 0))));
  // Reading it leaves the mesh.
  MemStream in(written.Contents());
  EXPECT_TRUE(plain->Read(in.file));
  EXPECT_EQ(plain->GetMesh().TriangleCount(), 12);
}

TEST(IVSTLBasedTest, AStoredMeshLoadsAtOnceOrLater) {
  DataMesh writer;
  mesh_fixtures::BuildCube(writer.GetMesh(), 0, 0, 0, 100);
  writer.SetMeshLoaded(1);
  MemStream stream;
  ASSERT_TRUE(writer.Write(stream.file));
  const Bytes bytes = stream.Contents();
  // The mesh record stands behind the own fields, inside "IVSTLB".
  const uint32_t at = writer.meshPosition;
  ASSERT_LT(at, bytes.size());
  EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 5), "IVSTL");

  DataMesh deferred;
  EXPECT_FALSE(deferred.IsMeshLoaded());
  MemStream in(bytes);
  ASSERT_TRUE(deferred.Read(in.file));
  EXPECT_FALSE(deferred.IsMeshLoaded());
  EXPECT_EQ(deferred.meshPosition, at);
  EXPECT_EQ(deferred.GetMesh().TriangleCount(), 0);
  float box[6];
  deferred.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_GT(box[0], box[1]);
  EXPECT_EQ(box[0], FLT_MAX);
  ASSERT_TRUE(deferred.ReadMeshFromFile(in.file));
  EXPECT_TRUE(deferred.IsMeshLoaded());
  EXPECT_EQ(deferred.GetMesh().TriangleCount(), 12);
  EXPECT_EQ(deferred.rebuilds, std::vector<float>{0.1f});
  // The section still cuts the member.
  ASSERT_EQ(deferred.GetSection().GetDependencyCount(), 1u);
  EXPECT_EQ(deferred.GetMeshObject().GetDependencyCount(), 0u);

  // Loaded at once.
  DataMesh eager;
  eager.loadMeshOnRead = 1;
  MemStream again(bytes);
  ASSERT_TRUE(eager.Read(again.file));
  EXPECT_TRUE(eager.IsMeshLoaded());
  EXPECT_EQ(eager.GetMesh().TriangleCount(), 12);

  // Freed and loaded again; a reload fails where no mesh record stands.
  EXPECT_TRUE(eager.FreeMeshCache());
  EXPECT_FALSE(eager.IsMeshLoaded());
  EXPECT_EQ(eager.GetMesh().TriangleCount(), 0);
  eager.meshPosition = at + 1;
  EXPECT_FALSE(eager.ReadMeshFromFile(again.file));
  EXPECT_FALSE(eager.IsMeshLoaded());
  eager.meshPosition = at;
  EXPECT_TRUE(eager.ReadMeshFromFile(again.file));
  EXPECT_EQ(eager.GetMesh().TriangleCount(), 12);
}

TEST(IVSTLBasedTest, MalformedRecords) {
  const Bytes mesh =
      Chunk("IVSTL", 2, 1, DependentPart("") + Chunk("DATA", 1, 0, OneTriangleStream()));
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    int32_t triangles;
  } cases[] = {
      {"stored mesh", Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 1, OwnFields(0, 1)) + mesh), true, 1},
      {"stored mesh in GROUP (DATA 1.0)",
       Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 0, OwnFields(0, 1)) + Chunk("GROUP", 2, 1, mesh)),
       true, 1},
      {"DATA 1.0 without GROUP", Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 0, OwnFields(0, 1)) + mesh),
       false, 0},
      {"meshStored 0 disagrees with the class",
       Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 1, OwnFields(0, 0)) + mesh), false, 0},
      {"no mesh record", Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 1, OwnFields(0, 1))), false, 0},
      {"damaged mesh record",
       Chunk("IVSTLB", 2, 1,
             Chunk("DATA", 1, 1, OwnFields(0, 1)) +
                 Chunk("IVSTL", 2, 1, Chunk("DATA", 1, 0, Bytes{1, 2, 3}))),
       false, 0},
      {"own fields short", Chunk("IVSTLB", 2, 1, Chunk("DATA", 1, 1, Bytes{1, 2, 3}) + mesh), false,
       0},
      {"flat 1.0 with the flag set", Chunk("IVSTLB", 1, 1, OwnFields(0, 1)), false, 0},
      {"flat 0.0", Chunk("IVSTLB", 0, 0, OwnFields(0, 1)), false, 0},
      {"no DATA", Chunk("IVSTLB", 2, 1, mesh), true, 0},
  };
  for (const Case& c : cases) {
    DataMesh object;
    object.loadMeshOnRead = 1;
    MemStream in(c.record);
    EXPECT_EQ(object.Read(in.file), c.result) << c.name;
    EXPECT_EQ(object.GetMesh().TriangleCount(), c.triangles) << c.name;
  }
}

TEST(IVSTLBasedTest, AFailedWriteKeepsTheMeshPosition) {
  DataMesh object;
  mesh_fixtures::BuildCube(object.GetMesh(), 0, 0, 0, 100);
  object.SetMeshLoaded(1);
  object.meshPosition = 77;
  std::vector<uint8_t> room(120);
  MMemFile tooSmall;
  ASSERT_TRUE(tooSmall.OpenWrite(int32_t(room.size()), room.data()));
  tooSmall.Seek(0, 0);
  EXPECT_FALSE(object.Write(tooSmall));
  EXPECT_EQ(object.meshPosition, 77u);
  // A stored mesh that is not loaded is not written as an empty one.
  DataMesh unloaded;
  MemStream stream;
  EXPECT_FALSE(unloaded.Write(stream.file));
  EXPECT_EQ(stream.file.GetLength(), 0);
  unloaded.SetMeshLoaded(1);
  EXPECT_TRUE(unloaded.Write(stream.file));
  ASSERT_EQ(object.GetSection().GetDependencyCount(), 1u);
}

TEST(IVSTLBasedTest, StlFilesInAndOutReadByAdmesh) {
  test_files::ScratchDirectory dir;
  ASSERT_TRUE(dir.IsReady());
  DataMesh object;
  mesh_fixtures::BuildCube(object.GetMesh(), 0, 0, 0, 100000);
  MString error;
  const std::string path = dir.File("surface.stl");
  ASSERT_TRUE(object.SaveMeshFile(path.c_str(), error)) << error.c_str();
  if (mesh_admesh::Installed()) {
    const test_files::ToolRun run =
        test_files::RunTool(dir, {mesh_admesh::kAdmesh, "--exact", "--normal-directions", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(int(mesh_admesh::Value(run.out, "Number of facets")), 12);
    EXPECT_EQ(int(mesh_admesh::Value(run.out, "Number of parts")), 1);
    EXPECT_EQ(int(mesh_admesh::Value(run.out, "Backwards edges")), 0);
  }
  // A save into a folder that does not exist fails and says so.
  EXPECT_FALSE(object.SaveMeshFile(dir.File("none/x.stl").c_str(), error));

  DataMesh loaded;
  ASSERT_TRUE(loaded.OpenSTLFile(path.c_str()));
  EXPECT_TRUE(loaded.IsMeshLoaded());
  EXPECT_EQ(loaded.GetMesh().TriangleCount(), 12);

  // A file without triangles loads nothing.
  MTriangleMesh empty;
  const std::string none = dir.File("empty.stl");
  ASSERT_TRUE(SaveStlFile(empty, none.c_str(), error));
  DataMesh still;
  EXPECT_FALSE(still.OpenSTLFile(none.c_str()));
  EXPECT_FALSE(still.IsMeshLoaded());
}

TEST(IVSTLBasedTest, BoxAxesAndTransforms) {
  MObjectRef object("IVSTLBased");
  IVSTLBased* based = IVSTLBased::From(object);
  mesh_fixtures::BuildCube(based->GetMesh(), 0, 0, 0, 20000);
  IVAxisOrient axis;
  axis.SetRefCount(MRefCounted::kPermanentCount);
  ASSERT_TRUE(based->SetAxis(&axis));
  float box[6];
  based->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  // 2 mm in the object's millimetres.
  EXPECT_FLOAT_EQ(box[0], 0.0f);
  EXPECT_FLOAT_EQ(box[1], 2.0f);
  EXPECT_FLOAT_EQ(box[5], 2.0f);
  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 1.0f, 0, 0);
  ASSERT_TRUE(based->ApplyTransform(shift));
  EXPECT_EQ(based->GetMesh().Box().minX, 10000);
  EXPECT_EQ(based->GetMesh().Box().maxX, 30000);
}

TEST(IVSTLBasedTest, CreateNewCopiesTheMeshAndFlags) {
  MObjectRef object("IVSTLBased");
  IVSTLBased* based = IVSTLBased::From(object);
  mesh_fixtures::BuildCube(based->GetMesh(), 0, 0, 0, 100);
  based->surfaceColor = MColor(1, 2, 3, 16);
  based->meshPosition = 5;
  MObjectRef copy;
  copy.AssignObject(based->CreateNew());
  IVSTLBased* other = IVSTLBased::From(copy);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetMesh().TriangleCount(), 12);
  EXPECT_EQ(other->surfaceColor, MColor(1, 2, 3, 16));
  EXPECT_EQ(other->meshPosition, 5u);
  ASSERT_EQ(other->GetSection().GetDependencyCount(), 1u);
  EXPECT_EQ(other->GetSection().GetDependency(0).GetObject(),
            static_cast<MDynBase*>(&other->GetMeshObject()));
}

}  // namespace

namespace {

// A slice view's engine whose clip part is the plane z = 0.005 mm.
class SlicePlaneEngine : public mesh_objects::ColourEngine {
 public:
  void GetDrawParameters(IVPar& record) override {
    if (IVParClip* clip = IVParClip::From(&record)) {
      clip->normal[0] = clip->normal[1] = 0, clip->normal[2] = 1;
      clip->point[0] = clip->point[1] = 0, clip->point[2] = 0.005f;
    }
    ColourEngine::GetDrawParameters(record);
  }
};

TEST(IVSTLBasedTest, DrawsThroughItsMembersInMeshUnits) {
  DataMesh object;
  mesh_fixtures::BuildCube(object.GetMesh(), 0, 0, 0, 100);
  object.GetMesh().UpdateTopology(30.0f);
  object.surfaceColor = MColor(10, 20, 30, 16);
  MObjectRef record = object.CreatePar();
  IVParSTLBased* par = IVParSTLBased::From(record.GetObject());
  par->displayMode = 1;

  // Not loaded: nothing at all.
  SlicePlaneEngine idle;
  EXPECT_TRUE(object.Draw3D(idle, par));
  EXPECT_TRUE(idle.calls.empty());
  object.SetMeshLoaded(1);

  SlicePlaneEngine engine;
  ASSERT_TRUE(object.Draw3D(engine, par));
  EXPECT_EQ(engine.Count("DrawTriangle"), 12);
  ASSERT_FALSE(engine.faceColours.empty());
  EXPECT_EQ(engine.faceColours[0], MColor(10, 20, 30, 16));
  EXPECT_EQ(engine.Count("SetObjectTransform"), 1);
  EXPECT_EQ(engine.Count("SetTransformForObject"), 1);
  // The placement scales mesh units to millimetres.
  EXPECT_FLOAT_EQ(engine.chain[IVEngine::kObjectPlacement].Matrix()[0], 1.0f / 10000.0f);

  // On a slice view in the record's pass the section cuts the cube at 50 units.
  SlicePlaneEngine slice;
  slice.sliceState = true;
  EXPECT_TRUE(object.Draw3D(slice, par));
  EXPECT_EQ(slice.Count("DrawTriangle"), 0);
  vx::platform::testing::Canvas canvas(16, 16);
  EXPECT_TRUE(object.Draw2D(slice, par, canvas.dc(), 2));
  EXPECT_EQ(object.GetSection().GetPolylines().Count(), 0u);
  ASSERT_TRUE(object.Draw2D(slice, par, canvas.dc(), 4));
  ASSERT_EQ(object.GetSection().GetPolylines().Count(), 1u);
  EXPECT_EQ(object.GetSection().GetPolylines().First()->First()->z, 50.0f);
}

// A chain O → D → mesh object released from its far end: the mesh object dies inside the
// release of D's sources, and its own mesh (a permanent member, the source of its section) must
// not be handed on to be released after the object has gone.
TEST(IVSTLBasedTest, AMeshObjectDyingInsideAChainReleaseTakesItsMembersAlong) {
  MObjectRef outer("IVDependency");
  {
    MObjectRef middle("IVDependency");
    MObjectRef mesh("IVSTLBased");
    ASSERT_NE(IVSTLBased::From(mesh), nullptr);
    ASSERT_TRUE(MDependency::From(middle)->AddDependency(mesh));
    ASSERT_TRUE(MDependency::From(outer)->AddDependency(middle));
  }
  // Only the chain holds the middle object and the mesh object now; under AddressSanitizer a
  // member handed on would be released after its owner was freed.
  outer.Release();
  EXPECT_EQ(outer.GetObject(), nullptr);
}

}  // namespace
