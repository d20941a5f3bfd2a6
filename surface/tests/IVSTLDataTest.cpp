// The triangle-mesh object: its record byte for byte and the malformed forms, loading STL files,
// and what it draws in 3D (through an engine that notes the calls) and on slice views (on a
// memory device context).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/MUID.h"
#include "foundation/tests/RecordBytes.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "surface/files/StlFile.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVSTLData.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/MeshObjectFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_objects::ColourEngine;
using mesh_objects::DependentPart;
using mesh_objects::OneTriangleStream;
using vx::platform::testing::Canvas;

// Pins down what a mesh object does with a mesh small enough to count by hand: a single triangle,
// or a cube of 12 triangles. Objects and records are held through MObjectRef. A drawing test takes
// its record from CreatePar, adjusts it through Par and passes it with an engine to Draw3D or
// Draw2D, then judges the calls noted or the pixels left behind. Triangles added by hand bring no
// feature lines with them, so a test about edges or borders calls UpdateTopology first, while
// reading a record or loading an STL file has to build the lines itself.
void AddOneTriangle(MTriangleMesh& mesh) {
  // A right triangle with legs of 10 units in the plane z = 0. No edge has a neighbour, so after
  // UpdateTopology all three are border edges, which is where the later counts of 3 come from.
  mesh.AddTriangle(mesh.AddVertex(0, 0, 0), mesh.AddVertex(10, 0, 0), mesh.AddVertex(0, 10, 0));
}

// A new mesh object holding a cube of side 100, its feature lines built.
MObjectRef CubeObject() {
  // UpdateTopology has to follow BuildCube, because it derives the lines from the triangles
  // present at that moment.
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  mesh_fixtures::BuildCube(data->GetMesh(), 0, 0, 0, 100);
  data->GetMesh().UpdateTopology(30.0f);
  return object;
}

// The reference points into the object that the MObjectRef holds, so the record must outlive it.
// There is no null check: pass only records that CreatePar or CreateNew of this class returned.
IVParSTLData& Par(MObjectRef& record) { return *IVParSTLData::From(record.GetObject()); }

// Counts line segments over all lists. An open list of n nodes has n - 1 segments, and a closed
// one has one more, back to its start: the triangle's border of 3 nodes gives 3 - 1 + 1 = 3.
// Draw3D is expected to issue one DrawLine per segment, so this is also the expected call count.
uint32_t Segments(const MMeshEdgeLines& lines) {
  uint32_t n = 0;
  for (const MNodeList* l = lines.Lines().first; l != nullptr; l = l->nextList)
    n += l->count - 1 + (l->closed != 0 ? 1 : 0);
  return n;
}

TEST(IVSTLDataTest, RegistrationAndTheRecordOfCreatePar) {
  EXPECT_STREQ(IVSTLData::classIVSTLData.GetTag(), "IVSTL");
  EXPECT_EQ(IVSTLData::classIVSTLData.GetMajor(), 1);
  EXPECT_EQ(IVSTLData::classIVSTLData.GetMinor(), 0);
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetPassMask(), 3);
  EXPECT_NE(IVDependency::From(object), nullptr);
  // Starting from ones proves that the call really writes all six values. An empty mesh gives a
  // box of zeros here, unlike the unloaded IVSTLBased mesh, whose box is inverted with its minimum
  // at FLT_MAX.
  float box[6] = {1, 1, 1, 1, 1, 1};
  data->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  for (float v : box) EXPECT_EQ(v, 0.0f);

  MObjectRef record = data->CreatePar();
  IVParSTLData& par = Par(record);
  const MColor triangle[5] = {MColor(0, 0, 0), MColor(64, 64, 64), MColor(192, 192, 192),
                              MColor(64, 0, 0), MColor(192, 0, 0)};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(par.colors[k], triangle[k]) << k;
  EXPECT_EQ(par.count, 1);
  EXPECT_EQ(par.lineColor, MColor(255, 255, 255));
  EXPECT_EQ(par.surfaceLineColor, MColor(0, 0, 0));
  EXPECT_EQ(par.boxColor, MColor(255, 255, 0));
  EXPECT_EQ(par.borderColor, MColor(255, 255, 0));
  EXPECT_EQ(par.displayMode, 1);
  EXPECT_EQ(par.showBorders, 0);
  EXPECT_EQ(par.bordersIn3D, 0);
  EXPECT_EQ(par.hidden, 0);
  // The copy keeps every part and field.
  par.displayMode = 8;
  par.IVParClip::enabled = 0;
  MObjectRef copy;
  // displayMode now differs from its default of 1, so a CreateNew that merely built a fresh record
  // would fail the checks below.
  copy.AssignObject(par.CreateNew());
  EXPECT_EQ(Par(copy).displayMode, 8);
  EXPECT_EQ(Par(copy).IVParClip::enabled, 0);
  EXPECT_EQ(Par(copy).boxColor, MColor(255, 255, 0));
}

