#include "imaging/MaskThreshold.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MNdArray.h"
#include "foundation/WorkerThreads.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/SliceThreshold.h"
#include "scene/MGreyWindow12.h"

namespace {

// The display value of a 12-bit threshold, clipped as the pixels are when they enter the
// volume.
uint8_t DisplayOfThreshold(const MGreyWindow12& window, uint16_t grey) {
  return window.DisplayOf(grey < 4095 ? grey : 4095);
}

struct IdentityTable {
  uint8_t entries[256];
  IdentityTable() {
    for (int i = 0; i < 256; ++i) entries[i] = uint8_t(i);
  }
};

bool SameLayout(const MSegmentation& segmentation, const MImageVolume& volume) {
  return volume.GetSize(0) == segmentation.GetXSize() &&
         volume.GetSize(1) == segmentation.GetYSize() &&
         volume.GetSize(2) == segmentation.GetZSize() &&
         volume.GetTiltState() == segmentation.GetTiltState();
}

}  // namespace

bool ThresholdMask(MSegmentation& segmentation, uint16_t index, const MImageVolume& volume,
                   const MGreyWindow12& window, const char* title, const uint8_t* skip,
                   uint32_t skipCount) {
  const MMask* mask = segmentation.GetMask(index);
  const uint32_t bit = segmentation.GetMaskBit(index);
  if (mask == nullptr || bit == 0 || !volume.HasRuns() || !SameLayout(segmentation, volume) ||
      segmentation.GetXSize() == 0 || segmentation.GetYSize() == 0)
    return false;
  const uint8_t low = DisplayOfThreshold(window, mask->GetLow(0));
  const uint8_t high = DisplayOfThreshold(window, mask->GetHigh(0));
  const uint16_t slices = segmentation.GetZSize();

  // Slices are thresholded in batches, one raster per slice of a batch, on the worker threads;
  // the progress moves on this thread after each batch. The rasters of a batch stay within
  // kBatchBytes (at least one slice).
  constexpr uint64_t kBatchBytes = uint64_t(256) << 20;
  const uint64_t sliceBytes = uint64_t(segmentation.GetXSize()) * segmentation.GetYSize();
  const int threads = WorkerThreadCount();
  const int batch = int(std::max<uint64_t>(
      1, std::min<uint64_t>(uint64_t(threads) * 2, kBatchBytes / sliceBytes)));
  std::vector<MNdArray<uint8_t>> rasters(static_cast<size_t>(batch));
  for (MNdArray<uint8_t>& raster : rasters)
    if (!raster.SetSize(segmentation.GetXSize(), segmentation.GetYSize(), 0)) return false;
  static const IdentityTable identity;

  ProgressBegin(title, false);
  ProgressBeginStep(0.0, double(slices), "Calculating thresholds");
  // Marked before the threads start, which then only read the flag.
  for (uint32_t z = 0; z < slices; ++z)
    if (z >= skipCount || skip == nullptr || skip[z] == 0) {
      segmentation.SetModified(true);
      break;
    }
  bool ok = true;
  std::vector<uint8_t> sliceOk(size_t(batch), 1);
  for (uint32_t first = 0; first < slices && ok; first += uint32_t(batch)) {
    const int count = int(std::min<uint32_t>(uint32_t(batch), slices - first));
    ForEachPiece(threads, count, [&](int k) {
      const uint16_t z = uint16_t(first + uint32_t(k));
      MNdArray<uint8_t>& raster = rasters[size_t(k)];
      sliceOk[size_t(k)] =
          (z < skipCount && skip != nullptr && skip[z] != 0) ||
          (volume.GetSlice(z, raster.GetData(), raster.GetElementCount(), identity.entries) &&
           ThresholdSlice(raster, segmentation, z, low, high, bit));
    });
    ok = std::all_of(sliceOk.begin(), sliceOk.begin() + count, [](uint8_t v) { return v != 0; });
    for (int k = 1; k <= count; ++k) ProgressSetPosition(double(first) + double(k));
  }
  ProgressEndStep();
  ProgressEnd();
  return ok;
}
