#include "surface/mesh/MMeshContour.h"

#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/SegmentGeometry.h"

template class MNodeFreeList<MMeshContourNode, MEdgeBuffer::kRefillCount>;

// --- Nodes ---------------------------------------------------------------------------------------

double MMeshContourNode::GetAngle() const {
  if (prev == nullptr || next == nullptr) return 180.0;
  return Angle2D(*prev->vertex, *vertex, *next->vertex);
}

void MMeshContourNode::UpdateWeight() {
  const double angle = next != nullptr ? next->GetAngle() : 180.0;
  weight = static_cast<uint8_t>(std::fabs(180.0 - angle) * 5.0 / 9.0);
}

int MMeshContourNode::FindBorderTriangle(MTriangle*& triangle, MVertex*& third) const {
  if (next == nullptr) {
    ReportError("Bad edge in contour !", "");
    return 0;
  }
  int found = 0;
  const MVertex* before = next->vertex;
  for (uint16_t i = 0; i < vertex->count; ++i) {
    MTriangle* t = vertex->incident[i];
    if (t->ClassByte() != 0) continue;
    const int k = t->IndexOfVertex(vertex);
    if (t->vertex[(k + 2) % 3] != before) continue;
    ++found;
    triangle = t;
    third = t->vertex[(k + 1) % 3];
  }
  return found;
}

// --- Edge buffer ---------------------------------------------------------------------------------

MMeshContourNode* MEdgeBuffer::Take() {
  MMeshContourNode* node = FreeList::Global().Alloc();
  if (node == nullptr) {
    ReportError("Unable to fill edge buffer", "");
    return nullptr;
  }
  node->vertex = nullptr;
  node->weight = 0;
  node->done = 0;
  return node;
}

void MEdgeBuffer::Release(MMeshContourNode* node) { FreeList::Global().Free(node); }

// --- Rings ---------------------------------------------------------------------------------------

void MContourBox::Reset() {
  minX = minY = minZ = INT32_MAX;
  maxX = maxY = maxZ = INT32_MIN;
}

void MMeshContour::Clear() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_ && node != nullptr; ++i) {
    MMeshContourNode* next = node->next;
    MEdgeBuffer::Release(node);
    node = next;
  }
  count_ = 0;
  first_ = last_ = nullptr;
  closed_ = false;
}

MMeshContourNode* MMeshContour::AddPoint(MVertex* v) {
  if (count_ == 0) {
    MMeshContourNode* node = MEdgeBuffer::Take();
    if (node == nullptr) return nullptr;
    node->vertex = v;
    first_ = last_ = node;
    count_ = 1;
    closed_ = false;
    return node;
  }
  if (closed_) {
    ReportWarning("Unable to add point to open contour", "Contour is closed");
    return InsertAfter(first_->prev, v);
  }
  if (last_->vertex == v) return last_;
  return InsertAfter(last_, v);
}

MMeshContourNode* MMeshContour::Close() {
  if (closed_) {
    ReportWarning("Unable to close open contour", "Contour is already closed");
    return first_->prev;
  }
  if (count_ == 0) return nullptr;
  while (count_ > 1 && last_->vertex == first_->vertex) {
    MMeshContourNode* drop = last_;
    last_ = drop->prev;
    last_->next = nullptr;
    MEdgeBuffer::Release(drop);
    --count_;
  }
  last_->next = first_;
  first_->prev = last_;
  MMeshContourNode* last = last_;
  last_ = nullptr;
  closed_ = true;
  return last;
}

bool MMeshContour::MakeTriangle(MVertex* a, MVertex* b, MVertex* c) {
  Clear();
  if (AddPoint(a) == nullptr || AddPoint(b) == nullptr || AddPoint(c) == nullptr) {
    Clear();
    return false;
  }
  Close();
  RaiseUseCounts();
  return true;
}

MMeshContourNode* MMeshContour::InsertAfter(MMeshContourNode* node, MVertex* v) {
  MMeshContourNode* added = MEdgeBuffer::Take();
  if (added == nullptr) return nullptr;
  added->vertex = v;
  added->prev = node;
  added->next = node->next;
  if (node->next != nullptr) node->next->prev = added;
  node->next = added;
  if (!closed_ && node == last_) last_ = added;
  ++count_;
  return added;
}

void MMeshContour::Unlink(MMeshContourNode* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  if (first_ == node) first_ = node->next;
  --count_;
}

void MMeshContour::RemoveNode(MMeshContourNode* node) {
  if (!closed_) {
    ReportWarning("Unable to remove edge from open contour", "");
    return;
  }
  if (count_ == 1) {
    if (node != first_) {
      ReportError("Unable to remove edge from contour", "");
      return;
    }
    LowerUseCount(*node->vertex);
    MEdgeBuffer::Release(node);
    count_ = 0;
    first_ = nullptr;
    closed_ = false;
    return;
  }
  LowerUseCount(*node->vertex);
  Unlink(node);
  MEdgeBuffer::Release(node);
}

void MMeshContour::Reverse() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    MMeshContourNode* next = node->next;
    node->next = node->prev;
    node->prev = next;
    node = next;
  }
  if (!closed_ && count_ > 0) {
    MMeshContourNode* first = first_;
    first_ = last_;
    last_ = first;
  }
}