TEST(IVSTLDataTest, TheRecordByteForByteAndReadBack) {
  // A fixed identity makes the "MUID" chunk predictable, so the whole record can be compared byte
  // for byte.
  MObjectRef object = MUID::FindOrCreate({1, 2}, &IVSTLData::classIVSTLData);
  IVSTLData* data = IVSTLData::From(object);
  ASSERT_NE(data, nullptr);
  data->SetName("tri");
  AddOneTriangle(data->GetMesh());
  // The outer chunk carries version 2.1, the nested form, while "DATA" carries 1.0, the version
  // the class registers. The order is part of the format: identity, dependency part with the name,
  // then the mesh.
  const Bytes expected =
      Chunk("IVSTL", 2, 1,
            Chunk("MUID", 2, 0, U32(1) + U32(2)) + DependentPart("tri") +
                Chunk("DATA", 1, 0, OneTriangleStream()));
  MemStream written;
  ASSERT_TRUE(object.GetObject()->Write(written.file));
  EXPECT_EQ(written.Contents(), expected);

  // Lets go of the written object before reading, so that the name and the triangle found
  // afterwards must come from the bytes.
  object = MObjectRef();
  MemStream stream(expected);
  MObjectRef read;
  ASSERT_TRUE(read.ReadObject(stream.file));
  IVSTLData* back = IVSTLData::From(read);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetName() == "tri");
  const MTriangleMesh& mesh = back->GetMesh();
  EXPECT_EQ(mesh.TriangleCount(), 1);
  EXPECT_TRUE(mesh.Flags().Bit0());
  // The feature lines match the read mesh: one closed border of three edges.
  ASSERT_EQ(mesh.BorderEdgeLines().Count(), 1u);
  // Nothing in this test calls UpdateTopology, so these lines can only have been built by the
  // read.
  EXPECT_EQ(Segments(mesh.BorderEdgeLines()), 3u);
  EXPECT_EQ(mesh.Box().maxX, 10);
}

