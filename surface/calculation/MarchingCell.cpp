/*
 * Turns eight corner samples into a case number and interpolated edge vertices. The constructor
 * and Advance both end in ComputeCase, so the case matches the current values; EdgeVertex fills a
 * small cache that Advance hands on to the next row. A cached point is returned without looking at
 * the frame, so consecutive frames must agree on the face they share.
 */
#include "surface/calculation/MarchingCell.h"

#include "foundation/MessageBoxes.h"

namespace {

// Edges of the face towards the next row, and the edges they become after Advance.
constexpr int kFarFaceEdges[4] = {3, 7, 11, 12};
constexpr int kNearFaceEdges[4] = {1, 5, 9, 10};

[[noreturn]] void ReportBadCorner() { FatalErrorBox("Error in bepaal_v_coordinaat"); }

}  // namespace

MarchingCell::MarchingCell(const int32_t values[kMarchingCornerCount], int32_t level)
    : level_(level) {
  for (int k = 0; k < kMarchingCornerCount; ++k) value_[k] = values[k];
  for (int e = 0; e < kMarchingEdgeCount; ++e) edgeValid_[e] = 0;
  ComputeCase();
}

void MarchingCell::Advance(int32_t c2, int32_t c3, int32_t c6, int32_t c7) {
  value_[0] = value_[2];
  value_[1] = value_[3];
  value_[4] = value_[6];
  value_[5] = value_[7];
  value_[2] = c2;
  value_[3] = c3;
  value_[6] = c6;
  value_[7] = c7;
  uint8_t kept[4];
  for (int i = 0; i < 4; ++i) {
    // The flags are saved before all twelve are cleared; otherwise edges 1, 5, 9 and 10 would lose
    // the points copied here.
    kept[i] = edgeValid_[kFarFaceEdges[i] - 1];
    edgePoint_[kNearFaceEdges[i] - 1] = edgePoint_[kFarFaceEdges[i] - 1];
  }
  for (int e = 0; e < kMarchingEdgeCount; ++e) edgeValid_[e] = 0;
  for (int i = 0; i < 4; ++i) edgeValid_[kNearFaceEdges[i] - 1] = kept[i];
  ComputeCase();
}

void MarchingCell::ComputeCase() {
  unsigned bits = 0;
  for (int k = 0; k < kMarchingCornerCount; ++k) {
    if (value_[k] > level_) bits |= 1u << k;
  }
  case_ = static_cast<uint8_t>(bits);
}

Point3f MarchingCell::CornerPosition(const MarchingCellFrame& frame, int corner) {
  if (corner < 0 || corner >= kMarchingCornerCount) ReportBadCorner();
  const uint8_t* offset = kMarchingCornerOffset[corner];
  return Point3f(frame.x[offset[0]], frame.y[offset[2]][offset[1]], frame.z[offset[2]]);
}

double MarchingCell::EdgeFraction(int edge) const {
  if (edge < 1 || edge > kMarchingEdgeCount) return 0.0;
  const int32_t va = value_[kMarchingEdgeCorners[edge - 1][0]];
  const int32_t vb = value_[kMarchingEdgeCorners[edge - 1][1]];
  if (va == vb) return 0.0;
  // With level 100 and corners 100 and 101, t is 0.5; the added half keeps t strictly between 0
  // and 1 for integer corners on opposite sides. Subtracting as doubles keeps the difference from
  // overflowing.
  return (double(level_) + 0.5 - double(va)) / (double(vb) - double(va));
}

Point3f MarchingCell::EdgeVertex(const MarchingCellFrame& frame, int edge) {
  if (edge < 1 || edge > kMarchingEdgeCount) ReportBadCorner();
  const int index = edge - 1;
  if (edgeValid_[index]) return edgePoint_[index];
  const Point3f a = CornerPosition(frame, kMarchingEdgeCorners[index][0]);
  const Point3f b = CornerPosition(frame, kMarchingEdgeCorners[index][1]);
  const float t = static_cast<float>(EdgeFraction(edge));
  const Point3f p(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  // Only far-face edges are worth caching, since Advance drops the rest.
  if (edge == 3 || edge == 7 || edge == 11 || edge == 12) {
    edgePoint_[index] = p;
    edgeValid_[index] = 1;
  }
  return p;
}