void MMeshContour::ComputeBox() {
  box_.Reset();
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) {
    const MVertex& v = *node->vertex;
    box_.minX = v.x < box_.minX ? v.x : box_.minX;
    box_.minY = v.y < box_.minY ? v.y : box_.minY;
    box_.minZ = v.z < box_.minZ ? v.z : box_.minZ;
    box_.maxX = v.x > box_.maxX ? v.x : box_.maxX;
    box_.maxY = v.y > box_.maxY ? v.y : box_.maxY;
    box_.maxZ = v.z > box_.maxZ ? v.z : box_.maxZ;
  }
}

void MMeshContour::ClearUseCounts() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) node->vertex->mark = 0;
}

void MMeshContour::RaiseUseCounts() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) RaiseUseCount(*node->vertex);
}

void MMeshContour::ClearWeights() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i, node = node->next) node->weight = 0;
}

Int128 MMeshContour::TwiceSignedArea() const {
  if (count_ < 3) return 0;
  Int128 twice = 0;
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    const MMeshContourNode* next = After(node);
    const MVertex& a = *node->vertex;
    const MVertex& b = *next->vertex;
    twice += Int128(int64_t(a.y) + b.y) * (int64_t(b.x) - a.x);
    node = next;
  }
  return twice;
}

double MMeshContour::SignedArea() const { return 0.5 * double(TwiceSignedArea()); }

double MMeshContour::Turning() const {
  double turning = 0.0;
  const MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_; ++i) {
    turning += 180.0 - Angle2D(*Before(node)->vertex, *node->vertex, *After(node)->vertex);
    node = After(node);
  }
  return turning;
}

int MMeshContour::FirstTestClass(double turning, Int128 twiceArea, int32_t count) {
  if (count < 3) return 1;
  if (twiceArea > 0 && std::fabs(turning - 360.0) < 10.0) return 2;
  if (twiceArea >= 0) return 0;
  return std::fabs(turning + 360.0) < 10.0 ? 1 : 0;
}

int MMeshContour::FirstTestClass() const {
  return FirstTestClass(Turning(), TwiceSignedArea(), count_);
}

int MMeshContour::Classify() {
  const double turning = Turning();
  const Int128 area = TwiceSignedArea();
  int c = FirstTestClass(turning, area, count_);
  if (c == 0) {
    if (std::fabs(turning - 360.0) < 10.0) {
      c = 2;
    } else if (std::fabs(turning + 360.0) < 10.0) {
      c = 1;
    } else {
      c = area > 0 ? 2 : 1;
    }
  }
  class_ = static_cast<uint8_t>(c);
  return c;
}

void MMeshContour::RemoveSpikes() {
  if (!closed_) return;
  MMeshContourNode* node = first_;
  int32_t idle = 0;
  while (count_ >= 2 && idle < count_ + 3) {
    MMeshContourNode* a = node->next;
    MMeshContourNode* b = a->next;
    if (b->vertex != node->vertex) {
      node = a;
      ++idle;
      continue;
    }
    if (count_ == 2) {
      // A there-and-back: both nodes go.
      LowerUseCount(*node->vertex);
      LowerUseCount(*a->vertex);
      Clear();
      return;
    }
    RemoveNode(a);
    RemoveNode(b);
    idle = 0;
  }
}

// --- Edge relations ----------------------------------------------------------------------------

int SegmentEdgeRelation(const MVertex& a1, const MVertex& a2, const MMeshContourNode* b) {
  if (b->next == nullptr || b->next->vertex == nullptr) {
    ReportError("Error case", "Bad edge 3");
    return kSegmentsApart;
  }
  const MVertex& b1 = *b->vertex;
  const MVertex& b2 = *b->next->vertex;
  Vector3d meeting;
  const int code = SegmentIntersection2D(meeting, a1, a2, b1, b2);
  if (code != kSegmentEndTouches && code != kSegmentsShareEnd) return code;
  const MVertex x(RoundDoubleToInt(meeting.x), RoundDoubleToInt(meeting.y), 0);
  if (PointsEqual2D(x, a1) || PointsEqual2D(x, a2)) return kSegmentEndTouches;
  const MMeshContourNode* before = b->prev;
  const MMeshContourNode* after = b->next->next;
  if (before == nullptr || after == nullptr) {
    ReportError("Error case", before == nullptr ? "Bad edge 5" : "Bad edge 6");
    return kSegmentsApart;
  }
  if ((PointsEqual2D(x, b1) && PointsEqual2D(x, *before->vertex)) ||
      (PointsEqual2D(x, b2) && PointsEqual2D(x, *after->vertex))) {
    return kSegmentZeroLength;
  }
  return ContourEdgeRelationAt(x, a1, a2, b1, b2);
}

int ContourEdgeRelation(const MMeshContourNode* a, const MMeshContourNode* b) {
  if (a == nullptr || b == nullptr) {
    ReportError("Error case", a == nullptr ? "Bad edge 1" : "Bad edge 2");
    return kSegmentsApart;
  }
  if (a->next == nullptr) {
    ReportError("Error case", "Bad edge 4");
    return kSegmentsApart;
  }
  return SegmentEdgeRelation(*a->vertex, *a->next->vertex, b);
}

int MMeshContourNode::MarkEdgeTriangle() const {
  if (next == nullptr) return 0;
  MTriangle* t = nullptr;
  const int count = vertex->FindEdge(next->vertex, &t, nullptr, 0);
  if (count == 1) t->SetMarked();
  return count;
}

MMeshContourNode* MMeshContour::MarkBorderTriangles() {
  MMeshContourNode* node = first_;
  for (int32_t i = 0; i < count_ && node != nullptr; ++i, node = node->next) {
    node->done = 1;
    node->MarkEdgeTriangle();
  }
  return first_;
}
