/*
 * Traces one mask of a segmentation into contour layers, slice by slice. Begin turns the mask's
 * thresholds into 8-bit levels, sizes the scratch arrays and notes the mask's slice range;
 * TraceSlice then reuses these until End. For a slice inside the range, the grey bytes are read,
 * adjusted to the mask and framed with 0, then converted into the 16-bit scratch image, directly
 * or by way of signed distances, and handed to the layer tracer. The conversion writes through a
 * view onto the scratch image's own pixels, so the tracer sees the result without another copy.
 */
#include "surface/contours/MaskContours.h"

#include <cmath>

#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskSliceEdit.h"
#include "scene/MGreyWindow12.h"
#include "scene/MGreyWindow8.h"
#include "slices/MSliceLayer.h"
#include "surface/contours/LayerContours.h"
#include "surface/calculation/SignedDistance.h"

namespace {

constexpr uint16_t kTopGrey = 4095;
// The 16-bit level between the encoded distances -1 and 0 (value + 32768).
constexpr uint16_t kDistanceLevel = 32767;

// Converts millimetres to whole 1/10000 mm, so 1.23456 becomes 12345. The negated comparison also
// catches NaN, which gives INT32_MIN instead of reaching an undefined conversion.
int32_t HeightOf(float position) {
  const double z = std::trunc(double(position) * 10000.0);
  if (!(z > double(INT32_MIN))) return INT32_MIN;
  if (z > double(INT32_MAX)) return INT32_MAX;
  return int32_t(z);
}

}  // namespace

bool MMaskContourTracer::Begin(const MImageVolume& volume, MSegmentation& segmentation,
                               uint16_t maskIndex, const MGreyWindow12& greyTable) {
  End();
  const MMask* mask =
      maskIndex < MMaskTable::kMaskCount ? segmentation.GetMask(maskIndex) : nullptr;
  const uint32_t columns = volume.GetSize(0);
  const uint32_t rows = volume.GetSize(1);
  const uint32_t slices = volume.GetSize(2);
  // The geometry's pixel size (0 without a geometry).
  const float pixelSize = volume.GetX(1.0f);
  if (mask == nullptr || columns == 0 || rows == 0 || slices == 0 ||
      segmentation.GetXSize() != columns || segmentation.GetYSize() != rows ||
      segmentation.GetZSize() != slices || !std::isfinite(pixelSize) || !(pixelSize > 0.0f))
    return false;

  const uint16_t lower = mask->GetLow(0) < kTopGrey ? mask->GetLow(0) : kTopGrey;
  const uint16_t upper = mask->GetHigh(0) < kTopGrey ? mask->GetHigh(0) : kTopGrey;
  const uint8_t low = greyTable.DisplayOf(lower);
  const uint8_t high = greyTable.DisplayOf(upper);
  // The levels are kept at least two apart: display values 0 and 0 become 1 and 3, while 255 and
  // 255 become 253 and 255.
  low_ = low < 1 ? 1 : low > 253 ? 253 : low;
  high_ = high < low_ + 2 ? uint8_t(low_ + 2) : high;
  band_ = mask->GetHigh(0) < kTopGrey;

  // The image takes rows before columns, the arrays columns before rows. The view can be attached
  // only after the image has its pixels.
  if (!bytes_.SetSize(columns, rows, 0) || !distances_.SetSize(columns, rows, 0) ||
      !scratch_.Allocate(uint16_t(rows), uint16_t(columns)) ||
      !scratchView_.Attach(scratch_.GetPixels(), columns, rows, 0)) {
    End();
    return false;
  }
  scratch_.SetPixelsValid(true);

  maskBit_ = 1u << maskIndex;
  uint16_t box[6];
  if (segmentation.GetMaskBounds(box, maskBit_)) {
    firstSlice_ = box[4];
    lastSlice_ = box[5];
  } else {
    // First above last is an empty range, so no slice passes the test in TraceSlice and each one
    // yields a height without contours.
    firstSlice_ = 1;
    lastSlice_ = 0;
  }
  volume_ = &volume;
  segmentation_ = &segmentation;
  pixelSize_ = pixelSize;
  sliceCount_ = slices;
  return true;
}

void MMaskContourTracer::End() {
  volume_ = nullptr;
  segmentation_ = nullptr;
  sliceCount_ = 0;
  // The view refers to the scratch image's pixels, so it is dropped before they are freed.
  scratchView_.ClearSizes();
  scratch_.Free();
  bytes_.ClearSizes();
  distances_.ClearSizes();
}

bool MMaskContourTracer::TraceSlice(uint32_t s, MSliceLayer& layer) {
  layer.Init();
  float position = 0.0f;
  // A tracer that is not ready has slice count 0, so the first test already fails and the null
  // volume pointer is not followed.
  if (s >= sliceCount_ || !volume_->GetStoredSlicePosition(uint16_t(s), position)) return false;
  const int32_t z = HeightOf(position);
  bool memoryFailed = false;
  if (s >= firstSlice_ && s <= lastSlice_) {
    static const MGreyWindow8 identity;
    if (!volume_->GetSlice(uint16_t(s), bytes_.GetData(), bytes_.GetElementCount(),
                           identity.GetTable()) ||
        !RasterizeSlice(bytes_, *segmentation_, uint16_t(s), low_, high_, maskBit_) ||
        !bytes_.FillBorder(0))
      return false;
    if (band_) {
      if (!SignedBandDistanceSlice(bytes_, distances_, low_, high_) ||
          !distances_.CopyToImage16(scratchView_))
        return false;
      TraceLayerContours(layer, scratch_, kDistanceLevel, pixelSize_, &memoryFailed);
    } else {
      if (!bytes_.CopyToImage16(scratchView_)) return false;
      TraceLayerContours(layer, scratch_, low_, pixelSize_, &memoryFailed);
    }
  }
  // The tracer takes the height from the image's position tag, which knows nothing of the
  // slice: the layer gets the slice's own height.
  layer.z = z;
  return !memoryFailed;
}
