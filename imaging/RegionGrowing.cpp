#include "imaging/RegionGrowing.h"

#include <algorithm>
#include <utility>

#include "app/MProgress.h"
#include "imaging/MSegmentation.h"

namespace {

// The bit that the connectivity test lends to the piece it floods; it names no mask slot.
constexpr uint32_t kFloodMarker = 0x800000;

struct GrowEntry {
  uint16_t z;
  uint16_t y;
  uint16_t run;
};

struct FillEntry {
  uint16_t y;
  uint16_t z;
  int16_t first;
  int16_t last;
};

struct FloodEntry {
  uint16_t z;
  uint16_t y;
};

// Clips [first, last] to [from, to]; false when they do not meet.
bool Clip(int32_t& first, int32_t& last, int32_t from, int32_t to) {
  first = std::max(first, from);
  last = std::min(last, to);
  return first <= last;
}

// The runs holding any of `bits` in rows y0 .. y1 of slices z0 .. z1.
uint64_t RunsWithBits(MMaskRow* const* slices, uint32_t z0, uint32_t z1, uint32_t y0, uint32_t y1,
                      uint32_t bits) {
  uint64_t runs = 0;
  for (uint32_t z = z0; z <= z1; ++z) {
    for (uint32_t y = y0; y <= y1; ++y) {
      const MMaskRow& row = slices[z][y];
      for (uint16_t i = 0; i < row.GetCount(); ++i) runs += row.GetRun(i).HasBits(bits);
    }
  }
  return runs;
}

// The box of a tool: pairs in ascending order, then limited to the volume. False when the
// seed lies outside the ordered box or the volume.
struct ToolBox {
  uint16_t x[2], y[2], z[2];

  bool Prepare(uint16_t seedX, uint16_t seedY, uint16_t seedZ, const MSegmentation& s) {
    if (x[0] > x[1]) std::swap(x[0], x[1]);
    if (y[0] > y[1]) std::swap(y[0], y[1]);
    if (z[0] > z[1]) std::swap(z[0], z[1]);
    if (seedX < x[0] || seedX > x[1] || seedY < y[0] || seedY > y[1] || seedZ < z[0] ||
        seedZ > z[1])
      return false;
    if (seedX >= s.GetXSize() || seedY >= s.GetYSize() || seedZ >= s.GetZSize()) return false;
    x[1] = std::min<uint16_t>(x[1], static_cast<uint16_t>(s.GetXSize() - 1));
    y[1] = std::min<uint16_t>(y[1], static_cast<uint16_t>(s.GetYSize() - 1));
    z[1] = std::min<uint16_t>(z[1], static_cast<uint16_t>(s.GetZSize() - 1));
    return true;
  }
};

}  // namespace

// ------------------------------------------------------------------------------------------
// MMaskRow: run-wise steps

bool MMaskRow::ReplaceFirstInRange(int32_t first, int32_t last, uint32_t source, uint32_t target,
                                   uint16_t& cursor) {
  uint16_t i = cursor;
  while (i < count_ && (!runs_[i].HasBits(source) || runs_[i].last < first)) ++i;
  cursor = i;
  if (i >= count_ || runs_[i].first > last) return false;
  runs_[i].ReplaceBits(source, target);
  return true;
}

bool MMaskRow::ReplaceFirstInRangeClipped(int32_t first, int32_t last, int32_t xFrom, int32_t xTo,
                                          uint32_t source, uint32_t target, uint16_t& cursor) {
  if (!Clip(first, last, xFrom, xTo)) return false;
  return ReplaceFirstInRange(first, last, source, target, cursor);
}

bool MMaskRow::ReplaceBitsInRange(int32_t first, int32_t last, uint32_t source, uint32_t target,
                                  uint16_t& cursor) {
  bool changed = false;
  uint16_t i = cursor;
  for (; i < count_; ++i) {
    MMaskRun& r = runs_[i];
    if (!r.HasBits(source) || r.last < first) continue;
    if (r.first > last) break;
    r.ReplaceBits(source, target);
    changed = true;
  }
  cursor = i;
  return changed;
}