TEST(IVSTLDataTest, MalformedAndOlderRecords) {
  const Bytes stream = OneTriangleStream();
  const Bytes cut(stream.begin(), stream.end() - 1);
  const Bytes withoutIndices(stream.begin(), stream.end() - 3);
  // A chunk whose header starts with the three missing index bytes: a reader that ran past its
  // "DATA" chunk would find a whole mesh.
  const Bytes indexLikeChunk = Bytes{0, 2, 1, 0, 0, 0, 1, 0} + U32(0);
  // The triangle count tells how far a read got. 12 means the old cube was never touched, either
  // because the record was refused before its mesh or because it held no mesh data of a known
  // version, which still counts as success. 0 means reading the mesh had begun, dropped the cube
  // and then failed. 1 means the cube was replaced. So "flat 0.0" leaves 12, but "flat 1.0 cut
  // short" leaves 0.
  struct Case {
    const char* name;
    Bytes record;
    bool result;
    int32_t triangles;  // afterwards; the object starts with a cube of 12
  } cases[] = {
      {"nested", Chunk("IVSTL", 2, 1, DependentPart("a") + Chunk("DATA", 1, 0, stream)), true, 1},
      {"flat 1.0", Chunk("IVSTL", 1, 0, stream), true, 1},
      {"flat 0.0", Chunk("IVSTL", 0, 0, stream), false, 12},
      {"flat 1.0 cut short", Chunk("IVSTL", 1, 0, cut), false, 0},
      {"no DATA", Chunk("IVSTL", 2, 1, DependentPart("a")), true, 12},
      {"DATA 2.0", Chunk("IVSTL", 2, 1, DependentPart("a") + Chunk("DATA", 2, 0, stream)), true,
       12},
      {"no IVDEPD", Chunk("IVSTL", 2, 1, Chunk("DATA", 1, 0, stream)), true, 1},
      {"IVDEPD 1.0 passed over",
       Chunk("IVSTL", 2, 1, Chunk("IVDEPD", 1, 0, Bytes{1, 2, 3}) + Chunk("DATA", 1, 0, stream)),
       true, 1},
      {"damaged IVDEPD",
       Chunk("IVSTL", 2, 1, Chunk("IVDEPD", 2, 1, Bytes{1, 2, 3}) + Chunk("DATA", 1, 0, stream)),
       false, 12},
      {"DATA cut short", Chunk("IVSTL", 2, 1, Chunk("DATA", 1, 0, cut)), false, 0},
      {"mesh read only within DATA",
       Chunk("IVSTL", 2, 1, Chunk("DATA", 1, 0, withoutIndices) + indexLikeChunk), false, 0},
      {"DATA longer than the record",
       Chunk("IVSTL", 2, 1, ChunkWithLength("DATA", 1, 0, 4000, stream)), false, 12},
      {"wrong tag", Chunk("IVSEC", 2, 1, Chunk("DATA", 1, 0, stream)), false, 12},
      {"header only", Bytes{'I', 'V', 'S', 'T', 'L', 0, 2}, false, 12},
  };
  for (const Case& c : cases) {
    // Each case needs its own cube, since an earlier read may have emptied or replaced the mesh.
    MObjectRef object = CubeObject();
    IVSTLData* data = IVSTLData::From(object);
    MemStream in(c.record);
    EXPECT_EQ(data->Read(in.file), c.result) << c.name;
    EXPECT_EQ(data->GetMesh().TriangleCount(), c.triangles) << c.name;
  }
}

TEST(IVSTLDataTest, ReadMeshDataOnlyForItsVersion) {
  const Bytes stream = OneTriangleStream();
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  MemStream other(stream);
  // Major version 2 is refused before a byte is consumed, so the position stays at 0 and a caller
  // can still skip the chunk.
  EXPECT_FALSE(data->ReadMeshData(other.file, 2, 1, uint32_t(stream.size())));
  EXPECT_EQ(other.file.Tell(), 0);
  MemStream same(stream);
  // Minor version 1 is accepted although the class registers 1.0: here the major version decides.
  EXPECT_TRUE(data->ReadMeshData(same.file, 1, 1, uint32_t(stream.size())));
  EXPECT_EQ(data->GetMesh().TriangleCount(), 1);
  EXPECT_TRUE(data->GetMesh().Flags().Bit0());
  // The bytes named must be there.
  MemStream short_(stream);
  EXPECT_FALSE(data->ReadMeshData(short_.file, 1, 1, uint32_t(stream.size()) + 1));
}

TEST(IVSTLDataTest, LoadingStlFiles) {
  test_files::ScratchDirectory dir;
  ASSERT_TRUE(dir.IsReady());
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
  MString error;
  const std::string good = dir.File("cube.stl");
  ASSERT_TRUE(SaveStlFile(cube, good.c_str(), error));

  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  EXPECT_TRUE(data->LoadSTLFile(good.c_str()));
  EXPECT_EQ(data->GetMesh().TriangleCount(), 12);
  // The mesh takes the path it was loaded from as its name.
  EXPECT_STREQ(data->GetMesh().Name(), good.c_str());
  EXPECT_TRUE(data->GetMesh().Flags().Bit0());
  // A cube has sharp edges but no open border, so the two counts together show that the load built
  // the lines and joined the triangles along their shared edges.
  EXPECT_GT(data->GetMesh().SharpEdgeLines().Count(), 0u);
  EXPECT_EQ(data->GetMesh().BorderEdgeLines().Count(), 0u);
  EXPECT_EQ(data->GetMesh().Box().maxZ, 10000);

  // A truncated file is a failed load that keeps the mesh.
  const std::string cut = dir.File("cut.stl");
  std::filesystem::copy_file(good, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 20);
  MObjectRef other("IVSTLData");
  IVSTLData* kept = IVSTLData::From(other);
  AddOneTriangle(kept->GetMesh());
  EXPECT_FALSE(kept->LoadSTLFile(cut.c_str(), &error));
  EXPECT_GT(error.GetLength(), 0);
  EXPECT_EQ(kept->GetMesh().TriangleCount(), 1);
  // The name changes even though the load failed: the mesh keeps its old triangle but now bears
  // the path of the file that was tried.
  EXPECT_STREQ(kept->GetMesh().Name(), cut.c_str());

  // A missing file, its path cut to 258 characters as the name.
  const std::string longPath = dir.File(std::string(300, 'n'));
  EXPECT_FALSE(kept->LoadSTLFile(longPath.c_str()));
  EXPECT_EQ(std::string(kept->GetMesh().Name()), longPath.substr(0, 258));
  EXPECT_EQ(kept->GetMesh().TriangleCount(), 1);
}

