#pragma once
// MMaskContourTracer: the contours of one mask of a project's segmentation, slice by slice, as
// the closed polylines of a slice layer, placed with sub-pixel accuracy by the grey values of the
// image volume. The polyline sets of the polyline database take the layers over
// (surface/ui/MaskPolylines.h); the tracer itself knows nothing of them.
//
// Per slice: the volume's 8-bit slice (background 0 outside the held runs) is adjusted so that
// it lies inside the mask's grey band exactly where the mask is (RasterizeSlice), keeping the
// grey value of every pixel that already agrees; the outer pixel frame is set to 0. A mask whose
// upper threshold is 4095 or more is traced directly between the grey values <= low and >= low +
// 1; any other becomes a signed band distance image (SignedBandDistanceSlice) whose zero
// crossing is traced. low and high are the mask's first threshold pair (clamped to 0..4095)
// through the grey window, then low clamped to 1..253 and high to low + 2..255, so that the
// adjustment's steps of one grey value stay inside 0..255 for any window.
//
// Units: points and heights are int32 in 1/10000 mm; the layer's z is trunc(position × 10000)
// of the slice's stored position (mm), saturated to int32, for every slice (also those outside
// the mask, which give no contour). Pixel (c, r) lies at (c, r) × the geometry's pixel size, r
// the volume row (bottom-up).
//
// One tracer holds the scratch slices for one mask; Begin sizes them, TraceSlice reuses them.
// Single-threaded.
#include <cstdint>

#include "foundation/MNdArray.h"
#include "imaging/MImage.h"

class MGreyWindow12;
class MImageVolume;
class MSegmentation;
struct MSliceLayer;

class MMaskContourTracer {
 public:
  MMaskContourTracer() = default;
  MMaskContourTracer(const MMaskContourTracer&) = delete;
  MMaskContourTracer& operator=(const MMaskContourTracer&) = delete;

  // Prepares the tracing of mask `maskIndex` (0..15) of `segmentation` over `volume` with the
  // project's grey window. The volume and the segmentation must outlive the tracing. → false,
  // the tracer not ready, for another mask index, a segmentation whose sizes differ from the
  // volume's, a volume without slices, a geometry without a finite positive pixel size, or
  // memory short.
  bool Begin(const MImageVolume& volume, MSegmentation& segmentation, uint16_t maskIndex,
             const MGreyWindow12& greyTable);
  // Frees the scratch slices; the tracer is not ready.
  void End();

  // The volume's slice count S (0 while not ready).
  uint32_t GetSliceCount() const { return sliceCount_; }
  // The 8-bit levels in use (after clamping) and whether the band road is taken.
  uint8_t GetLow() const { return low_; }
  uint8_t GetHigh() const { return high_; }
  bool IsBand() const { return band_; }

  // Fills `layer` (its old contents freed) with the contours of slice s and its height → false,
  // the layer empty, when the tracer is not ready, s is not below S, or the slice has no
  // position. A slice outside the mask's slice range is not read and gives no contour. Tracing
  // failures are the tracer's warnings (surface/LayerContours.h); the contours found stay.
  bool TraceSlice(uint32_t s, MSliceLayer& layer);

 private:
  const MImageVolume* volume_ = nullptr;
  MSegmentation* segmentation_ = nullptr;
  uint32_t sliceCount_ = 0;
  uint32_t maskBit_ = 0;
  uint16_t firstSlice_ = 1;
  uint16_t lastSlice_ = 0;
  uint8_t low_ = 0;
  uint8_t high_ = 0;
  bool band_ = false;
  float pixelSize_ = 0.0f;
  MNdArray<uint8_t> bytes_;
  MNdArray<int32_t> distances_;
  MImage16 scratch_;
  // The 16-bit view of the scratch image's pixels.
  MNdArray<uint16_t> scratchView_;
};