bool MMaskRow::PropagateFrom(const MMaskRow& other, uint32_t source, uint32_t target) {
  bool changed = false;
  uint16_t cursor = 0;
  for (uint16_t k = 0; k < other.count_ && cursor < count_; ++k) {
    const MMaskRun& o = other.runs_[k];
    if (o.HasBits(target) && ReplaceBitsInRange(o.first, o.last, source, target, cursor))
      changed = true;
  }
  return changed;
}

bool MMaskRow::GrowInto(int32_t F, int32_t L, uint32_t source, uint32_t target, uint16_t& cursor,
                        int32_t xFrom, int32_t xTo, bool& allocationFailed) {
  const uint32_t S = source | target;
  auto fill = [&](int32_t first, int32_t last, uint16_t at) {
    if (!InsertRun(first, last, target, 0)) {
      allocationFailed = true;
      return false;
    }
    cursor = at;
    return true;
  };
  if (count_ == 0) {
    if (xFrom > xTo) return false;
    return fill(xFrom, xTo, 0);
  }
  uint16_t c = cursor;
  if (c >= count_) return false;
  if (c == 0 && F <= runs_[0].first - 1 && L >= xFrom && runs_[0].first - 1 >= xFrom)
    return fill(xFrom, runs_[0].first - 1, 0);
  while (c + 1 < count_) {
    const MMaskRun r = runs_[c];
    const MMaskRun n = runs_[c + 1];
    const bool touch = r.last + 1 == n.first;
    if (!r.HasBits(S)) {
      if (F <= r.last) {
        if (L < r.first) return false;
        return fill(r.first, r.last, c);
      }
      if (!touch && F <= n.first - 1) {
        if (L >= r.last + 1) return fill(r.last + 1, n.first - 1, static_cast<uint16_t>(c + 1));
        return false;
      }
    } else {
      if (!touch && F <= n.first - 1) {
        if (L < r.last + 1) return false;
        return fill(r.last + 1, n.first - 1, static_cast<uint16_t>(c + 1));
      }
      if (touch && L < n.first) return false;
    }
    ++c;
    cursor = c;
  }
  const MMaskRun r = runs_[c];
  if (!r.HasBits(S) && F <= r.last && L >= r.first) return fill(r.first, r.last, c);
  if (F > xTo || L < r.last + 1 || r.last + 1 > xTo) return false;
  return fill(r.last + 1, xTo, static_cast<uint16_t>(c + 1));
}

bool MMaskRow::GrowIntoClipped(int32_t first, int32_t last, uint32_t source, uint32_t target,
                               uint16_t& cursor, int32_t xFrom, int32_t xTo,
                               bool& allocationFailed) {
  if (!Clip(first, last, xFrom, xTo)) return false;
  return GrowInto(first, last, source, target, cursor, xFrom, xTo, allocationFailed);
}

// ------------------------------------------------------------------------------------------
// MSegmentation: region growing