// Mode 1 draws faces, mode 2 the sharp edges, mode 3 both and mode 8 neither. One line colour is
// applied in every mode, even where no line follows.
TEST(IVSTLDataTest, Draw3DByDisplayMode) {
  struct Case {
    int16_t mode;
    uint8_t hidden;
    bool triangles, lines;
    MColor lineColour;
  } cases[] = {
      {1, 0, true, false, MColor(0, 0, 0)},
      {2, 0, false, true, MColor(255, 255, 255)},
      {3, 0, true, true, MColor(0, 0, 0)},
      {8, 0, false, false, MColor(0, 0, 0)},
  };
  MObjectRef object = CubeObject();
  IVSTLData* data = IVSTLData::From(object);
  const uint32_t sharp = Segments(data->GetMesh().SharpEdgeLines());
  // Guards the comparison below: with no sharp lines, the expected DrawLine count would be 0 and
  // modes 2 and 3 would prove nothing. A cube has 12 edges, so 12 is the least to expect.
  ASSERT_GE(sharp, 12u);
  for (Case& c : cases) {
    MObjectRef record = data->CreatePar();
    Par(record).displayMode = c.mode;
    // A colour unlike any default shows which modes use this field. Only mode 3 does: mode 2 keeps
    // the white lineColor, and modes 1 and 8 stay black instead of turning to (1, 2, 3).
    Par(record).surfaceLineColor = MColor(1, 2, 3);
    if (c.mode == 3) c.lineColour = MColor(1, 2, 3);
    ColourEngine engine;
    EXPECT_TRUE(data->Draw3D(engine, &Par(record))) << c.mode;
    EXPECT_EQ(engine.Count("DrawTriangle"), c.triangles ? 12 : 0) << c.mode;
    EXPECT_EQ(engine.Count("DrawLine"), c.lines ? int(sharp) : 0) << c.mode;
    ASSERT_EQ(engine.lineColours.size(), 1u) << c.mode;
    EXPECT_EQ(engine.lineColours[0], c.lineColour) << c.mode;
    // Without marked triangles no other triangle colours are applied.
    EXPECT_EQ(engine.faceColours.size(), 1u) << c.mode;
    Par(record).hidden = 1;
    ColourEngine quiet;
    // Hidden counts as success, not as a refusal: the result is true and the engine gets no call
    // at all.
    EXPECT_TRUE(data->Draw3D(quiet, &Par(record)));
    EXPECT_TRUE(quiet.calls.empty()) << c.mode;
  }
}

