#include "surface/polylines/MaskPolylines.h"

#include <cstdlib>

#include "app/MProgress.h"
#include "foundation/Point2i.h"
#include "imaging/MImageVolume.h"
#include "slices/MSliceLayer.h"
#include "surface/contours/MaskContours.h"
#include "surface/polylines/MPolylineSet.h"
#include "surface/polylines/MSetPolyLine2D.h"

namespace {

// Ends the progress step on every way out.
class ProgressStep {
 public:
  ProgressStep(double maximum, const char* title) { ProgressBeginStep(0.0, maximum, "%s", title); }
  ~ProgressStep() { ProgressEndStep(); }
  ProgressStep(const ProgressStep&) = delete;
  ProgressStep& operator=(const ProgressStep&) = delete;
};

}  // namespace

bool AppendLayerToSlice(MSetPolyLine2D& slice, const MSliceLayer& layer) {
  for (const MPolyline* node = layer.polylines.head; node != nullptr; node = node->next) {
    if (node->count <= 0 || node->points == nullptr) continue;
    const uint32_t n = uint32_t(node->count);
    auto* points = static_cast<Point2i*>(std::malloc(sizeof(Point2i) * n));
    if (points == nullptr) return false;
    for (uint32_t k = 0; k < n; ++k) points[k] = Point2i{node->X(int32_t(k)), node->Y(int32_t(k))};
    MPointBlockList polyline;
    MPointBlock* block = polyline.Get();
    if (block == nullptr) {
      std::free(points);
      return false;
    }
    block->Attach(points, n, layer.z);
    if (!slice.AddPolyline(polyline)) return false;
  }
  slice.z = layer.z;
  return true;
}

bool ReplaceSliceWithLayer(MSetPolyLine2D& slice, const MSliceLayer& layer) {
  for (uint32_t i = slice.GetCount(); i > 0; --i) slice.RemovePolyline(i - 1);
  return AppendLayerToSlice(slice, layer);
}

bool ExtractContours(MPolylineSet& set, const MImageVolume& volume, MSegmentation& segmentation,
                     uint16_t maskIndex, const MGreyWindow12& greyTable) {
  MMaskContourTracer tracer;
  set.Free();
  if (!tracer.Begin(volume, segmentation, maskIndex, greyTable)) return false;
  const uint32_t slices = tracer.GetSliceCount();
  if (!set.Alloc(slices)) return false;
  bool complete = true;
  {
    ProgressStep step(slices, "Extracting contours");
    MSliceLayer layer;
    for (uint32_t s = 0; s < slices && complete; ++s) {
      ProgressSetPosition(s);
      complete = tracer.TraceSlice(s, layer) && AppendLayerToSlice(set.GetSlice(s), layer);
    }
  }
  set.RecomputeBoxes();
  return complete;
}

bool UpdateContours(MPolylineSet& set, const MImageVolume& volume, MSegmentation& segmentation,
                    uint16_t maskIndex, uint32_t imageNumber, const MGreyWindow12& greyTable) {
  MMaskContourTracer tracer;
  if (imageNumber >= volume.GetSize(2) || set.GetSliceCount() < volume.GetSize(2) ||
      !tracer.Begin(volume, segmentation, maskIndex, greyTable))
    return false;
  ProgressStep step(1.0, "Updating Contours");
  MSliceLayer layer;
  if (!tracer.TraceSlice(imageNumber, layer)) return false;
  const bool replaced = ReplaceSliceWithLayer(set.GetSlice(imageNumber), layer);
  ProgressSetPosition(1.0);
  return replaced;
}
