/*
 * Cuts a mesh by keeping a window of active triangles over entries sorted by height. Prepare has
 * to run first; Cut then moves the window with Advance, classifies the active triangles, sizes the
 * scratch array and lets CutChain fill it. Each Prepare replaces the entries and the window, while
 * the scratch array lives until the destructor.
 */
#include "surface/section/MMeshSweep.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using mesh_slicing::Axis;

MMeshSweep::~MMeshSweep() {
  Release();
  std::free(scratch_);
}

void MMeshSweep::Release() {
  std::free(entries_);
  std::free(active_);
  entries_ = nullptr;
  active_ = nullptr;
  count_ = 0;
  activeCount_ = 0;
  nextEntry_ = 0;
  lastHeight_ = INT32_MIN;
}

bool MMeshSweep::Prepare(const MTriangleMesh& mesh, Axis axis) {
  Release();
  axis_ = axis;
  const int32_t n = mesh.LiveTriangles().Count();
  if (n <= 0) return true;
  entries_ = static_cast<Entry*>(std::malloc(sizeof(Entry) * size_t(n)));
  // One slot per triangle is enough, since an entry is taken at most once between restarts of the
  // walk.
  active_ = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(n)));
  if (entries_ == nullptr || active_ == nullptr) {
    Release();
    return false;
  }
  int32_t i = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr && i < n; t = t->next, ++i) {
    const int32_t a = mesh_slicing::Height(axis, *t->vertex[0]);
    const int32_t b = mesh_slicing::Height(axis, *t->vertex[1]);
    const int32_t c = mesh_slicing::Height(axis, *t->vertex[2]);
    entries_[i] = {std::min({a, b, c}), std::max({a, b, c}), t};
  }
  count_ = i;
  std::sort(entries_, entries_ + count_,
            [](const Entry& x, const Entry& y) { return x.low < y.low; });
  return true;
}

// With ranges [0, 10], [5, 20] and [30, 40], height 7 activates the first two, 15 drops the first,
// and 35 drops the second and takes the third.
void MMeshSweep::Advance(int32_t h) {
  if (h < lastHeight_) {
    activeCount_ = 0;
    nextEntry_ = 0;
  }
  lastHeight_ = h;
  int32_t kept = 0;
  for (int32_t i = 0; i < activeCount_; ++i) {
    if (entries_[active_[i]].high >= h) active_[kept++] = active_[i];
  }
  activeCount_ = kept;
  while (nextEntry_ < count_ && entries_[nextEntry_].low <= h) {
    // A triangle lying wholly between two heights is passed over without ever becoming active.
    if (entries_[nextEntry_].high >= h) active_[activeCount_++] = nextEntry_;
    ++nextEntry_;
  }
}

bool MMeshSweep::Cut(int32_t h, MHatch& out) {
  Advance(h);
  int64_t crossing = 0;
  for (int32_t i = 0; i < activeCount_; ++i) {
    MTriangle& t = *entries_[active_[i]].triangle;
    // All active triangles are classified before any chain starts, because a chain runs on into
    // neighbouring triangles.
    mesh_slicing::Classify(axis_, t, h);
    if (SliceState(t) == kSliceToCut) ++crossing;
  }
  const int64_t needed = 4 * crossing;
  if (needed > INT32_MAX) return false;
  if (needed > scratchCapacity_) {
    // A failed realloc leaves the old block valid, so scratch_ is replaced only on success.
    int32_t* grown =
        static_cast<int32_t*>(std::realloc(scratch_, sizeof(int32_t) * size_t(needed)));
    if (grown == nullptr) return false;
    scratch_ = grown;
    scratchCapacity_ = needed;
  }
  int32_t index = 0;
  for (int32_t i = 0; i < activeCount_; ++i) {
    MTriangle* t = entries_[active_[i]].triangle;
    // Tested again because an earlier chain may already have passed through this triangle.
    if (SliceState(*t) != kSliceToCut) continue;
    if (!mesh_slicing::CutChain(axis_, t, scratch_, static_cast<int32_t>(needed), index, h))
      return false;
  }
  return out.SetValues(scratch_, index);
}
