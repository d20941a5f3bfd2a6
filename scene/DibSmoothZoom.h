#pragma once
// The smooth zoom of the DIB images and frames: a picture enlarged by linear interpolation
// between neighbouring source pixels, with integer arithmetic over the stretch tables of
// MZoomTable. Each byte of a pixel (1 for colour indices, 3 or 4 for true colour) is
// interpolated on its own; the fourth byte of 4-byte pixels is written 0.
//
// Across: source pixel i and i + 1 with n = entry i of the across table give n destination
// pixels a, then ((n - k) * a + k * b) / n for k = 1 .. n - 1; the row ends with the last source
// pixel. Down: between the rows that source rows r and r + 1 landed on (n = entry r of the down
// table apart) row k becomes (k * lower + (n - k) * upper) / n. So a row [0, 100] zoomed to 8
// pixels gives 0, 14, 28, 42, 57, 71, 85, 100.
#include <cstdint>

// Zooms `width` x `height` source pixels into `destinationWidth` x `destinationHeight`
// destination pixels (both larger than the source in each direction, the source at least 2 x 2).
// Source row r starts at source + r * sourceStride (a negative stride walks up in memory);
// destination row r at destination + r * destinationStride, which must hold
// destinationWidth pixels. Nothing is written outside the destination rows. False, nothing
// written, for sizes that break these rules or whose tables cannot be built.
bool SmoothZoom(const uint8_t* source, int64_t sourceStride, uint32_t width, uint32_t height,
                uint32_t bytesPerPixel, uint8_t* destination, uint32_t destinationStride,
                uint32_t destinationWidth, uint32_t destinationHeight);
