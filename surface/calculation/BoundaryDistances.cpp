/*
 * Turns contours of a 16-bit image or a byte slice into signed distances by laying a grid object,
 * LevelGrid or BandGrid, over borrowed pixels and letting the templates below work on either. A
 * whole scan runs through ScanDistances, which allocates the marks, fills the buffer with 32000
 * and calls TraceDistances for the start edges it is handed. The single-contour entries check the
 * start themselves and go through TraceOne, which does not fill the buffer. Both ways end in
 * WriteEdgeDistances, where KeepNearer decides what a pixel keeps.
 */
#include "surface/calculation/BoundaryDistances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/MessageBoxes.h"
#include "imaging/MImage.h"
#include "surface/contours/ContourWalk.h"
#include "surface/contours/EdgeMarks.h"

namespace {

using contour_walk::CrossedEdge;
using contour_walk::LevelGrid;
using contour_walk::LevelNear;
using contour_walk::WalkEnd;

// Must exceed the magnitude of the distances a crossing yields, or KeepNearer would not replace
// it. On a band crossing the level lies between the two end values, so |d| stays below 100.
constexpr int32_t kUnknownDistance = 32000;
constexpr int kLowerCrossing = 1;
constexpr int kUpperCrossing = 2;

const char* const kNoExitMessage = "IMA-Error 5 in contour finding";
const char* const kImageBandNoExitMessage = "    IMA-Error 5 in contour finding";
const char* const kStepLimitMessage = "IMA-Error 6 in contour finding";

// The same pixels with the band test.
template <typename Pixel>
struct BandGrid {
  const Pixel* pixels;
  int32_t width, height;
  int32_t low, high;

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t Value(int32_t c, int32_t r) const {
    return pixels[size_t(r) * size_t(width) + size_t(c)];
  }
  int Crossing(int32_t va, int32_t vb) const { return ClassifyBandEdge(va, vb, low, high); }
  // The 0.1 shift keeps the level off the integer grey values, so a pixel equal to a bound falls
  // on the inside: a band 100..200 gives levels near 99.9 and 200.1.
  float LevelOf(int kind) const {
    return kind == kUpperCrossing ? LevelNear(high, 0.1) : LevelNear(low, -0.1);
  }
  // Inside lies below the upper bound, so its distances are negated.
  int32_t SignOf(int kind) const { return kind == kUpperCrossing ? -1 : 1; }
};

void KeepNearer(int32_t& held, int32_t d) {
  if (std::abs(d) < std::abs(held)) held = d;
}

// Hands the distances of both ends of a crossed edge to the distance buffer of the grid.
template <class Grid>
void WriteEdgeDistances(const Grid& grid, int32_t* dist, const CrossedEdge& crossed) {
  // Band 100..200, ends 90 and 110: the lower level is about 99.9 and the spread 20, so the ends
  // get -49 and 50. Ends 190 and 210 use about 200.1, giving -50 and 49 before the sign, 50 and
  // -49 after it. The spread cannot be 0 for a band, since equal ends are not classified as a
  // crossing.
  const float level = grid.LevelOf(crossed.kind);
  const float spread = std::fabs(static_cast<float>(crossed.vb - crossed.va));
  const int32_t sign = grid.SignOf(crossed.kind);
  const contour_walk::EdgeEnds ends = contour_walk::EndsOfEdge(crossed.c, crossed.r, crossed.edge);
  auto distance = [&](int32_t v) {
    return sign * static_cast<int32_t>(100.0f * (static_cast<float>(v) - level) / spread);
  };
  const size_t width = size_t(grid.width);
  KeepNearer(dist[size_t(ends.ar) * width + size_t(ends.ac)], distance(crossed.va));
  KeepNearer(dist[size_t(ends.br) * width + size_t(ends.bc)], distance(crossed.vb));
}

// One contour from a start edge known to lie within the grid; reports the walk's failures.
template <class Grid>
void TraceDistances(const Grid& grid, int32_t* dist, MEdgeMarks& marks, int32_t c, int32_t r,
                    int edge, const char* noExitMessage) {
  const WalkEnd end = contour_walk::WalkContour(
      grid, marks, c, r, edge,
      [&](const CrossedEdge& crossed) { WriteEdgeDistances(grid, dist, crossed); });
  if (end == WalkEnd::kNoExit) WarningBox("%s", noExitMessage);
  if (end == WalkEnd::kStepLimit) WarningBox("%s", kStepLimitMessage);
}

template <class Grid>
bool ScanDistances(const Grid& grid, int32_t* dist, const char* noExitMessage) {
  MEdgeMarks marks;
  if (!marks.Allocate(static_cast<uint16_t>(grid.width), static_cast<uint16_t>(grid.height)))
    return false;
  // Has to precede the scan: KeepNearer compares against what the buffer holds, so smaller
  // leftover values would survive.
  std::fill(dist, dist + size_t(grid.width) * size_t(grid.height), kUnknownDistance);
  contour_walk::ScanContours(grid, marks, [&](int32_t c, int32_t r, int edge) {
    TraceDistances(grid, dist, marks, c, r, edge, noExitMessage);
  });
  return true;
}

// Sizes dist like the image, position tag included → its pixels, or null.
int32_t* PrepareDistanceImage(MImage32* dist, const MImage16& image) {
  if (dist == nullptr || image.GetPixels() == nullptr || image.GetPixelCount() == 0) return nullptr;
  if (!dist->Allocate(image.GetRows(), image.GetColumns())) return nullptr;
  dist->SetPositionTag(image.GetPositionTag());
  dist->SetPixelsValid(true);
  return dist->GetPixels();
}

// Counts the elements the payload holds, apart from the sizes the array reports, so callers can
// compare the two before indexing; an array without a body counts as 0.
uint32_t HeldElements(const MNdArray<uint8_t>& array) {
  const auto* body = array.GetDataHandle().GetPtr();
  return body != nullptr ? body->GetPayload().GetCount() : 0;
}

uint32_t HeldElements(const MNdArray<int32_t>& array) {
  const auto* body = array.GetDataHandle().GetPtr();
  return body != nullptr ? body->GetPayload().GetCount() : 0;
}

// The W x H grid of a 2D byte array → false when it is none or holds fewer elements.
bool ByteSliceSize(const MNdArray<uint8_t>& bytes, int32_t& width, int32_t& height) {
  if (bytes.GetDimensionCount() != 2 || bytes.GetSize(2) != 0) return false;
  const uint32_t w = bytes.GetSize(0);
  const uint32_t h = bytes.GetSize(1);
  // The upper limit matches the uint16_t casts in ScanDistances: a width of 65536 would reach the
  // marks as 0.
  if (w == 0 || h == 0 || w > UINT16_MAX || h > UINT16_MAX) return false;
  if (bytes.GetData() == nullptr || HeldElements(bytes) < uint64_t(w) * h) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

bool StartFits(int32_t width, int32_t height, const MEdgeMarks& marks, int32_t c, int32_t r,
               int edge) {
  // A cell spans columns c and c + 1 and rows r and r + 1, so a grid 4 wide takes start columns 0
  // to 2.
  return marks.GetWidth() == width && c >= 0 && r >= 0 && c + 1 < width && r + 1 < height &&
         edge >= 0 && edge <= 3;
}

bool ImageStartFits(const MImage32* dist, const MImage16& image, const MEdgeMarks& marks, int32_t c,
                    int32_t r, int edge) {
  return dist != nullptr && dist->GetPixels() != nullptr && image.GetPixels() != nullptr &&
         dist->GetRows() == image.GetRows() && dist->GetColumns() == image.GetColumns() &&
         StartFits(image.GetColumns(), image.GetRows(), marks, c, r, edge);
}

template <class Grid>
bool TraceOne(const Grid& grid, int32_t* dist, MEdgeMarks& marks, int32_t c, int32_t r, int edge,
              const char* noExitMessage) {
  CrossedEdge crossed;
  if (contour_walk::EdgeCrossing(grid, c, r, edge, crossed) == 0) return false;
  TraceDistances(grid, dist, marks, c, r, edge, noExitMessage);
  return true;
}

}  // namespace

int ClassifyBandEdge(int32_t a, int32_t b, int32_t low, int32_t high) {
  const bool aInside = a >= low && a <= high;
  const bool bInside = b >= low && b <= high;
  // Also covers an edge that leaps the whole band: with 100..200, ends 90 and 250 are both outside
  // and give 0, while 90 and 150 give 1, and 150 and 250 give 2. Swapping a and b changes nothing.
  if (aInside == bInside) return 0;
  const int32_t outside = aInside ? b : a;
  return outside < low ? kLowerCrossing : kUpperCrossing;
}

void KeepNearerDistance(MImage32* dist, int32_t c, int32_t r, int32_t d) {
  if (dist == nullptr || dist->GetPixels() == nullptr) return;
  if (c < 0 || r < 0 || c >= dist->GetColumns() || r >= dist->GetRows()) return;
  KeepNearer(dist->GetPixels()[size_t(r) * dist->GetColumns() + size_t(c)], d);
}

void KeepNearerDistance(MNdArray<int32_t>& dist, int32_t c, int32_t r, int32_t d) {
  const uint32_t width = dist.GetSize(0);
  if (c < 0 || r < 0 || uint32_t(c) >= width || uint32_t(r) >= dist.GetSize(1)) return;
  // Formed in 64 bits, since the array's sizes are not limited to 65535 here: width 65536 times
  // row 65536 would wrap to 0 in 32 bits.
  const uint64_t index = uint64_t(r) * width + uint64_t(c);
  if (index >= HeldElements(dist) || dist.GetData() == nullptr) return;
  KeepNearer(dist.GetData()[index], d);
}

bool TraceImageContour(MImage32* dist, const MImage16& image, uint16_t level) {
  int32_t* pixels = PrepareDistanceImage(dist, image);
  if (pixels == nullptr) return false;
  const LevelGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(),
                                 LevelNear(level, -0.1)};
  return ScanDistances(grid, pixels, kNoExitMessage);
}

