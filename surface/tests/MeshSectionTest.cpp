/*
 * Tests plane sections through loaded objects, starting with the steps they are made of: the angle
 * between two segments, the joining of collinear segments and the placing of flat pairs in space.
 * The fixture then builds whole sections. It saves cubes as STL files in a temporary directory of
 * its own, loads them into one object list and cuts that list at a position, with optional turns
 * about the axes. Results are compared by segment count, by the set of end points and by the
 * extents kept in the output.
 */
#include "surface/section/MeshSection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/MString.h"
#include "slices/tests/LayerFixtures.h"
#include "surface/files/StlFile.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using namespace layer_fixtures;
namespace fs = std::filesystem;

TEST(MeshSection, TurnAngleAt) {
  struct Case {
    const char* caption;
    double expected;
    int32_t p[6];
  };
  const std::vector<Case> cases = {
      {"straight on", 180.0, {0, 0, 10, 0, 20, 0}},
      {"straight back: 360, just below it as pi is taken", 360.0, {0, 0, 10, 0, 0, 0}},
      {"a step without change in x counts as 90 whichever way it goes",
       270.0,
       {0, 0, 10, 0, 10, -10}},
      {"the same up", 270.0, {0, 0, 10, 0, 10, 10}},
      {"vertical, then back along x", 270.0, {0, 0, 0, 10, -10, 10}},
      {"a slight turn of atan(0.1)", 185.71059313749964, {0, 0, 10, 0, 20, 1}},
      {"brought below 360", 135.0, {0, 0, -10, -10, -20, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // The six values are three points in order. The result is 180 plus the second direction less
    // the first: for (0, 0), (10, 0), (20, 1) it is 180 + 5.7106, and for the last case 180 + 180
    // - 225 = 135. Steps without change in x are the exception listed in the table.
    EXPECT_NEAR(TurnAngleAt(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.expected, 1e-9);
  }
}

TEST(MeshSection, MergeCollinearSegments) {
  struct Case {
    const char* caption;
    Values expected;
    Values input;
  };
  // Four values make a segment, x and y of its start and then of its end.
  const std::vector<Case> cases = {
      {"two collinear segments become one", {0, 0, 20, 0}, {0, 0, 10, 0, 10, 0, 20, 0}},
      {"a turn of 5.7 degrees stays", {0, 0, 10, 0, 10, 0, 20, 1}, {0, 0, 10, 0, 10, 0, 20, 1}},
      {"a stored reversed segment is joined too", {0, 0, 20, 0}, {0, 0, 10, 0, 20, 0, 10, 0}},
      {"a corner turns the next segment to meet",
       {0, 0, 10, 0, 10, 0, 10, 10},
       {0, 0, 10, 0, 10, 10, 10, 0}},
      {"an open chain is not closed over its two ends",
       {10, 10, 10, 0, 10, 0, 0, 0},
       {10, 10, 10, 0, 10, 0, 0, 0}},
      {"a closed loop starting mid-edge: the first segment absorbs the last",
       {0, 0, 10, 0, 10, 0, 10, 10, 10, 10, 0, 10, 0, 10, 0, 0},
       {5, 0, 10, 0, 10, 0, 10, 10, 10, 10, 0, 10, 0, 10, 0, 0, 0, 0, 5, 0}},
      {"separate chains are merged each on its own",
       {0, 0, 20, 0, 50, 50, 50, 70},
       {0, 0, 10, 0, 10, 0, 20, 0, 50, 50, 50, 60, 50, 60, 50, 70}},
      {"one segment is left as it is", {3, 3, 4, 4}, {3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MHatchList list;
    AddHatch(list, c.input, 24);
    // A bend of about 5.7 degrees is more than the 1.0 passed here, so that corner survives. In
    // the loop that starts mid-edge, the last segment (0, 0)–(5, 0) goes into the first, (5,
    // 0)–(10, 0), and five segments become four.
    ASSERT_TRUE(MergeCollinearSegments(list, 1.0));
    // The comparison is exact in order and direction, so the table also fixes which end of a
    // joined segment is stored first.
    EXPECT_EQ(Contents(list), std::vector<Values>{c.expected});
  }
}

TEST(MeshSection, StoreSectionSegmentsPlacesTheCutOnItsAxis) {
  struct Case {
    const char* caption;
    bool (*store)(MSectionOutput&, MHatchList&, int32_t, int32_t);
    std::array<int32_t, 6> record;  // x1, x2, y1, y2, z1, z2
  };
  // The pairs go round cyclically: (x, y), (y, z), (z, x). For a cut across y the values 1, 2, 3,
  // 4 therefore become z1 = 1, x1 = 2, z2 = 3, x2 = 4, with both y at the position 9.
  const std::vector<Case> cases = {
      {"z: the pair is (x, y)", StoreSectionSegmentsZ, {1, 3, 2, 4, 9, 9}},
      {"x: the pair is (y, z)", StoreSectionSegmentsX, {9, 9, 1, 3, 2, 4}},
      {"y: the pair is (z, x)", StoreSectionSegmentsY, {2, 4, 9, 9, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MHatchList list;
    AddHatch(list, {1, 2, 3, 4, 70, 70, 80, 80}, 0);
    MSectionOutput output;
    // The list holds eight values but 4 is passed as the number in use, so the segment of 70s and
    // 80s must not reach the output.
    ASSERT_TRUE(c.store(output, list, 4, 9));
    ASSERT_EQ(output.count, 1) << "only the values written are stored";
    const MSectionSegment& s = output.segments[0];
    EXPECT_EQ((std::array<int32_t, 6>{s.x1, s.x2, s.y1, s.y2, s.z1, s.z2}), c.record);
  }
}

class MeshSectionOfObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "section-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, which is why it gets the
    // string's own buffer and the name is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void LoadCube(int32_t x0, int32_t y0, int32_t z0, int32_t side) {
    MTriangleMesh mesh;
    mesh_fixtures::BuildCube(mesh, x0, y0, z0, side);
    // The number of objects already loaded goes into the file name, so a second cube in the same
    // test does not overwrite the first one's file.
    const std::string path =
        (fs::path(dir_) / ("cube" + std::to_string(objects_.Count()) + ".stl")).string();
    MString error;
    ASSERT_TRUE(SaveStlFile(mesh, path.c_str(), error));
    ASSERT_TRUE(objects_.LoadStl(path.c_str()));
  }

  // Both ends of every segment.
  std::set<std::array<int32_t, 3>> Ends(const MSectionOutput& output) const {
    // A set drops order, direction and repeated points. Four sides meeting at their corners have
    // eight ends but leave four entries, and an unexpected point shows up as an extra one.
    std::set<std::array<int32_t, 3>> ends;
    for (int32_t i = 0; i < output.count; ++i) {
      const MSectionSegment& s = output.segments[i];
      ends.insert({s.x1, s.y1, s.z1});
      ends.insert({s.x2, s.y2, s.z2});
    }
    return ends;
  }

  std::string dir_;
  MStlObjectList objects_;
};

TEST_F(MeshSectionOfObjects, ACubeSectionIsItsFourSidesWithTheCollinearHalvesJoined) {
  LoadCube(0, 0, 0, 4000);
  MSectionOutput output;
  // The plane crosses two triangles on each side of the cube. Their two pieces lie in one line and
  // are joined, which brings eight segments down to four.
  ASSERT_TRUE(SectionAtZ(objects_, output, 1500, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 4);
  EXPECT_EQ(Ends(output), (std::set<std::array<int32_t, 3>>{
                              {0, 0, 1500}, {4000, 0, 1500}, {0, 4000, 1500}, {4000, 4000, 1500}}));
  EXPECT_EQ((std::array<int32_t, 6>{output.minX, output.minY, output.minZ, output.maxX, output.maxY,
                                    output.maxZ}),
            (std::array<int32_t, 6>{0, 0, 1500, 4000, 4000, 1500}));

  ASSERT_TRUE(SectionAtX(objects_, output, 1000, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 4);
  EXPECT_EQ(output.minX, 1000);
  EXPECT_EQ(output.maxX, 1000);
  EXPECT_EQ(output.maxZ, 4000);
}

TEST_F(MeshSectionOfObjects, TheSectionTurnsAboutTheCentreOfTheObjects) {
  LoadCube(0, 0, 0, 4000);
  MSectionOutput output;
  // 90 degrees about x takes y towards z: the horizontal square stands up in the plane y = 2000.
  ASSERT_TRUE(SectionAtZ(objects_, output, 2000, 90.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.angleX, 90.0f);
  // The centre is (2000, 2000, 2000). A point of the cut with y = 0 lies 2000 before it and goes
  // to z = 0, one with y = 4000 goes to z = 4000, and the height 2000, equal to the centre's,
  // becomes y = 2000.
  EXPECT_EQ((std::array<int32_t, 6>{output.minX, output.minY, output.minZ, output.maxX, output.maxY,
                                    output.maxZ}),
            (std::array<int32_t, 6>{0, 2000, 0, 4000, 2000, 4000}));
  // 90 degrees about z maps the square onto itself, (0, 0) going to (4000, 0).
  ASSERT_TRUE(SectionAtZ(objects_, output, 2000, 0.0f, 0.0f, 90.0f, false));
  EXPECT_EQ(Ends(output), (std::set<std::array<int32_t, 3>>{
                              {0, 0, 2000}, {4000, 0, 2000}, {0, 4000, 2000}, {4000, 4000, 2000}}));
}

TEST_F(MeshSectionOfObjects, PositionSelectionAndSeveralObjects) {
  LoadCube(0, 0, 0, 4000);
  LoadCube(10000, 0, 1000, 2000);
  MSectionOutput output;
  // The cubes reach from z = 0 to 4000 and from 1000 to 3000, so 2500 meets both and gives four
  // sides for each.
  ASSERT_TRUE(SectionAtZ(objects_, output, 2500, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 8);
  EXPECT_EQ(output.maxX, 12000);

  // Outside the objects' range the position becomes their lowest z, where nothing is cut.
  ASSERT_TRUE(SectionAtZ(objects_, output, 9000, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 0);
  // With no segment stored the extents keep their inverted start values, so the count has to be
  // looked at before they are used.
  EXPECT_EQ(output.minX, INT32_MAX);
  EXPECT_EQ(output.maxZ, INT32_MIN);

  objects_.GetFirst()->Flags().SetBit0(false);  // the second cube, loaded last
  // The last argument limits the section to selected objects. With it, clearing bit 0 is enough to
  // leave the second cube out; without it the same cube is cut again.
  ASSERT_TRUE(SectionAtZ(objects_, output, 2500, 0.0f, 0.0f, 0.0f, true));
  EXPECT_EQ(output.count, 4);
  EXPECT_EQ(output.maxX, 4000);
  ASSERT_TRUE(SectionAtZ(objects_, output, 2500, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 8) << "an unselected mesh is still active";
  // Clearing the whole byte goes further than clearing the selection: the mesh now stays out even
  // when selection is ignored, and only the first cube's four sides remain.
  objects_.GetFirst()->Flags() = 0;
  ASSERT_TRUE(SectionAtZ(objects_, output, 2500, 0.0f, 0.0f, 0.0f, false));
  EXPECT_EQ(output.count, 4) << "a mesh whose flag byte is 0 is not cut";
}

}  // namespace
