/*
 * Turns a 16-bit slice image into a linked list of polylines, one per contour. The layer-wide scan
 * zeroes the image frame, empties the layer and allocates the edge marks, then creates a polyline
 * for each start edge reported to it and walks that contour. Points gather in a temporary linked
 * list, because their number is unknown until the walk ends, and are then copied into one block
 * held by the polyline. Scan and walks share the same marks. The layer's box grows with the
 * points, so it is copied to the polyline list only at the end.
 */
#include "surface/contours/LayerContours.h"

#include <cstdlib>
#include <new>

#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "imaging/MImage.h"
#include "slices/MSliceLayer.h"
#include "surface/contours/ContourWalk.h"
#include "surface/contours/EdgeMarks.h"
#include "surface/contours/SliceImageHelpers.h"

namespace {

using contour_walk::CrossedEdge;
using contour_walk::LevelGrid;
using contour_walk::WalkEnd;

constexpr int32_t kBoxStart = 10000000;
constexpr double kUnitsPerMillimetre = 10000.0;

// Appends at the tail of a point list in constant time.
class PointListBuilder {
 public:
  ~PointListBuilder() { MIntList::ClearPairs(&list_); }

  bool Append(int32_t x, int32_t y) {
    auto* node = static_cast<MIntPairNode*>(std::calloc(1, sizeof(MIntPairNode)));
    if (node == nullptr) return false;
    node->key = x;
    node->companion = y;
    (tail_ != nullptr ? tail_->next : list_.head) = node;
    tail_ = node;
    ++list_.count;
    return true;
  }

  // PointListToPolyline empties the list through this pointer without resetting tail_, so nothing
  // may be appended after the hand-over.
  MIntPairList* List() { return &list_; }

 private:
  MIntPairList list_;
  MIntPairNode* tail_ = nullptr;
};

bool StartFits(const MImage16& image, const MEdgeMarks& marks, int32_t c, int32_t r, int edge) {
  const int32_t width = image.GetColumns();
  const int32_t height = image.GetRows();
  // A cell needs its right and upper neighbour points, so an image 4 columns wide has start cells
  // in columns 0 to 2.
  return image.GetPixels() != nullptr && marks.GetWidth() == width && c >= 0 && r >= 0 &&
         c + 1 < width && r + 1 < height && edge >= 0 && edge <= 3;
}

}  // namespace

bool PointListToPolyline(MIntPairList* list, MPolyline* node) {
  const uint32_t count = list->count;
  uint32_t found = 0;
  // Counting stops one past the stated count, so a list that is too long or runs in a circle still
  // ends the loop: with count 3 it stops at 4, which differs from 3.
  for (const MIntPairNode* p = list->head; p != nullptr && found <= count; p = p->next) ++found;
  if (found != count) FatalErrorBox("aant_punten = %ud", count);
  // Each point takes two int32 values, so the count is held to half the int32 range to keep the
  // doubled number representable.
  if (count > uint32_t(INT32_MAX / 2) || !node->AllocatePoints(static_cast<int32_t>(count))) {
    MIntList::ClearPairs(list);
    return false;
  }
  int32_t* xy = node->points;
  for (const MIntPairNode* p = list->head; p != nullptr; p = p->next) {
    *xy++ = p->key;
    *xy++ = static_cast<int32_t>(p->companion);
  }
  MIntList::ClearPairs(list);
  return true;
}

bool TraceLayerContour(MSliceLayer& layer, MPolyline* node, const MImage16& image,
                       MEdgeMarks& marks, int32_t c, int32_t r, int edge, float level,
                       float pixelSize, bool* memoryFailed) {
  if (node == nullptr || !StartFits(image, marks, c, r, edge)) return false;
  const LevelGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(), level};
  CrossedEdge start;
  if (contour_walk::EdgeCrossing(grid, c, r, edge, start) == 0) return false;
  PointListBuilder points;
  bool complete = true;
  const WalkEnd end =
      contour_walk::WalkContour(grid, marks, c, r, edge, [&](const CrossedEdge& crossed) {
        const contour_walk::CrossingPoint p = contour_walk::PointOnEdge(crossed, level);
        // With a pixel size of 0.5 mm, a crossing at x = 2.5 pixels gives 2.5 * 0.5 * 10000 =
        // 12500.
        const int32_t x = TruncateToInt(double(p.x) * pixelSize * kUnitsPerMillimetre);
        const int32_t y = TruncateToInt(double(p.y) * pixelSize * kUnitsPerMillimetre);
        layer.box.Extend(x, y);
        // After one failed append no later point is stored, so the polyline holds an unbroken
        // first part of the contour rather than one with gaps.
        if (complete) complete = points.Append(x, y);
      });
  if (end == WalkEnd::kNoExit) WarningBox("IMA-Error 1 in contour finding");
  if (end == WalkEnd::kStepLimit) WarningBox("IMA-Error 2 in contour finding");
  if (!PointListToPolyline(points.List(), node)) complete = false;
  if (!complete && memoryFailed != nullptr) *memoryFailed = true;
  const bool closed = end == WalkEnd::kClosed && complete;
  // Only the open kind is set here; a closed contour keeps the kind its caller gave the node
  // before the trace.
  if (!closed) node->kind = kPolylineOpen;
  return closed;
}

int32_t TraceLayerContours(MSliceLayer& layer, MImage16& image, uint16_t level, float pixelSize,
                           bool* memoryFailed) {
  if (memoryFailed != nullptr) *memoryFailed = false;
  SetImageBorder16(&image, 0);
  layer.polylines.Init();
  layer.box.maxX = layer.box.maxY = -kBoxStart;
  layer.box.minX = layer.box.minY = kBoxStart;
  layer.z = static_cast<int32_t>(image.GetPositionTag());
  int32_t count = 0;
  MEdgeMarks marks;
  bool memoryLeft = true;
  if (image.GetPixels() != nullptr && image.GetPixelCount() != 0 &&
      !marks.Allocate(image.GetColumns(), image.GetRows())) {
    memoryLeft = false;
  } else if (image.GetPixels() != nullptr && image.GetPixelCount() != 0) {
    const LevelGrid<uint16_t> grid{image.GetPixels(), image.GetColumns(), image.GetRows(),
                                   contour_walk::LevelNear(level, 0.1)};
    MPolyline* tail = nullptr;
    contour_walk::ScanContours(grid, marks, [&](int32_t c, int32_t r, int edge) {
      // Once memory has run out, further start edges are ignored, while the contours already
      // linked stay in the layer.
      if (!memoryLeft) return;
      auto* node = new (std::nothrow) MPolyline;
      if (node == nullptr) {
        memoryLeft = false;
        return;
      }
      node->kind = kPolylineClosed;
      bool pointsFailed = false;
      // The result is not needed here: a contour that stopped early is marked open by the trace,
      // and its node is linked and counted like the others.
      TraceLayerContour(layer, node, image, marks, c, r, edge, grid.level, pixelSize,
                        &pointsFailed);
      if (pointsFailed) memoryLeft = false;
      (tail != nullptr ? tail->next : layer.polylines.head) = node;
      tail = node;
      ++count;
    });
  }
  layer.polylines.count = count;
  layer.polylines.box = layer.box;
  if (!memoryLeft && memoryFailed != nullptr) *memoryFailed = true;
  return count;
}