bool MSegmentation::RegionGrow(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                               uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo,
                               uint16_t zFrom, uint16_t zTo) {
  // A target sharing bits with the source would keep its runs in the source for ever.
  if (source == target || (source & target) != 0 || slices_ == nullptr) return false;
  ToolBox box{{xFrom, xTo}, {yFrom, yTo}, {zFrom, zTo}};
  if (!box.Prepare(x, y, z, *this)) return false;

  // Every queued run lost its source bits and never regains them: the source runs of the
  // box's rows bound the queue.
  const uint64_t bound = RunsWithBits(slices_, box.z[0], box.z[1], box.y[0], box.y[1], source);
  MWorkQueue<GrowEntry> queue;
  if (bound == 0 || !queue.Reserve(bound)) return false;

  uint16_t cursor = 0;
  if (!slices_[z][y].ReplaceFirstInRange(x, x, source, target, cursor)) return false;
  modified_ = 1;
  queue.Push({z, y, cursor});
  ProgressBeginStep(0, 5000, nullptr);
  const int32_t cx0 = box.x[0], cx1 = box.x[1];
  bool lost = false;
  while (!queue.IsEmpty() && !lost) {
    const GrowEntry e = queue.Front();
    MMaskRow& row = slices_[e.z][e.y];
    const int32_t F = row.GetRun(e.run).first;
    const int32_t L = row.GetRun(e.run).last;
    if (e.run >= 1) {
      cursor = static_cast<uint16_t>(e.run - 1);
      if (row.ReplaceFirstInRangeClipped(F - 1, F - 1, cx0, cx1, source, target, cursor))
        lost |= !queue.Push({e.z, e.y, cursor});
    }
    if (e.run + 1 < row.GetCount()) {
      cursor = static_cast<uint16_t>(e.run + 1);
      if (row.ReplaceFirstInRangeClipped(L + 1, L + 1, cx0, cx1, source, target, cursor))
        lost |= !queue.Push({e.z, e.y, cursor});
    }
    auto spread = [&](uint16_t ny, uint16_t nz) {
      MMaskRow& other = slices_[nz][ny];
      uint16_t c = 0;
      while (other.ReplaceFirstInRangeClipped(F, L, cx0, cx1, source, target, c)) {
        lost |= !queue.Push({nz, ny, c});
        ++c;
      }
    };
    if (e.y < box.y[1]) spread(static_cast<uint16_t>(e.y + 1), e.z);
    if (e.y > box.y[0]) spread(static_cast<uint16_t>(e.y - 1), e.z);
    if (e.z < box.z[1]) spread(e.y, static_cast<uint16_t>(e.z + 1));
    if (e.z > box.z[0]) spread(e.y, static_cast<uint16_t>(e.z - 1));
    queue.Pop();
    ProgressAdvance(1);
  }
  ProgressEndStep();
  return !lost;
}

// ------------------------------------------------------------------------------------------
// MSegmentation: cavity fill

bool MSegmentation::CavityFill(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                               uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo,
                               uint16_t zFrom, uint16_t zTo) {
  // A fill without bits would leave its spans fillable and never end.
  if (target == 0 || slices_ == nullptr) return false;
  ToolBox box{{xFrom, xTo}, {yFrom, yTo}, {zFrom, zTo}};
  if (!box.Prepare(x, y, z, *this)) return false;
  const uint32_t S = source | target;
  const int32_t cx0 = box.x[0], cx1 = box.x[1];

  // Every fill turns one fillable span of a row (a gap between runs, a run without source or
  // target bits, or the space of the box before the first or behind the last run) into one
  // that is not, and creates none: those spans bound the queue.
  uint64_t bound = 0;
  for (uint32_t zz = box.z[0]; zz <= box.z[1]; ++zz) {
    for (uint32_t yy = box.y[0]; yy <= box.y[1]; ++yy) {
      const MMaskRow& row = slices_[zz][yy];
      const uint16_t n = row.GetCount();
      if (n == 0) {
        ++bound;
        continue;
      }
      bound += row.GetRun(0).first > cx0;
      bound += row.GetRun(static_cast<uint16_t>(n - 1)).last < cx1;
      for (uint16_t i = 0; i < n; ++i) {
        bound += !row.GetRun(i).HasBits(S);
        if (i + 1 < n)
          bound += row.GetRun(i).last + 1 != row.GetRun(static_cast<uint16_t>(i + 1)).first;
      }
    }
  }
  MWorkQueue<FillEntry> queue;
  if (!queue.Reserve(bound)) return false;

  bool allocationFailed = false;
  uint16_t cursor = 0;
  if (!slices_[z][y].GrowInto(x, x, source, target, cursor, cx0, cx1, allocationFailed))
    return false;
  modified_ = 1;
  auto spanAt = [&](uint16_t sy, uint16_t sz, uint16_t c) {
    const MMaskRun& r = slices_[sz][sy].GetRun(c);
    return FillEntry{sy, sz, r.first, r.last};
  };
  bool lost = !queue.Push(spanAt(y, z, cursor));
  ProgressBeginStep(0, 5000, nullptr);
  while (!queue.IsEmpty() && !lost && !allocationFailed) {
    const FillEntry e = queue.Front();
    MMaskRow& row = slices_[e.z][e.y];
    cursor = 0;
    if (row.GrowIntoClipped(e.first - 1, e.first - 1, source, target, cursor, cx0, cx1,
                            allocationFailed))
      lost |= !queue.Push(spanAt(e.y, e.z, cursor));
    cursor = 0;
    if (row.GrowIntoClipped(e.last + 1, e.last + 1, source, target, cursor, cx0, cx1,
                            allocationFailed))
      lost |= !queue.Push(spanAt(e.y, e.z, cursor));
    auto spread = [&](uint16_t ny, uint16_t nz) {
      MMaskRow& other = slices_[nz][ny];
      uint16_t c = 0;
      while (other.GrowIntoClipped(e.first, e.last, source, target, c, cx0, cx1, allocationFailed))
        lost |= !queue.Push(spanAt(ny, nz, c));
    };
    if (e.y < box.y[1]) spread(static_cast<uint16_t>(e.y + 1), e.z);
    if (e.y > box.y[0]) spread(static_cast<uint16_t>(e.y - 1), e.z);
    if (e.z < box.z[1]) spread(e.y, static_cast<uint16_t>(e.z + 1));
    if (e.z > box.z[0]) spread(e.y, static_cast<uint16_t>(e.z - 1));
    queue.Pop();
    ProgressAdvance(1);
  }
  ProgressEndStep();
  return !lost && !allocationFailed;
}