bool TraceImageContours(MImage32* dist, const MImage16& image, uint16_t low, uint16_t high) {
  // Swapping first lets the next test see the true upper bound: 65535 and 10 become 10..65535. No
  // pixel can lie above 65535, so only the lower level remains and the single-level trace does the
  // work.
  if (low > high) std::swap(low, high);
  if (high == UINT16_MAX) return TraceImageContour(dist, image, low);
  int32_t* pixels = PrepareDistanceImage(dist, image);
  if (pixels == nullptr) return false;
  const BandGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(), low, high};
  return ScanDistances(grid, pixels, kImageBandNoExitMessage);
}

bool SliceBandBoundaryDistances(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist,
                                uint8_t low, uint8_t high) {
  int32_t width, height;
  if (!ByteSliceSize(bytes, width, height)) return false;
  // Unlike the image form this does not swap: 200 and 50 become the band 50..50, not 50..200.
  if (low > high) low = high;
  if (!dist.SetSize(uint32_t(width), uint32_t(height), 0)) return false;
  if (dist.GetData() == nullptr || HeldElements(dist) < uint64_t(width) * uint64_t(height))
    return false;
  const BandGrid<uint8_t> grid{bytes.GetData(), width, height, low, high};
  return ScanDistances(grid, dist.GetData(), kNoExitMessage);
}