TEST(IVSTLDataTest, MarkedTrianglesSwitchColoursOnlyWhereTheMarksChange) {
  MObjectRef object = CubeObject();
  IVSTLData* data = IVSTLData::From(object);
  // Marks 0 1 0 1 ... on the first eight, then four marked in a row.
  int i = 0;
  for (MTriangle* t = data->GetMesh().LiveTriangles().Head(); t != nullptr; t = t->next, ++i)
    if ((i < 8 && i % 2 == 1) || i >= 8) t->SetMarked();
  MObjectRef record = data->CreatePar();
  ColourEngine engine;
  ASSERT_TRUE(data->Draw3D(engine, &Par(record)));
  const MColor grey(7, 7, 7), green(0, 192, 0), record3(192, 192, 192);
  // One entry per change, not per triangle. Triangle 0 takes the record's colour, triangles 1 to 7
  // alternate green and grey, and 8 to 11 are marked like 7, so they add nothing: 1 + 7 = 8
  // entries. Going back to unmarked gives (7, 7, 7), not the record's 192 grey.
  const std::vector<MColor> expected = {record3, green, grey, green, grey, green, grey, green};
  EXPECT_EQ(engine.faceColours, expected);
  // Seven switches, yet the parameters are fetched from the engine only once.
  EXPECT_EQ(engine.Count("GetDrawParameters"), 1);
  EXPECT_EQ(engine.Count("DrawTriangle"), 12);

  // An engine refusing the marked colours stops the drawing there.
  struct Refuse : ColourEngine {
    bool SetDrawParameters(IVPar& r, uint8_t f) override {
      // The base call comes first so that the colour is noted before the size is tested. The first
      // colour makes the size 1 and passes; the second makes it 2 and is refused, so only triangle
      // 0 is drawn.
      return ColourEngine::SetDrawParameters(r, f) && faceColours.size() < 2;
    }
  } refuse;
  EXPECT_FALSE(data->Draw3D(refuse, &Par(record)));
  EXPECT_EQ(refuse.Count("DrawTriangle"), 1);
  ColourEngine none;
  none.answer = false;
  EXPECT_FALSE(data->Draw3D(none, &Par(record)));
  EXPECT_EQ(none.Count("DrawTriangle"), 0);
}

TEST(IVSTLDataTest, BorderLinesEitherIn3DOrOnSlices) {
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  AddOneTriangle(data->GetMesh());
  // Without this the mesh would have no border lines, and the cases that expect drawing would
  // fail.
  data->GetMesh().UpdateTopology(30.0f);
  for (uint8_t in3D : {0, 1}) {
    for (int16_t mode : {1, 8}) {
      MObjectRef record = data->CreatePar();
      Par(record).showBorders = 1;
      Par(record).bordersIn3D = in3D;
      // Cyan keeps the borders apart from the box, which is yellow by default and is what mode 8
      // draws on a slice.
      Par(record).borderColor = MColor(0, 255, 255);
      Par(record).displayMode = mode;
      ColourEngine engine;
      ASSERT_TRUE(data->Draw3D(engine, &Par(record)));
      // bordersIn3D chooses one place or the other, never both, and mode 8 suppresses the borders
      // in both. onSlice below is the same rule with the flag reversed.
      const bool drawn = in3D != 0 && mode != 8;
      EXPECT_EQ(engine.Count("DrawLine"), drawn ? 3 : 0) << int(in3D) << " " << mode;
      // The border colour is applied after the other line colour, hence the last entry.
      if (drawn) EXPECT_EQ(engine.lineColours.back(), MColor(0, 255, 255));
      Canvas canvas(64, 64);
      ASSERT_TRUE(data->Draw2D(engine, &Par(record), canvas.dc(), 2));
      const bool onSlice = in3D == 0 && mode != 8;
      int cyan = 0;
      for (uint32_t p : canvas.Pixels()) cyan += p == 0x00FFFF;
      EXPECT_EQ(cyan > 0, onSlice) << int(in3D) << " " << mode;
    }
  }
}