// ------------------------------------------------------------------------------------------
// MSegmentation: connectivity test

bool MSegmentation::FloodRows(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                              uint16_t zFrom, uint16_t zTo) {
  if (source == target || (source & target) != 0 || slices_ == nullptr) return false;
  if (zFrom == 0xFFFF) {
    zFrom = 0;
    zTo = static_cast<uint16_t>(zSize_ - 1);
  }
  if (zFrom > zTo) std::swap(zFrom, zTo);
  zTo = std::min<uint16_t>(zTo, static_cast<uint16_t>(zSize_ - 1));
  if (x >= xSize_ || y >= ySize_ || z < zFrom || z > zTo) return false;

  // Every queued row had at least one source run turned, and turned runs stay turned.
  const uint64_t bound = RunsWithBits(slices_, zFrom, zTo, 0, ySize_ - 1u, source);
  MWorkQueue<FloodEntry> queue;
  if (bound == 0 || !queue.Reserve(bound)) return false;

  uint16_t cursor = 0;
  if (!slices_[z][y].ReplaceBitsInRange(x, x, source, target, cursor)) return false;
  modified_ = 1;
  bool lost = !queue.Push({z, y});
  while (!queue.IsEmpty() && !lost) {
    const FloodEntry e = queue.Front();
    const MMaskRow& row = slices_[e.z][e.y];
    auto spread = [&](uint16_t ny, uint16_t nz) {
      if (slices_[nz][ny].PropagateFrom(row, source, target)) lost |= !queue.Push({nz, ny});
    };
    if (e.y + 1 < ySize_) spread(static_cast<uint16_t>(e.y + 1), e.z);
    if (e.y > 0) spread(static_cast<uint16_t>(e.y - 1), e.z);
    if (e.z < zTo) spread(e.y, static_cast<uint16_t>(e.z + 1));
    if (e.z > zFrom) spread(e.y, static_cast<uint16_t>(e.z - 1));
    queue.Pop();
  }
  return !lost;
}

uint8_t MSegmentation::FillFromSeed(uint32_t mask) {
  MMaskRunPosition position;
  MMaskRunAt seed;
  if (mask == 0 || !NextRun(position, mask, seed)) return 0;
  if ((mask & kFloodMarker) != 0 || (GetUsedBits() & kFloodMarker) != 0) return 0xFF;
  const uint8_t wasModified = modified_;
  if (!FloodRows(static_cast<uint16_t>(seed.first), seed.y, seed.z, mask, kFloodMarker, 0xFFFF, 0))
    return 0xFF;
  MMaskRunAt further;
  const uint8_t pieces = NextRun(position, mask, further) ? 2 : 1;
  // Turning the piece back needs no memory, so the test always leaves the mask as it was.
  for (uint32_t zz = 0; zz < zSize_; ++zz) {
    for (uint32_t yy = 0; yy < ySize_; ++yy) slices_[zz][yy].ReplaceBitsAll(kFloodMarker, mask);
  }
  modified_ = wasModified;
  return pieces;
}
