// The surface and the STL link: their defaults, records (the current nested form and the
// surface's oldest flat forms) and copies.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "surface/files/StlFile.h"
#include "surface/objects/IVParSrf.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/MeshObjectFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_objects::OneTriangleStream;

// Checks the surface and the STL link by writing them to memory, comparing chosen byte ranges and
// reading them back. In the nested form Read takes the fields but leaves the mesh in the stream,
// keeping just its position; ReadMeshFromFile then fetches it from the same stream. The surface's
// flat forms carry the mesh inline and load it at once. Tables of hand-built records cover older
// versions and damage, where a failed read must leave the object as it was.
Bytes Text(const std::string& s) {
  // A two-byte length, low byte first, then the characters without a terminator: "High" takes 6
  // bytes.
  return Bytes{uint8_t(s.size()), uint8_t(s.size() >> 8)} + Bytes(s.begin(), s.end());
}

// Counting from the end reaches the last chunk without knowing how long the mesh record before it
// is; n must not exceed the size.
Bytes Tail(const Bytes& all, size_t n) { return Bytes(all.end() - long(n), all.end()); }

TEST(IVSrfTest, DefaultsAndQuality) {
  MObjectRef object("IVSrf");
  IVSrf* surface = IVSrf::From(object);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetPassMask(), 1);
  EXPECT_EQ(surface->GetMeshStored(), 1);
  EXPECT_EQ(surface->loadMeshOnRead, 0);
  EXPECT_FALSE(surface->IsMeshLoaded());
  EXPECT_TRUE(surface->GetQuality() == "Unknown");
  surface->SetQuality(3);
  EXPECT_TRUE(surface->GetQuality() == "Unknown");
  const char* names[3] = {"Low", "Medium", "High"};
  for (uint8_t level = 0; level < 3; ++level) {
    surface->SetQuality(level);
    EXPECT_TRUE(surface->GetQuality() == names[level]) << int(level);
  }
  // After "High" this shows that a level out of range is ignored. The earlier call with 3 could
  // not tell that from a reset to "Unknown".
  surface->SetQuality(200);
  EXPECT_TRUE(surface->GetQuality() == "High");
  MObjectRef record = surface->CreatePar();
  EXPECT_NE(IVParSrf::From(record.GetObject()), nullptr);
  EXPECT_EQ(IVParSrf::From(record.GetObject())->displayMode, 5);
}

TEST(IVSrfTest, WrittenAndReadBackWithTheMeshLeftOnDisk) {
  MObjectRef object = MUID::FindOrCreate({21, 22}, &IVSrf::classIVSrf);
  IVSrf* surface = IVSrf::From(object);
  mesh_fixtures::BuildCube(surface->GetMesh(), 0, 0, 0, 1000);
  // The cube was built in place rather than loaded, so the test marks the mesh as loaded itself.
  surface->SetMeshLoaded(1);
  surface->SetQuality(2);
  surface->maskIndex = 3;
  MemStream written;
  ASSERT_TRUE(surface->Write(written.file));
  const Bytes bytes = written.Contents();
  // "ISRFST" 2.1, its "MUID" first, then "IVSTLB" with the mesh record, and the own fields last.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8),
            (Bytes{'I', 'S', 'R', 'F', 'S', 'T', 2, 1}));
  // A chunk header takes 12 bytes: six for the name, two for the version and four for the length.
  // The "MUID" chunk adds 8 bytes of id, so it fills 12 to 32 and the next chunk starts at 32.
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 32),
            Chunk("MUID", 2, 0, U32(21) + U32(22)));
  EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 40),
            (Bytes{'I', 'V', 'S', 'T', 'L', 'B', 2, 1}));
  // 22 bytes: the header of 12, "High" with its length in 6, and the mask index in 4.
  EXPECT_EQ(Tail(bytes, 22), Chunk("DATA", 2, 1, Text("High") + U32(3)));
  // Write has noted where in the stream the mesh record begins. The value is copied now because
  // the surface is released before it is compared again.
  const uint32_t at = surface->meshPosition;
  // The explicit length of 6 keeps the zero byte in the comparison; without it the string would
  // end after "IVSTL".
  EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 6), std::string("IVSTL\0", 6));

  object = MObjectRef();
  MemStream in(bytes);
  MObjectRef read;
  ASSERT_TRUE(read.ReadObject(in.file));
  IVSrf* back = IVSrf::From(read);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetQuality() == "High");
  EXPECT_EQ(back->maskIndex, 3u);
  // Reading restored the fields and the mesh position but no triangles, in line with
  // loadMeshOnRead being 0 by default.
  EXPECT_FALSE(back->IsMeshLoaded());
  EXPECT_EQ(back->meshPosition, at);
  // The same stream has to be at hand, since the position kept by the surface is an offset into
  // it.
  ASSERT_TRUE(back->ReadMeshFromFile(in.file));
  EXPECT_EQ(back->GetMesh().TriangleCount(), 12);

  // A duplicate lives on its own.
  MObjectRef copy;
  copy.AssignObject(back->CreateNew());
  ASSERT_NE(IVSrf::From(copy), nullptr);
  EXPECT_TRUE(IVSrf::From(copy)->GetQuality() == "High");
  EXPECT_EQ(IVSrf::From(copy)->maskIndex, 3u);
  // Releasing the copy must not take the original's triangles or its section's source with it, as
  // it would if the two shared them.
  copy = MObjectRef();
  EXPECT_EQ(back->GetMesh().TriangleCount(), 12);
  EXPECT_EQ(back->GetSection().GetDependencyCount(), 1u);
}

