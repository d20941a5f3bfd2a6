// The borders of regions of triangles, grown over consistently wound edges: each region starts
// as one triangle (a 3-node ring) and takes in the neighbour across a ring edge one triangle at a
// time, its rings following the triangles' winding. A taken triangle's third vertex either
// closes a notch of the ring, is new (inserted into the edge), lies elsewhere on the same ring
// (the ring splits in two) or on another ring of the region (the two rings merge).
#include <algorithm>
#include <new>
#include <vector>

#include "surface/mesh/MMeshContourList.h"
#include "surface/mesh/MTriangleMesh.h"

class MRegionGrower {
 public:
  MRegionGrower(MMeshContourList& region, int mode, bool marked)
      : region_(region), mode_(mode), marked_(marked) {}

  // Grows the region from the seed → false when no node or ring can be had.
  bool Grow(MTriangle* seed);

 private:
  enum class Step { kGrew, kRefused, kFailed };

  // Walks round the ring until every node is done → false on a failure.
  bool Walk(MMeshContour* ring);
  // Takes the triangle across the edge from `node`, its third vertex x, into the ring; `node`
  // becomes the node whose edge the walk looks at next.
  Step Take(MMeshContour* ring, MMeshContourNode*& node, MVertex* x);
  // The node of `ring` holding x, other than the given ones; null when there is none.
  static MMeshContourNode* FindOn(const MMeshContour* ring, const MVertex* x,
                                  const MMeshContourNode* a, const MMeshContourNode* b);
  // Links a new node of x between v and the node after X, and X on to w (the triangle's edges
  // v → x and x → w); the new node carries X's old edge.
  MMeshContourNode* Reroute(MMeshContourNode* v, MMeshContourNode* x);

  MMeshContourList& region_;
  int mode_;
  bool marked_;
  std::vector<MMeshContour*> pending_;
};

bool MRegionGrower::Grow(MTriangle* seed) {
  MMeshContour* ring = new (std::nothrow) MMeshContour();
  if (ring == nullptr) return false;
  if (!ring->MakeTriangle(seed->vertex[0], seed->vertex[1], seed->vertex[2])) {
    delete ring;
    return false;
  }
  seed->SetClassByte(1);
  region_.AddFront(ring);
  pending_.push_back(ring);
  while (!pending_.empty()) {
    MMeshContour* next = pending_.back();
    pending_.pop_back();
    if (!Walk(next)) return false;
  }
  return true;
}

bool MRegionGrower::Walk(MMeshContour* ring) {
  MMeshContourNode* node = ring->First();
  int32_t idle = 0;
  while (ring->Count() >= 3 && idle < ring->Count()) {
    MTriangle* t = nullptr;
    MVertex* x = nullptr;
    if (node->done == 0 && node->FindBorderTriangle(t, x) == 1 && t->IsMarked() == marked_) {
      const Step step = Take(ring, node, x);
      if (step == Step::kFailed) return false;
      if (step == Step::kGrew) {
        t->SetClassByte(1);
        idle = 0;
        continue;
      }
    }
    node->done = 1;
    node = node->next;
    ++idle;
  }
  return true;
}

MMeshContourNode* MRegionGrower::FindOn(const MMeshContour* ring, const MVertex* x,
                                        const MMeshContourNode* a, const MMeshContourNode* b) {
  MMeshContourNode* node = ring->First();
  for (int32_t i = 0; i < ring->Count(); ++i, node = node->next) {
    if (node->vertex == x && node != a && node != b) return node;
  }
  return nullptr;
}

MMeshContourNode* MRegionGrower::Reroute(MMeshContourNode* v, MMeshContourNode* x) {
  MMeshContourNode* copy = MEdgeBuffer::Take();
  if (copy == nullptr) return nullptr;
  MMeshContourNode* w = v->next;
  MMeshContourNode* afterX = x->next;
  copy->vertex = x->vertex;
  copy->done = x->done;
  RaiseUseCount(*x->vertex);
  v->next = copy;
  copy->prev = v;
  copy->next = afterX;
  afterX->prev = copy;
  x->next = w;
  w->prev = x;
  x->done = 0;
  return copy;
}

MRegionGrower::Step MRegionGrower::Take(MMeshContour* ring, MMeshContourNode*& node, MVertex* x) {
  MMeshContourNode* before = node->prev;
  MMeshContourNode* next = node->next;
  MMeshContourNode* afterNext = next->next;
  if (mode_ == 2 && (region_.SegmentCrossesBorder(node->vertex, x) ||
                     region_.SegmentCrossesBorder(x, next->vertex)))
    return Step::kRefused;

  // A notch: the triangle fills the corner at this node or at the next one.
  if (before->vertex == x && afterNext->vertex == x && ring->Count() == 3) {
    MMeshContourNode* n = ring->First();
    for (int32_t i = 0; i < ring->Count(); ++i, n = n->next) LowerUseCount(*n->vertex);
    ring->Clear();
    return Step::kGrew;
  }
  if (before->vertex == x) {
    ring->RemoveNode(node);
    node = before;
    node->done = 0;
    return Step::kGrew;
  }
  if (afterNext->vertex == x) {
    ring->RemoveNode(next);
    return Step::kGrew;
  }

  if (x->mark != 0) {
    if (MMeshContourNode* on = FindOn(ring, x, nullptr, nullptr)) {
      // Elsewhere on this ring: the ring splits into the part through this node and the part
      // through the next one.
      if (Reroute(node, on) == nullptr) return Step::kFailed;
      MMeshContour* split = new (std::nothrow) MMeshContour();
      if (split == nullptr) return Step::kFailed;
      int32_t count = 1;
      for (MMeshContourNode* n = next->next; n != next; n = n->next) ++count;
      split->first_ = next;
      split->count_ = count;
      split->closed_ = true;
      ring->first_ = node;
      ring->count_ = ring->count_ + 1 - count;
      region_.AddFront(split);
      pending_.push_back(split);
      return Step::kGrew;
    }
    for (MMeshContour* other = region_.First(); other != nullptr; other = other->next) {
      if (other == ring) continue;
      MMeshContourNode* on = FindOn(other, x, nullptr, nullptr);
      if (on == nullptr) continue;
      // On another ring of the region: the two rings become one.
      if (Reroute(node, on) == nullptr) return Step::kFailed;
      ring->count_ += other->count_ + 1;
      other->first_ = nullptr;
      other->count_ = 0;
      other->closed_ = false;
      pending_.erase(std::remove(pending_.begin(), pending_.end(), other), pending_.end());
      region_.Remove(other);
      return Step::kGrew;
    }
  }

  MMeshContourNode* added = ring->InsertAfter(node, x);
  if (added == nullptr) return Step::kFailed;
  RaiseUseCount(*x);
  return Step::kGrew;
}

bool MMeshContourList::CollectRegionBorders(MTriangleMesh& mesh, int mode) {
  Clear();
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) t->SetClassByte(0);
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (t->ClassByte() == 1 || (mode >= 1 && !t->IsMarked())) continue;
    MMeshContourList region;
    MRegionGrower grower(region, mode, t->IsMarked());
    if (!grower.Grow(t)) {
      Clear();
      return false;
    }
    for (MMeshContour* c = region.First(); c != nullptr; c = c->next) c->RemoveSpikes();
    region.RemoveSmall();
    Append(region);
  }
  return true;
}
