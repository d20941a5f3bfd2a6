#pragma once
// The compressed mesh stream: how mesh objects store their triangle mesh inside the project's
// object files (MTriangleMesh::WriteCompressed / ReadCompressed). All values little-endian:
//
//   int32 minX, minY, minZ, maxX, maxY, maxZ   bounding box, units of 1/10000 mm
//   u32   V                                    vertex count
//   V × 3 × C bytes                            per vertex x − minX, y − minY, z − minZ
//   u32   T                                    triangle count
//   T × 3 × I bytes                            per triangle its three vertex indices
//
// Each offset and index is an unsigned integer of C or I bytes, the width given by
// CompressedWidth of the box's largest extent and of V. Vertices stand in key order
// (ascending z, x, y), triangles in live-list order with their corners in order; normals are
// not stored.
#include <cstdint>

// Bytes per value for values up to `extent`: 1 below 256, 2 below 65536, 3 up to 16777215,
// otherwise 4.
int CompressedWidth(uint64_t extent);