// Adds one contour to whatever dist already holds. Nothing here fills the buffer, so the caller
// must have put 32000 or earlier distances into it before the first call.
bool TraceLevelDistances(MImage32* dist, const MImage16& image, MEdgeMarks& marks, int32_t c,
                         int32_t r, int edge, float level) {
  if (!ImageStartFits(dist, image, marks, c, r, edge)) return false;
  const LevelGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(), level};
  return TraceOne(grid, dist->GetPixels(), marks, c, r, edge, kNoExitMessage);
}

bool TraceBandDistances(MImage32* dist, const MImage16& image, MEdgeMarks& marks, int32_t c,
                        int32_t r, int edge, uint16_t low, uint16_t high) {
  if (!ImageStartFits(dist, image, marks, c, r, edge)) return false;
  // The bounds are taken as given, without swapping: with low above high no value counts as
  // inside, so the start edge is no crossing and the result is false.
  const BandGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(), low, high};
  return TraceOne(grid, dist->GetPixels(), marks, c, r, edge, kImageBandNoExitMessage);
}

bool SliceTraceBandDistances(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist,
                             MEdgeMarks& marks, int32_t c, int32_t r, int edge, uint8_t low,
                             uint8_t high) {
  int32_t width, height;
  if (!ByteSliceSize(bytes, width, height) || !StartFits(width, height, marks, c, r, edge))
    return false;
  if (dist.GetSize(0) != uint32_t(width) || dist.GetSize(1) != uint32_t(height) ||
      dist.GetData() == nullptr || HeldElements(dist) < uint64_t(width) * uint64_t(height))
    return false;
  const BandGrid<uint8_t> grid{bytes.GetData(), width, height, low, high};
  return TraceOne(grid, dist.GetData(), marks, c, r, edge, kNoExitMessage);
}
