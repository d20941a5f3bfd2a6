#pragma once
// The triangles of the surface between two consecutive slices of a signed distance volume,
// streamed into a binary STL writer without being held.
//
// Each slice is a 32-bit image of signed distances (positive inside) whose position field
// (MImage::GetPositionTag, read as int32) is the slice's z in units of 1/10000 mm. The two
// slices are the lower (A) and upper (B) faces of a layer of cells, one per 2 × 2 block of
// pixels; a cell's triangles come from the case table (MarchingCaseTable.h), with each vertex
// where the linear interpolation along its edge reaches level + 0.5.
//
// Placement (mm): a point of the slice at z (its position × 0.0001) in pixel row r and column
// c lies at x = c × pixelSize, y = r × dy + yOffset + (z − zBase) × sinTerm and z' = z × cos,
// where dy = pixelSize and yOffset = 0, or with mirror set dy = −pixelSize and
// yOffset = yExtent. The surface calculation passes cos(tilt) and −sin(tilt) (negated again
// for a mirrored volume), so that a sheared, left-handed volume is placed upright; it opens the
// writer with flip set for a mirrored volume, which turns the triangles back outward.
//
// Every coordinate is computed from its grid line alone, so the surfaces of consecutive pairs
// meet in bit-identical vertices, and the triangles of a closed region together with those of
// the pairs above and below form a closed surface: every edge is used once in each direction.
#include <cstdint>

class MImage32;
class StlBinaryWriter;

// Emits the triangles of every cell between a and b into the writer, cell columns outer and
// rows inner, each triangle's vertices in the table's order (the writer drops triangles whose
// normal has zero length) → the writer's triangle count since it was opened. Slices without
// pixels, of another size than each other, or with fewer than two rows or columns hold no
// cell and add nothing.
uint32_t SurfaceBetweenSlices(const MImage32& a, const MImage32& b, int32_t level, float pixelSize,
                              StlBinaryWriter& writer, uint8_t mirror, float cos, float sinTerm,
                              float zBase, float yExtent);
