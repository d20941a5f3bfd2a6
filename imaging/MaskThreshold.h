#pragma once
// Thresholding one mask over every stored slice of the image volume. Thresholding works on the
// volume's windowed 8-bit display values: the mask's 12-bit thresholds (its pair 0) are mapped
// through the project's grey window first, so two thresholds that the window maps to the same
// byte select the same voxels, and every grey value at or below the window's lower end counts
// as that end's byte.
#include <cstdint>

class MGreyWindow12;
class MImageVolume;
class MSegmentation;

// The progress titles of the two callers: thresholding on request and a new mask's first pass.
inline constexpr const char kThresholdAllTitle[] = "Thresholding all slices";
inline constexpr const char kThresholdNewMaskTitle[] = "Thresholding new mask with default values.";

// Makes the voxels of mask `index` (a slot, or MMaskTable::kCurrentMask) in every stored slice
// exactly the voxels whose display value d satisfies window(low) <= d <= window(high), (low,
// high) being the mask's pair 0 with values above 4095 counted as 4095. The bits of the other
// masks stay. Slices z below skipCount with skip[z] != 0 are left as they are.
// Reports under the progress title `title` (null: none) in one step "Calculating thresholds"
// with one position per slice. Slices are thresholded on WorkerThreadCount() threads, with the
// same result for every count.
// False, nothing changed, when the index names no slot, the volume holds no pixels (unloaded:
// its background would wipe the mask), or the volume and the segmentation differ in columns,
// rows, slices or tilt state; false also when an allocation fails, with the slices done so far
// kept.
bool ThresholdMask(MSegmentation& segmentation, uint16_t index, const MImageVolume& volume,
                   const MGreyWindow12& window, const char* title, const uint8_t* skip = nullptr,
                   uint32_t skipCount = 0);
