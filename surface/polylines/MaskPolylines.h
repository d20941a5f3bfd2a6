#pragma once
// The polyline sets of masks: the contours of one mask over the image stack, traced by
// MMaskContourTracer (surface/MaskContours.h), become the polylines of a polyline set, one slice
// of the set per stored slice of the image volume (slice i is image i). Every slice of the set
// gets its image's height, also a slice without contours.
//
// Progress: one step over the slices, "Extracting contours" (ExtractContours) or "Updating
// Contours" (UpdateContours, from 0 to 1).
#include <cstdint>

class MGreyWindow12;
class MImageVolume;
class MPolylineSet;
class MSegmentation;
class MSetPolyLine2D;
struct MSliceLayer;

// The set's slices are replaced by one slice per image holding the contours of mask
// `maskIndex` (0..15), and the set's box is recomputed → false when the tracer refuses the
// inputs (MMaskContourTracer::Begin) or memory runs out; the set then holds what was traced up
// to the failure (no slices when the tracer refused).
bool ExtractContours(MPolylineSet& set, const MImageVolume& volume, MSegmentation& segmentation,
                     uint16_t maskIndex, const MGreyWindow12& greyTable);
// Slice `imageNumber` of the set gets the contours of that image in place of its polylines and
// the image's height again; the other slices, the slice count and the set's box stay → false,
// the set unchanged, for an image number not in the volume, a set with fewer slices than the
// volume, inputs the tracer refuses or memory short (the slice then emptied or partly filled).
bool UpdateContours(MPolylineSet& set, const MImageVolume& volume, MSegmentation& segmentation,
                    uint16_t maskIndex, uint32_t imageNumber, const MGreyWindow12& greyTable);

// Appends every polyline of the layer with points, in list order, to the slice as a new
// polyline (its points copied, the layer's z, closed when the first point equals the last),
// then the slice's height becomes the layer's z → false when memory is short (the polylines
// appended so far stay, the height unchanged).
bool AppendLayerToSlice(MSetPolyLine2D& slice, const MSliceLayer& layer);
// The slice's polylines are dropped first (its box stays), then AppendLayerToSlice.
bool ReplaceSliceWithLayer(MSetPolyLine2D& slice, const MSliceLayer& layer);
