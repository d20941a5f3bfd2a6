#include "surface/calculation/MarchingCaseTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using Triangle = std::array<int, 3>;
using Segment = std::pair<int, int>;  // directed, edge numbers

std::vector<Triangle> Triangles(int c) {
  const uint8_t* row = kMarchingCaseTable[c];
  std::vector<Triangle> result;
  for (int t = 0; t < row[0]; ++t)
    result.push_back({row[1 + 3 * t], row[2 + 3 * t], row[3 + 3 * t]});
  return result;
}

bool Inside(int c, int corner) { return ((c >> corner) & 1) != 0; }

int CornerA(int edge) { return kMarchingEdgeCorners[edge - 1][0]; }

int CornerB(int edge) { return kMarchingEdgeCorners[edge - 1][1]; }

bool Crossed(int c, int edge) { return Inside(c, CornerA(edge)) != Inside(c, CornerB(edge)); }

struct Vec {
  double x, y, z;
  Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
  double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec Cross(const Vec& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
};

Vec Corner(int k) {
  const uint8_t* o = kMarchingCornerOffset[k];
  return {double(o[0]), double(o[1]), double(o[2])};
}

Vec Midpoint(int edge) {
  const Vec a = Corner(CornerA(edge));
  const Vec b = Corner(CornerB(edge));
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// From the inside corner of a crossed edge to its outside corner.
Vec Outward(int c, int edge) {
  const Vec a = Corner(CornerA(edge));
  const Vec b = Corner(CornerB(edge));
  return Inside(c, CornerA(edge)) ? b - a : a - b;
}

// A face of the cell: the corners whose offset on `axis` (0 x, 1 y, 2 slice) is `side`.
struct Face {
  int axis;
  int side;
  bool HasCorner(int k) const { return kMarchingCornerOffset[k][axis] == side; }
  bool HasEdge(int edge) const { return HasCorner(CornerA(edge)) && HasCorner(CornerB(edge)); }
  Vec Normal() const {
    Vec n{0, 0, 0};
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side == 1 ? 1 : -1;
    return n;
  }
};

std::vector<Face> Faces() {
  std::vector<Face> faces;
  for (int axis = 0; axis < 3; ++axis) {
    faces.push_back({axis, 0});
    faces.push_back({axis, 1});
  }
  return faces;
}

std::vector<Segment> DirectedEdges(const std::vector<Triangle>& triangles) {
  std::vector<Segment> edges;
  for (const Triangle& t : triangles) {
    for (int k = 0; k < 3; ++k) edges.push_back({t[k], t[(k + 1) % 3]});
  }
  return edges;
}

// The triangle edges of row c that lie in the face.
std::set<Segment> FaceSegments(int c, const Face& face) {
  std::set<Segment> segments;
  for (const Segment& s : DirectedEdges(Triangles(c))) {
    if (face.HasEdge(s.first) && face.HasEdge(s.second)) segments.insert(s);
  }
  return segments;
}

TEST(MarchingCaseTable, RowsHoldACountThenEdgeTriplesThenZeros) {
  for (int c = 0; c < kMarchingCaseCount; ++c) {
    const uint8_t* row = kMarchingCaseTable[c];
    ASSERT_LE(row[0], kMarchingMaxTriangles) << c;
    for (int i = 1; i < kMarchingRowBytes; ++i) {
      if (i <= 3 * row[0]) {
        EXPECT_GE(row[i], 1) << c;
        EXPECT_LE(row[i], kMarchingEdgeCount) << c;
      } else {
        EXPECT_EQ(row[i], 0) << c << " byte " << i;
      }
    }
  }
}

TEST(MarchingCaseTable, TriangleCountsOverAllRows) {
  std::map<int, int> rowsWith;
  for (int c = 0; c < kMarchingCaseCount; ++c) ++rowsWith[kMarchingCaseTable[c][0]];
  const std::map<int, int> expected = {{0, 2}, {1, 16}, {2, 50}, {3, 80}, {4, 76}, {5, 32}};
  EXPECT_EQ(rowsWith, expected);
}

TEST(MarchingCaseTable, TellingRows) {
  const std::map<int, std::vector<Triangle>> rows = {
      {0, {}},
      {255, {}},
      {1, {{1, 10, 2}}},
      {2, {{1, 4, 9}}},
      {3, {{4, 9, 10}, {4, 10, 2}}},
      {4, {{2, 12, 3}}},
      {15, {{10, 12, 9}, {9, 12, 11}}},
      {128, {{11, 7, 8}}},
      {254, {{10, 1, 2}}},
  };
  for (const auto& [c, triangles] : rows) EXPECT_EQ(Triangles(c), triangles) << c;
}

TEST(MarchingCaseTable, CornerAndEdgeNumbering) {
  const uint8_t corners[8][3] = {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {1, 0, 1}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const uint8_t edges[12][2] = {{0, 1}, {0, 2}, {2, 3}, {1, 3}, {4, 5}, {4, 6},
                                {6, 7}, {5, 7}, {1, 5}, {0, 4}, {3, 7}, {2, 6}};
  for (int k = 0; k < 8; ++k) {
    for (int a = 0; a < 3; ++a) EXPECT_EQ(kMarchingCornerOffset[k][a], corners[k][a]);
  }
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(kMarchingEdgeCorners[e][0], edges[e][0]);
    EXPECT_EQ(kMarchingEdgeCorners[e][1], edges[e][1]);
  }
}

TEST(MarchingCaseTable, UsesExactlyTheEdgesWithOneInsideCorner) {
  for (int c = 0; c < kMarchingCaseCount; ++c) {
    std::set<int> used;
    for (const Triangle& t : Triangles(c)) used.insert(t.begin(), t.end());
    std::set<int> crossed;
    for (int e = 1; e <= kMarchingEdgeCount; ++e) {
      if (Crossed(c, e)) crossed.insert(e);
    }
    EXPECT_EQ(used, crossed) << c;
  }
}

// Two cells that share a face see the same four corner values there. Whatever their other
// corners, the segments of the shared face must be the same, run the opposite way.
TEST(MarchingCaseTable, NeighbouringCellsMeetInReversedSegments) {
  // Corner of the neighbour across the face (axis, side 1) that coincides with corner k.
  const int across[3][8] = {
      {1, -1, 3, -1, 5, -1, 7, -1},  // x: c0 c2 c4 c6 are the neighbour's c1 c3 c5 c7
      {-1, -1, 0, 1, -1, -1, 4, 5},  // y: c2 c3 c6 c7 are the next row's c0 c1 c4 c5
      {-1, -1, -1, -1, 0, 1, 2, 3},  // slice: c4 … c7 are the next pair's c0 … c3
  };
  for (int axis = 0; axis < 3; ++axis) {
    const Face here{axis, 1};
    const Face there{axis, 0};
    // The neighbour's edge that coincides with edge e of this cell's face.
    std::map<int, int> edgeAcross;
    for (int e = 1; e <= kMarchingEdgeCount; ++e) {
      if (!here.HasEdge(e)) continue;
      const int a = across[axis][CornerA(e)];
      const int b = across[axis][CornerB(e)];
      for (int f = 1; f <= kMarchingEdgeCount; ++f) {
        if ((CornerA(f) == a && CornerB(f) == b) || (CornerA(f) == b && CornerB(f) == a))
          edgeAcross[e] = f;
      }
    }
    ASSERT_EQ(edgeAcross.size(), 4u);
    for (int c = 0; c < kMarchingCaseCount; ++c) {
      for (int d = 0; d < kMarchingCaseCount; ++d) {
        bool sameFace = true;
        for (int k = 0; k < 8; ++k) {
          if (here.HasCorner(k) && Inside(c, k) != Inside(d, across[axis][k])) sameFace = false;
        }
        if (!sameFace) continue;
        std::set<Segment> mapped;
        for (const Segment& s : FaceSegments(c, here))
          mapped.insert({edgeAcross[s.second], edgeAcross[s.first]});
        ASSERT_EQ(mapped, FaceSegments(d, there)) << "axis " << axis << " cases " << c << ", " << d;
      }
    }
  }
}

// Each face holds one segment per inside run of its corners: none for a face all inside or
// all outside, one where one, two adjacent or three corners are inside, and two where the two
// inside corners are diagonal, each cutting off its own corner.
TEST(MarchingCaseTable, DiagonalInsideCornersAreNeverJoinedAcrossAFace) {
  for (int c = 0; c < kMarchingCaseCount; ++c) {
    for (const Face& face : Faces()) {
      std::vector<int> inside;
      int crossed = 0;
      for (int k = 0; k < 8; ++k) {
        if (face.HasCorner(k) && Inside(c, k)) inside.push_back(k);
      }
      for (int e = 1; e <= kMarchingEdgeCount; ++e) {
        if (face.HasEdge(e) && Crossed(c, e)) ++crossed;
      }
      const std::set<Segment> segments = FaceSegments(c, face);
      ASSERT_EQ(int(segments.size()), crossed / 2) << c;
      if (crossed != 4) continue;
      ASSERT_EQ(inside.size(), 2u) << c;
      for (const Segment& s : segments) {
        const int shared =
            (CornerA(s.first) == CornerA(s.second) || CornerA(s.first) == CornerB(s.second))
                ? CornerA(s.first)
                : CornerB(s.first);
        EXPECT_TRUE(Inside(c, shared)) << "case " << c << " segment " << s.first << "-" << s.second;
      }
    }
  }
}

// The face segments of a row, joined head to tail, form loops; a loop of k vertices is a disc
// of k − 2 triangles on its own vertices, whose inner edges are used once each way.
TEST(MarchingCaseTable, LoopsAreFilledWithoutExtraVertices) {
  for (int c = 0; c < kMarchingCaseCount; ++c) {
    const std::vector<Triangle> triangles = Triangles(c);
    std::map<int, int> next;
    for (const Face& face : Faces()) {
      for (const Segment& s : FaceSegments(c, face)) {
        ASSERT_EQ(next.count(s.first), 0u) << c;
        next[s.first] = s.second;
      }
    }
    std::map<int, int> loopOf;
    std::vector<int> loopSize;
    for (const auto& start : next) {
      if (loopOf.count(start.first)) continue;
      int e = start.first;
      int size = 0;
      do {
        loopOf[e] = int(loopSize.size());
        ++size;
        ASSERT_EQ(next.count(e), 1u) << c;
        e = next[e];
      } while (e != start.first && size <= kMarchingEdgeCount);
      ASSERT_EQ(e, start.first) << c;
      loopSize.push_back(size);
    }
    std::vector<int> trianglesOfLoop(loopSize.size(), 0);
    for (const Triangle& t : triangles) {
      ASSERT_TRUE(loopOf.count(t[0]) && loopOf.count(t[1]) && loopOf.count(t[2])) << c;
      EXPECT_EQ(loopOf[t[0]], loopOf[t[1]]) << c;
      EXPECT_EQ(loopOf[t[0]], loopOf[t[2]]) << c;
      ++trianglesOfLoop[loopOf[t[0]]];
    }
    for (size_t i = 0; i < loopSize.size(); ++i)
      EXPECT_EQ(trianglesOfLoop[i], loopSize[i] - 2) << c;

    std::map<Segment, int> uses;
    for (const Segment& s : DirectedEdges(triangles)) ++uses[s];
    for (const auto& [s, count] : uses) {
      EXPECT_EQ(count, 1) << c;
      const bool onLoop = next.count(s.first) && next.at(s.first) == s.second;
      EXPECT_EQ(uses.count({s.second, s.first}) == 1, !onLoop)
          << c << ": " << s.first << "-" << s.second;
    }
  }
}

TEST(MarchingCaseTable, TwoOppositeCornersGiveTwoSeparateTriangles) {
  for (int c : {66, 189}) {
    const std::vector<Triangle> t = Triangles(c);
    ASSERT_EQ(t.size(), 2u) << c;
    for (int e : t[0]) EXPECT_EQ(std::count(t[1].begin(), t[1].end(), e), 0) << c;
  }
}

// With every vertex at the middle of its edge, (p3 − p2) × (p1 − p2) of each stored triangle
// points from the inside corners of its edges towards their outside corners.
TEST(MarchingCaseTable, NormalsPointAwayFromTheInsideCorners) {
  for (int c = 0; c < kMarchingCaseCount; ++c) {
    for (const Triangle& t : Triangles(c)) {
      const Vec p1 = Midpoint(t[0]), p2 = Midpoint(t[1]), p3 = Midpoint(t[2]);
      const Vec n = (p3 - p2).Cross(p1 - p2);
      const Vec away = Outward(c, t[0]) + Outward(c, t[1]) + Outward(c, t[2]);
      EXPECT_GT(n.Dot(away), 0.0) << "case " << c << " triangle " << t[0] << " " << t[1] << " "
                                  << t[2];
    }
  }
  // The single corner c0 of case 1: the normal points from c0 into the cell.
  const Triangle t = Triangles(1)[0];
  const Vec p1 = Midpoint(t[0]), p2 = Midpoint(t[1]), p3 = Midpoint(t[2]);
  const Vec n = (p3 - p2).Cross(p1 - p2);
  EXPECT_GT(n.Dot(p2 - Corner(0)), 0.0);
}

}  // namespace