TEST(IVSTLDataTest, SliceViewDevicePoints) {
  // A border vertex and a box corner at (10.9, 20.9): the border at (10, 21), the box at (10, 20).
  MObjectRef object("IVSTLData");
  IVSTLData* data = IVSTLData::From(object);
  MTriangleMesh& mesh = data->GetMesh();
  mesh.AddTriangle(mesh.AddVertex(109, 209, 0), mesh.AddVertex(509, 209, 0),
                   mesh.AddVertex(109, 509, 0));
  mesh.UpdateTopology(30.0f);
  ColourEngine engine;
  // Brings 109 to 10.9, 209 to 20.9 and 509 to 50.9, fractions high enough that cutting off and
  // rounding land on different pixels.
  engine.chain[IVEngine::kObjectToDevice].SetScaling(0.1f, 0.1f, 0.1f, 0, 0, 0);
  MObjectRef record = data->CreatePar();
  Par(record).showBorders = 1;
  Canvas borders(64, 64);
  ASSERT_TRUE(data->Draw2D(engine, &Par(record), borders.dc(), 2));
  const uint32_t yellow = 0xFFFF00, white = 0xFFFFFF;
  // Column 30 crosses the horizontal leg and row 40 below crosses the vertical one, both well away
  // from the slanted side, which passes near (30.9, 35.9). White on either side in rows 20 and 22
  // shows a line one pixel wide.
  EXPECT_EQ(borders.At(30, 21), yellow);
  EXPECT_EQ(borders.At(30, 20), white);
  EXPECT_EQ(borders.At(30, 22), white);
  EXPECT_EQ(borders.At(10, 40), yellow);
  EXPECT_EQ(borders.At(9, 40), white);
  vx::platform::testing::SavePicture(borders.hdc(), "mesh_borders_slice.png");

  // Borders and box share the same default yellow, so the borders are switched off to make sure
  // that yellow pixels belong to the box.
  Par(record).showBorders = 0;
  Par(record).displayMode = 8;
  Canvas box(64, 64);
  ASSERT_TRUE(data->Draw2D(engine, &Par(record), box.dc(), 2));
  // The 2-pixel pen covers the row of the corner and one beside it, never row 22.
  EXPECT_EQ(box.At(30, 20), yellow);
  EXPECT_EQ(box.At(30, 22), white);
  EXPECT_EQ(box.At(30, 17), white);
  vx::platform::testing::SavePicture(box.hdc(), "mesh_box_slice.png");
  Par(record).hidden = 1;
  Canvas nothing(64, 64);
  ASSERT_TRUE(data->Draw2D(engine, &Par(record), nothing.dc(), 2));
  for (uint32_t p : nothing.Pixels()) ASSERT_EQ(p, white);
}

TEST(IVSTLDataTest, ApplyTransformRefusesWhatLeavesTheRange) {
  MObjectRef object = CubeObject();
  IVSTLData* data = IVSTLData::From(object);
  MTransform scale;
  // A different factor for each axis exposes swapped axes: 100 becomes 200, 300 and 400.
  scale.SetScaling(2.0f, 3.0f, 4.0f, 0, 0, 0);
  ASSERT_TRUE(data->ApplyTransform(scale));
  EXPECT_EQ(data->GetMesh().Box().maxX, 200);
  EXPECT_EQ(data->GetMesh().Box().maxY, 300);
  EXPECT_EQ(data->GetMesh().Box().maxZ, 400);
  MTransform far;
  // 200 * 1e8 is 2e10, far beyond the roughly 2.1e9 that a signed 32-bit integer can hold.
  far.SetScaling(1e8f, 1.0f, 1.0f, 0, 0, 0);
  EXPECT_FALSE(data->ApplyTransform(far));
  MTransform nan;
  // NaN needs its own case, because every ordered comparison with it is false and a test for "too
  // large" alone would let it through.
  nan.SetScaling(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 0, 0, 0);
  EXPECT_FALSE(data->ApplyTransform(nan));
  // Still 200 from the first scaling: a refused transform must leave the mesh as it was.
  EXPECT_EQ(data->GetMesh().Box().maxX, 200);
}

TEST(IVSTLDataTest, CreateNewCopiesTheMesh) {
  MObjectRef object = CubeObject();
  IVSTLData* data = IVSTLData::From(object);
  data->SetName("cube");
  MObjectRef copy;
  copy.AssignObject(data->CreateNew());
  IVSTLData* other = IVSTLData::From(copy);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, data);
  EXPECT_TRUE(other->GetName() == "cube");
  EXPECT_EQ(other->GetMesh().TriangleCount(), 12);
  EXPECT_EQ(other->GetMesh().Box().maxX, 100);
  EXPECT_EQ(Segments(other->GetMesh().SharpEdgeLines()),
            Segments(data->GetMesh().SharpEdgeLines()));
  // Emptying the source shows that the copy owns its triangles and does not share them.
  data->GetMesh().Clear();
  EXPECT_EQ(other->GetMesh().TriangleCount(), 12);
}

}  // namespace
