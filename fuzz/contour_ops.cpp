// Contours from a file, as the support generation offsets layers read from outside: random
// closed contours split at their crossings, cut of their loops, classified, offset and cleaned.
// Every result is walked and checked against what must hold whatever the input: pieces have at
// least 3 points inside the input's box, their orientation bytes say how they run, the region
// they bound is not negative in the sense it was counted, and list counts and boxes agree.
//
// Input: a byte of flags (bit 0 the split mode, bit 1 the orientation byte, bit 2 the outer
// flag, bit 3 loop reduction off), a byte choosing the coordinate scale (1, 64, 4096 or 65536
// units per step), the offset distance as 4 little-endian bytes, then contours: a point count
// (1 byte) and that many points of two little-endian int16 each.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "slices/contours/ContourList.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/contours/MFixParams.h"
#include "slices/MPolylineList.h"
#include "slices/NodeChain.h"

namespace {

constexpr size_t kMaxPoints = 600;

struct Input {
  uint8_t flags = 0;
  int32_t scale = 1;
  int32_t distance = 0;
  std::vector<std::vector<int32_t>> contours;
};

Input Parse(const uint8_t* data, size_t size) {
  Input in;
  if (size < 6) return in;
  in.flags = data[0];
  static const int32_t kScales[4] = {1, 64, 4096, 65536};
  in.scale = kScales[data[1] & 3];
  in.distance = int32_t(uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                        uint32_t(data[5]) << 24);
  size_t at = 6, points = 0;
  while (at < size && points < kMaxPoints) {
    const size_t n = data[at++];
    std::vector<int32_t> xy;
    for (size_t i = 0; i < n && at + 4 <= size && points < kMaxPoints; ++i, at += 4, ++points) {
      xy.push_back(int32_t(int16_t(data[at] | data[at + 1] << 8)) * in.scale);
      xy.push_back(int32_t(int16_t(data[at + 2] | data[at + 3] << 8)) * in.scale);
    }
    in.contours.push_back(std::move(xy));
  }
  return in;
}

MPolyline* NewContour(const std::vector<int32_t>& xy, const Input& in) {
  MPolyline* p = new MPolyline;
  if (!p->SetPoints(xy.data(), int32_t(xy.size() / 2))) std::abort();
  p->kind = kPolylineClosed;
  p->orientation = (in.flags & 2) ? kPolylineClockwise : kPolylineCounterClockwise;
  p->outer = (in.flags & 4) ? kPolylineOuter : kPolylineInner;
  return p;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Box {
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  void Extend(int64_t x, int64_t y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  bool Holds(int64_t x, int64_t y) const {
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
  }
};

Box BoxOf(const std::vector<int32_t>& xy) {
  Box box;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) box.Extend(xy[i], xy[i + 1]);
  return box;
}

double Perimeter(const MPolyline& p) {
  double length = 0.0;
  for (int32_t i = 0; i < p.count; ++i) {
    const int32_t j = (i + 1) % p.count;
    length += std::hypot(double(p.X(j)) - p.X(i), double(p.Y(j)) - p.Y(i));
  }
  return length;
}

void SplitAndCheck(const std::vector<int32_t>& xy, const Input& in) {
  MPolyline* slot = NewContour(xy, in);
  const bool clockwise = slot->orientation != kPolylineCounterClockwise;
  const std::vector<int32_t> before(slot->points, slot->points + 2 * slot->count);
  if (!ContourList::SplitAtCrossings(in.flags & 1, slot)) std::abort();
  const Box box = BoxOf(xy);
  double area = 0.0, slack = 1.0;
  for (const MPolyline* p = slot; p != nullptr; p = p->next) {
    const bool unchanged = p == slot && p->next == nullptr &&
                           std::vector<int32_t>(p->points, p->points + 2 * p->count) == before;
    if (unchanged) return DeleteChain(slot);
    for (int32_t i = 0; i < p->count; ++i) Check(box.Holds(p->X(i), p->Y(i)));
    Check(p->count >= 3);
    Check(p->orientation ==
          (MPolyline::IsPositive(p) ? kPolylineClockwise : kPolylineCounterClockwise));
    area += p->AreaSum();
    slack += Perimeter(*p);
  }
  // The pieces bound the region wound around positively in the counted sense; rounding the
  // crossing points moves its area by at most a unit along the boundary.
  Check((clockwise ? area : -area) >= -slack);
  DeleteChain(slot);
}

void NormalizeAndCheck(const std::vector<int32_t>& xy, const Input& in) {
  MPolyline* contour = NewContour(xy, in);
  if (!ContourList::Normalize(*contour, contour->count)) std::abort();
  const Box box = BoxOf(xy);
  Check(contour->count <= int32_t(xy.size()));
  for (int32_t i = 0; i < contour->count; ++i) Check(box.Holds(contour->X(i), contour->Y(i)));
  const int c = ContourList::ComputeAreaAndOrientation(*contour);
  Check(c >= 0 && c <= 2);
  delete contour;
}

void WalkList(const MPolylineList& list) {
  int32_t count = 0;
  MSliceBox box;
  for (const MPolyline* p = list.head; p != nullptr; p = p->next) {
    ++count;
    Check(p->count >= 1);
    box.ExtendPairs(p->points, p->count);
  }
  Check(count == list.count);
  Check(box.minX == list.box.minX && box.maxX == list.box.maxX && box.minY == list.box.minY &&
        box.maxY == list.box.maxY);
}

}  // namespace

// Seeds: contours the contour tests work with, in the input's encoding.
VX_FUZZ_SEEDS(seeds) {
  auto encode = [](uint8_t flags, uint8_t scale, int32_t distance,
                   const std::vector<std::vector<int16_t>>& contours) {
    std::string bytes;
    bytes.push_back(char(flags));
    bytes.push_back(char(scale));
    for (int k = 0; k < 4; ++k) bytes.push_back(char(uint32_t(distance) >> (8 * k)));
    for (const auto& xy : contours) {
      bytes.push_back(char(xy.size() / 2));
      for (int16_t v : xy) {
        bytes.push_back(char(uint16_t(v) & 0xFF));
        bytes.push_back(char(uint16_t(v) >> 8));
      }
    }
    return bytes;
  };
  const std::vector<int16_t> square = {0, 0, 0, 100, 100, 100, 100, 0};
  const std::vector<int16_t> hole = {30, 30, 70, 30, 70, 70, 30, 70};
  seeds.Add("square_hole", encode(7, 1, 10, {square, hole}));
  seeds.Add("figure_eight", encode(7, 2, 3000, {{0, 0, 0, 10, 10, 0, 10, 10}}));
  seeds.Add("two_lobes", encode(3, 0, -2, {{0,  0,  0,  10, 10, 10, 20, 0,  30, 10,
                                            40, 10, 40, 0,  30, 0,  20, 10, 10, 0}}));
  seeds.Add("kink", encode(6, 1, 5,
                           {{0, 0, 0, 100, 100, 100, 100, 60, 120, 40, 120, 60, 100, 40, 100, 0}}));
  seeds.Add("touch",
            encode(6, 0, 1, {{0, 0, 0, 10, 10, 10, 10, 20, 20, 20, 20, 10, 10, 10, 10, 0}}));
  seeds.Add("spike", encode(6, 0, 3, {{0, 0, 0, 10, 10, 10, 10, 5, 20, 5, 10, 5, 10, 0}}));
  seeds.Add("pentagram",
            encode(4, 1, 800, {{0, 10000, -5878, -8090, 9511, 3090, -9511, 3090, 5878, -8090}}));
  seeds.Add(
      "slot",
      encode(6, 2, 40000,
             {{0, 0, 0, 1000, 480, 1000, 480, 500, 520, 500, 520, 1000, 1000, 1000, 1000, 0}}));
  seeds.Add("range", encode(6, 3, 100000, {{32000, 0, 32000, 100, 32767, 100, 32767, 0}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input in = Parse(data, size);
  if (in.contours.empty()) return 0;
  MFixParams& params = FixParams();
  const MFixReduction saved = params.reduction;
  if (in.flags & 8) params.reduction.loopReduction = 0;

  MPolylineList source;
  for (auto it = in.contours.rbegin(); it != in.contours.rend(); ++it) {
    SplitAndCheck(*it, in);
    NormalizeAndCheck(*it, in);
    source.AddHead(NewContour(*it, in));
  }
  MPolylineList result;
  if (!OffsetLayer(result, source, in.distance)) std::abort();
  WalkList(result);
  if (!OffsetLayerForConversion(source, 0)) std::abort();
  WalkList(source);
  params.reduction = saved;
  return 0;
}