TEST(IVSrfTest, OldAndMalformedRecords) {
  const Bytes mesh = OneTriangleStream();
  // One byte short, so the mesh read has to fail at its very end, after the index has already been
  // read.
  const Bytes cut(mesh.begin(), mesh.end() - 1);
  // Two colours of four bytes each; the first becomes surfaceColor, and the second is not checked
  // here.
  const Bytes colours = Bytes{1, 2, 3, 16, 4, 5, 6, 16};
  // In 1.0 the index alone stands for name and colour: 5 gives "Red", while 16 and 0xFFFFFFFF are
  // kept as the index but change neither. 1.1 stores name and colours itself. DATA 2.0 holds just
  // the index, 2.1 the quality before it. Fields are taken together or not at all: with "Low"
  // present but the index missing, the quality stays "Unknown".
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    const char* quality;
    uint32_t index;
    const char* objectName;
    MColor colour;
    bool loaded;
  } cases[] = {
      {"1.0 index 5", Chunk("ISRFST", 1, 0, U32(5) + mesh), true, "Unknown", 5, "Red",
       MColor(255, 64, 64, 16), true},
      {"1.0 index 16", Chunk("ISRFST", 1, 0, U32(16) + mesh), true, "Unknown", 16, "old",
       MColor(255, 255, 255, 16), true},
      {"1.0 index far beyond", Chunk("ISRFST", 1, 0, U32(0xFFFFFFFF) + mesh), true, "Unknown",
       0xFFFFFFFF, "old", MColor(255, 255, 255, 16), true},
      {"1.1", Chunk("ISRFST", 1, 1, U32(2) + Text("bone") + colours + mesh), true, "Unknown", 2,
       "bone", MColor(1, 2, 3, 16), true},
      {"1.2", Chunk("ISRFST", 1, 2, U32(2) + mesh), false, "Unknown", 0, "old",
       MColor(255, 255, 255, 16), false},
      {"1.0 mesh cut short", Chunk("ISRFST", 1, 0, U32(5) + cut), false, "Unknown", 0, "old",
       MColor(255, 255, 255, 16), false},
      {"1.1 name beyond the record", Chunk("ISRFST", 1, 1, U32(2) + Bytes{200, 0, 'a'}), false,
       "Unknown", 0, "old", MColor(255, 255, 255, 16), false},
      {"DATA 2.0", Chunk("ISRFST", 2, 1, Chunk("DATA", 2, 0, U32(7))), true, "Unknown", 7, "old",
       MColor(255, 255, 255, 16), false},
      {"DATA 2.1", Chunk("ISRFST", 2, 1, Chunk("DATA", 2, 1, Text("Low") + U32(7))), true, "Low",
       7, "old", MColor(255, 255, 255, 16), false},
      {"DATA 2.1 quality beyond the chunk",
       Chunk("ISRFST", 2, 1, Chunk("DATA", 2, 1, Bytes{9, 0, 'L', 'o', 'w'})), false, "Unknown", 0,
       "old", MColor(255, 255, 255, 16), false},
      {"DATA 2.1 without the index", Chunk("ISRFST", 2, 1, Chunk("DATA", 2, 1, Text("Low"))),
       false, "Unknown", 0, "old", MColor(255, 255, 255, 16), false},
      {"flat 0.0", Chunk("ISRFST", 0, 0, U32(5) + mesh), false, "Unknown", 0, "old",
       MColor(255, 255, 255, 16), false},
  };
  for (const Case& c : cases) {
    MObjectRef object("IVSrf");
    IVSrf* surface = IVSrf::From(object);
    // A name none of the records contains, so "old" afterwards means that Read left the name
    // alone.
    surface->SetName("old");
    MemStream in(c.record);
    EXPECT_EQ(surface->Read(in.file), c.result) << c.name;
    EXPECT_TRUE(surface->GetQuality() == c.quality) << c.name;
    EXPECT_EQ(surface->maskIndex, c.index) << c.name;
    EXPECT_STREQ(surface->GetName().c_str(), c.objectName) << c.name;
    EXPECT_EQ(surface->surfaceColor, c.colour) << c.name;
    EXPECT_EQ(surface->IsMeshLoaded(), c.loaded) << c.name;
    if (c.loaded) {
      EXPECT_EQ(surface->GetMesh().TriangleCount(), 1) << c.name;
    }
  }
}

