#pragma once
// The coloured mask overlay of the 2D views: the masks painted over a display raster that
// MImageVolume::Reslice has just filled with the grey picture of the same plane. The plane
// arguments, the case its normal chooses, the raster axes and the line walk of the oblique
// planes are those of the image volume's Reslice, so every overlay pixel lies on the voxel of
// the grey pixel beneath it.
#include <cstdint>

class MRasterIterator;
class MSegmentation;

// Paints the masks over `raster` on the plane (p, n, u, v). A voxel with set b shows
// w = b & visibleMask: a pixel with w = 0 is left; w & activeMask != 0 adds addValue to the
// pixel (modulo 256), brightening the active mask; otherwise, when activeOnly is 0, the pixel
// becomes paletteBase + k (modulo 256), k the lowest of the bits 0..15 set in w, the colour of
// that mask in the view's palette (a w with none of them leaves the pixel).
//
// The cases, by exact comparison of n in this order (x column, y row, z grid slice):
//   n = (0, 0, 1)   grid slice trunc(p.z); raster row y = mask row y, element x = column x
//   n = (0, -1, 0)  row trunc(p.y); raster row g = grid slice g, element x = column x
//   n = (1, 0, 0)   column trunc(p.x); raster row g = grid slice g, element y = row y
//   n.z = 0, n.y = 0, n.x = 0: the image volume's line walks, voxel for voxel
// Only raster elements within its extents are painted; voxels of rows without runs are left.
// False, with the raster unchanged, for a segmentation without slice maps, a normal in general
// position, a null argument, a raster without elements, a fixed index or line outside the
// volume or its slice grid, a value that is not finite, or a stretch table that cannot be
// built.
bool Reslice(MSegmentation& segmentation, const MRasterIterator& raster, uint8_t addValue,
             uint8_t paletteBase, uint32_t activeMask, uint32_t visibleMask, const float p[3],
             const float n[3], const float u[3], const float v[3], uint16_t activeOnly);
