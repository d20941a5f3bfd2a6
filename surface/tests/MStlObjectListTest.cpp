/*
 * Exercises a list of triangle meshes that is filled from STL files and can save one of them by
 * index. The fixture gives each test a temporary directory, writes cubes or raw bytes into it and
 * collects message boxes, so warnings can be compared as text. A loaded mesh goes to the head of
 * the list, so order and index run from the newest to the oldest. The box of the list is the union
 * of its meshes' boxes, and a failed load leaves the list empty if it was empty before.
 */
#include "surface/mesh/MStlObjectList.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/MString.h"
#include "platform/MessageBoxService.h"
#include "surface/files/StlFile.h"
#include "surface/tests/MeshFixtures.h"

namespace {

namespace fs = std::filesystem;
using mesh_fixtures::BuildCube;

class MStlObjectListTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the directory
  // name is taken from that buffer only after the call.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "stl-list-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const char* name) const { return (fs::path(dir_) / name).string(); }

  // A binary STL of a cube at (x0, y0, z0) with the given edge.
  std::string WriteCube(const char* name, int32_t x0, int32_t y0, int32_t z0, int32_t side) {
    // The helpers report with EXPECT because the ASSERT macros return without a value, which a
    // function returning a string does not allow.
    MTriangleMesh mesh;
    BuildCube(mesh, x0, y0, z0, side);
    const std::string path = PathOf(name);
    MString error;
    EXPECT_TRUE(SaveStlFile(mesh, path.c_str(), error)) << error.c_str();
    return path;
  }

  std::string WriteBytes(const char* name, const std::string& bytes) {
    const std::string path = PathOf(name);
    // Binary mode keeps the length exactly as given; the tests for refused files depend on it.
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  std::string dir_;
  // The sink has to be declared before the scope that refers to it. Members are destroyed in
  // reverse order, so the scope ends while the sink still exists.
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scope_{boxes_};
};

TEST_F(MStlObjectListTest, ANewListIsEmptyAndAnEmptyBoxIsInverted) {
  MStlObjectList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.FindFirstSelected(), nullptr);
  // With no mesh to merge, the box keeps its inverted start values, which differ from the zeros
  // that Clear leaves.
  list.UpdateBox();
  EXPECT_EQ(list.Box().minX, INT32_MAX);
  EXPECT_EQ(list.Box().minY, INT32_MAX);
  EXPECT_EQ(list.Box().minZ, INT32_MAX);
  EXPECT_EQ(list.Box().maxX, INT32_MIN);
  EXPECT_EQ(list.Box().maxY, INT32_MIN);
  EXPECT_EQ(list.Box().maxZ, INT32_MIN);
}

TEST_F(MStlObjectListTest, TheSecondFileLoadedStandsAtTheHeadAndTheBoxIsTheUnion) {
  const std::string a = WriteCube("a.stl", 0, 0, 0, 10000);
  const std::string b = WriteCube("b.stl", -5000, 20000, 3000, 2000);
  MStlObjectList list;
  ASSERT_TRUE(list.LoadStl(a.c_str()));
  ASSERT_TRUE(list.LoadStl(b.c_str()));
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(list.Count(), 2);
  MTriangleMesh* head = list.GetFirst();
  ASSERT_NE(head, nullptr);
  // A mesh is named after the full path it was loaded from.
  EXPECT_STREQ(head->Name(), b.c_str());
  MTriangleMesh* second = MStlObjectList::GetNext(head);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->Name(), a.c_str());
  EXPECT_EQ(MStlObjectList::GetNext(second), nullptr);
  EXPECT_EQ(head->TriangleCount(), 12);
  // Loading marks a mesh as selected without any further call.
  EXPECT_TRUE(MStlObjectList::IsSelected(head));
  EXPECT_TRUE(MStlObjectList::IsSelected(second));
  const MMeshBox& box = list.Box();
  // The second cube spans -5000 to -3000 in x, 20000 to 22000 in y and 3000 to 5000 in z. It
  // therefore widens only minX and maxY; the other limits come from the first cube.
  EXPECT_EQ(box.minX, -5000);
  EXPECT_EQ(box.maxX, 10000);
  EXPECT_EQ(box.minY, 0);
  EXPECT_EQ(box.maxY, 22000);
  EXPECT_EQ(box.minZ, 0);
  EXPECT_EQ(box.maxZ, 10000);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.Box().minX, 0);
  EXPECT_EQ(list.Box().maxZ, 0);
}

TEST_F(MStlObjectListTest, TheSelectionWalkPassesOverUnselectedMeshes) {
  MStlObjectList list;
  for (const char* name : {"1.stl", "2.stl", "3.stl"}) {
    ASSERT_TRUE(list.LoadStl(WriteCube(name, 0, 0, 0, 1000).c_str()));
  }
  // The file loaded last is at the head, so the walk meets 3.stl, 2.stl and 1.stl in that order.
  MTriangleMesh* m3 = list.GetFirst();
  MTriangleMesh* m2 = MStlObjectList::GetNext(m3);
  MTriangleMesh* m1 = MStlObjectList::GetNext(m2);
  // Bit 0 of the flags is the selection.
  m3->Flags().SetBit0(false);
  m1->Flags().SetBit0(false);
  EXPECT_EQ(list.FindFirstSelected(), m2);
  // The search starts behind the mesh passed in, so m2 does not find itself although it is
  // selected.
  EXPECT_EQ(MStlObjectList::FindNextSelected(m2), nullptr);
  m1->Flags().SetBit0(true);
  EXPECT_EQ(MStlObjectList::FindNextSelected(m2), m1);
}