TEST(IVSTLLinkTest, ImportRecordAndDeferredMesh) {
  MObjectRef object = MUID::FindOrCreate({31, 32}, &IVSTLLink::classIVSTLLink);
  IVSTLLink* link = IVSTLLink::From(object);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetPassMask(), 7);
  EXPECT_EQ(link->surfaceColor, MColor(204, 255, 255, 16));
  EXPECT_EQ(link->secondColor, MColor(255, 64, 64, 16));
  EXPECT_FALSE(link->IsMeshLoaded());
  float box[6];
  link->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  // Without a mesh the box is empty, and its lower x bound keeps the starting value of a minimum
  // search.
  EXPECT_EQ(box[0], FLT_MAX);

  test_files::ScratchDirectory dir;
  const std::string path = dir.File("part.stl");
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
  MString error;
  ASSERT_TRUE(SaveStlFile(cube, path.c_str(), error));
  link->SetName("before");
  // A failed import must change neither the name nor the loaded state; a successful one names the
  // link after the full path it was given.
  EXPECT_FALSE(link->LoadFile(dir.File("missing.stl").c_str()));
  EXPECT_STREQ(link->GetName().c_str(), "before");
  EXPECT_FALSE(link->IsMeshLoaded());
  ASSERT_TRUE(link->LoadFile(path.c_str()));
  EXPECT_STREQ(link->GetName().c_str(), path.c_str());
  EXPECT_TRUE(link->IsMeshLoaded());

  MemStream written;
  ASSERT_TRUE(link->Write(written.file));
  const Bytes bytes = written.Contents();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8),
            (Bytes{'S', 'T', 'L', 'I', 'N', 'K', 2, 1}));
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 32),
            Chunk("MUID", 2, 0, U32(31) + U32(32)));
  // Just the 12 header bytes: the link has no fields of its own to store.
  EXPECT_EQ(Tail(bytes, 12), Chunk("DATA", 1, 0, {}));
  const uint32_t at = link->meshPosition;

  object = MObjectRef();
  MemStream in(bytes);
  MObjectRef read;
  ASSERT_TRUE(read.ReadObject(in.file));
  IVSTLLink* back = IVSTLLink::From(read);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->IsMeshLoaded());
  EXPECT_EQ(back->meshPosition, at);
  // The link's own DATA is empty, so the name has come back through the nested base part.
  EXPECT_STREQ(back->GetName().c_str(), path.c_str());

  // A flat header reads as success with nothing read; no "IVSTLB" leaves the base part.
  for (const Bytes& record : {Chunk("STLINK", 1, 0, Bytes{1, 2, 3}),
                              Chunk("STLINK", 0, 0, {}), Chunk("STLINK", 2, 1, Chunk("DATA", 1, 0, {}))}) {
    MObjectRef fresh("IVSTLLink");
    MemStream stream(record);
    // Unlike the surface, which refuses a flat 0.0 record, the link accepts it. The payload 1, 2,
    // 3 would not make a valid mesh, so success also shows that it is not parsed.
    EXPECT_TRUE(IVSTLLink::From(fresh)->Read(stream.file));
    EXPECT_FALSE(IVSTLLink::From(fresh)->IsMeshLoaded());
  }
}

}  // namespace