TEST_F(MStlObjectListTest, AnAsciiFileIsReadAsText) {
  const std::string path = WriteBytes("t.stl",
                                      "solid t\n"
                                      "facet normal 0 0 1\n outer loop\n"
                                      "  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
                                      " endloop\nendfacet\nendsolid t\n");
  MStlObjectList list;
  ASSERT_TRUE(list.LoadStl(path.c_str()));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetFirst()->TriangleCount(), 1);
  // One unit in the file is 10000 units in the list, so the vertex at 1 gives 10000.
  EXPECT_EQ(list.Box().maxX, 10000);
  EXPECT_EQ(list.Box().maxY, 10000);
}

TEST_F(MStlObjectListTest, FilesThatAreNoStlAreRefusedWithTheirWarning) {
  // A binary STL has 80 bytes of header, a 4-byte count in little-endian order and 50 bytes per
  // facet. These 134 bytes have room for one facet, while byte 80, the low byte of the count, says
  // two.
  std::string countTooLarge(84 + 50, '\0');
  countTooLarge[80] = 2;  // two facets announced, one present
  struct Case {
    const char* caption;
    const char* name;
    std::string bytes;    // empty: no file at all
    const char* warning;  // printf form with the path
  };
  // Beyond the 84 bytes of header and count, a length of 85 leaves 1 byte and one of 100 leaves
  // 16; neither is a whole number of facets.
  const std::vector<Case> cases = {
      {"missing file", "missing.stl", "", "Unable to open %s!"},
      {"binary length 85", "short.stl", std::string(85, 'x'),
       "Unable to open %s : Not an STL-file !"},
      {"binary length 100", "hundred.stl", std::string(100, '\0'),
       "Unable to open %s : Not an STL-file !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string path = c.bytes.empty() ? PathOf(c.name) : WriteBytes(c.name, c.bytes);
    MStlObjectList list;
    // The sink belongs to the fixture and keeps the boxes of earlier cases, so each case counts
    // from here and must add exactly one.
    const size_t before = boxes_.Boxes().size();
    EXPECT_FALSE(list.LoadStl(path.c_str()));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    ASSERT_EQ(boxes_.Boxes().size(), before + 1);
    std::string expected = c.warning;
    // Every warning in the table needs a %s; without one, find gives npos and replace throws.
    expected.replace(expected.find("%s"), 2, path);
    EXPECT_EQ(boxes_.Boxes().back().text, expected);
  }
  // A length that passes the test but a count the file cannot hold: the reader's complaint.
  const std::string path = WriteBytes("count.stl", countTooLarge);
  MStlObjectList list;
  EXPECT_FALSE(list.LoadStl(path.c_str()));
  EXPECT_EQ(list.Count(), 0);
  ASSERT_FALSE(boxes_.Boxes().empty());
  // Only the path is looked for, as the wording is the reader's own.
  EXPECT_NE(boxes_.Boxes().back().text.find(path), std::string::npos);
}

TEST_F(MStlObjectListTest, SavingWritesTheIndexedMeshAndRefusesAnIndexPastTheLast) {
  MStlObjectList list;
  ASSERT_TRUE(list.LoadStl(WriteCube("small.stl", 0, 0, 0, 1000).c_str()));
  // Loaded second, the large cube gets index 0 and the small one index 1.
  ASSERT_TRUE(list.LoadStl(WriteCube("large.stl", 0, 0, 0, 50000).c_str()));

  const std::string beyond = PathOf("beyond.stl");
  // With two meshes the valid indices are 0 and 1. A refused index must not leave a file behind
  // either.
  EXPECT_FALSE(list.SaveStl(beyond.c_str(), 2));
  EXPECT_FALSE(list.SaveStl(beyond.c_str(), -1));
  EXPECT_FALSE(fs::exists(beyond));

  const std::string out = PathOf("out.stl");
  ASSERT_TRUE(list.SaveStl(out.c_str(), 1));
  // Twelve facets of 50 bytes after the 84 bytes in front make 684.
  EXPECT_EQ(fs::file_size(out), 84u + 12u * 50u);
  MStlObjectList back;
  ASSERT_TRUE(back.LoadStl(out.c_str()));
  // The edge of 1000 shows that index 1 saved the small cube, not the one of 50000.
  EXPECT_EQ(back.Box().maxX, 1000);
}

TEST_F(MStlObjectListTest, SavingAMeshWithoutFacetsFailsAndKeepsThePreviousFile) {
  MStlObjectList list;
  // 84 zero bytes are a complete binary STL with a count of 0, so loading succeeds and the list
  // holds a mesh without triangles.
  ASSERT_TRUE(list.LoadStl(WriteBytes("empty.stl", std::string(84, '\0')).c_str()));
  ASSERT_EQ(list.GetFirst()->TriangleCount(), 0);
  const std::string previous = WriteBytes("previous.stl", "keep");
  EXPECT_FALSE(list.SaveStl(previous.c_str(), 0));
  // The four bytes of "keep" survive only if the mesh is refused before the target is opened for
  // writing, which would cut it to nothing.
  EXPECT_EQ(fs::file_size(previous), 4u);
}

TEST_F(MStlObjectListTest, AFileThatCannotBeCreatedWarns) {
  MStlObjectList list;
  ASSERT_TRUE(list.LoadStl(WriteCube("c.stl", 0, 0, 0, 1000).c_str()));
  // The parent directories do not exist, so the file cannot be created even though the index and
  // the mesh are valid.
  const std::string path = PathOf("no/such/dir/x.stl");
  EXPECT_FALSE(list.SaveStl(path.c_str(), 0));
  ASSERT_FALSE(boxes_.Boxes().empty());
  EXPECT_EQ(boxes_.Boxes().back().text, "Could not open " + path);
}

}  // namespace
