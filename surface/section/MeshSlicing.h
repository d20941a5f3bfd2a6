#pragma once
// Cutting a triangle mesh with an axis-parallel plane into chains of segments.
//
// A chain follows the cut from triangle to triangle across shared edges (MTriangle::
// GetNeighbour) and through shared vertices (their incident lists), so consecutive segments
// meet exactly and a closed surface gives closed chains: the last segment of a chain ends at
// its first point. A corner exactly on the plane is itself the cut point and is never
// interpolated; an edge crossing is computed from the end farther from the plane, so the two
// triangles sharing the edge produce the same point bit for bit. A triangle that only touches
// the plane (at one corner, or at an edge with the rest above) yields nothing, and so does one
// lying in the plane; an edge in the plane yields its segment from the triangle below it. So a
// horizontal face at the top of a solid is cut along its border, one at the bottom not at all.
//
// The three planes z = h, x = h and y = h differ only in the compared coordinate and the
// in-plane pair written: (x, y) for z, (y, z) for x, (z, x) for y.
//
// Scratch: the slicer keeps the border code in work[0] and the slice state in work[2] of every
// triangle it classifies (the mesh tools' mark bytes, which every tool clears before use). The
// mesh is otherwise not changed. A cut needs a classification at its height first.
//
// Output: segments of four int32 values (start pair, end pair) written at `index` into a value
// array of `capacity` values; a chain is a run of segments in which each starts where the one
// before it ended. 4 values per triangle left in state 3 by the classification are always
// enough.
#include <cstdint>

#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MTriangleMesh.h"

// Slice states.
inline constexpr uint8_t kSliceBelow = 1;
inline constexpr uint8_t kSliceAbove = 2;
inline constexpr uint8_t kSliceToCut = 3;
inline constexpr uint8_t kSliceCut = 4;
// Chain codes: 0 … 2 leave across edge k; 246 − k leaves through corner k; 255 ends the chain.
inline constexpr uint8_t kChainEnd = 255;

inline uint8_t SliceBorderCode(const MTriangle& t) { return t.work[0]; }
inline uint8_t SliceState(const MTriangle& t) { return t.work[2]; }

// Classifies the triangle against the plane at h and stores border code and state:
//   state 1 / 2, border 0: entirely below / above, or touching the plane only at one corner or
//                          at an edge whose third corner is above;
//   state 3, border 3, 5, 6: edges 0 and 1 / 0 and 2 / 1 and 2 cross (1, 2 and 4 per edge);
//   state 3, border 10 + k: corner k on the plane, the opposite edge crossing;
//   state 3, border 21, 22, 23: corners 0 and 1 / 0 and 2 / 1 and 2 on the plane, the third
//                               below;
//   state 3, border 33: all three corners on the plane (counted, cut into nothing).
void ClassifyTriangleZ(MTriangle& t, int32_t h);
void ClassifyTriangleX(MTriangle& t, int32_t h);
void ClassifyTriangleY(MTriangle& t, int32_t h);

// Classifies every live triangle → the number left in state 3.
int32_t CountCrossingTrianglesZ(const MTriangleMesh& mesh, int32_t h);
int32_t CountCrossingTrianglesX(const MTriangleMesh& mesh, int32_t h);
int32_t CountCrossingTrianglesY(const MTriangleMesh& mesh, int32_t h);

// The in-plane point where edge k (corner k to corner (k + 1) mod 3), which must cross the
// plane, meets it: with d = a − b and t = (a − h)/d on the compared coordinates, for t < 0.5
// b + (a − b)·(h − b)/d, otherwise a − (a − b)·t, per in-plane coordinate in double, rounded
// halves away from zero.
void EdgeCrossingZ(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v);
void EdgeCrossingX(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v);
void EdgeCrossingY(const MTriangle& t, int k, int32_t h, int32_t& u, int32_t& v);

// Writes the first segment of a chain in the triangle (4 values at index, index + 4, state 4)
// and gives in `code` where the chain leaves it; 255 and nothing written for border 33 and for
// an on-plane edge whose third corner is not below. Any other border code warns "Impossible
// border value" and gives 255.
void StartSliceSegmentZ(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);
void StartSliceSegmentX(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);
void StartSliceSegmentY(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);

// Continues a chain that enters the triangle by `code`: writes the point where it leaves
// (2 values at index, index + 2, state 4) and gives the exit code. An entry that does not fit
// the border code warns "Error 24 in slicing", takes index back by 2 (the copied start point)
// and gives 255.
void ContinueSliceSegmentZ(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);
void ContinueSliceSegmentX(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);
void ContinueSliceSegmentY(MTriangle& t, int32_t* values, int32_t h, int32_t& index, uint8_t& code);

// The first triangle other than t, in the incident order of t's corner k, that is in state 3
// with a border code below 30; k becomes that vertex's corner in it. Null when there is none.
MTriangle* FindTriangleAroundVertex(const MTriangle* t, int& k);

// Cuts every chain of a mesh classified at h (CountCrossingTriangles of the same axis): for
// each live triangle in list order still in state 3 a chain starts there and is followed
// until it ends. False when the values would pass `capacity`; what was written stays.
bool SliceMeshAtHeight(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                       int32_t h);
bool SliceMeshAtX(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                  int32_t h);
bool SliceMeshAtY(const MTriangleMesh& mesh, int32_t* values, int32_t capacity, int32_t& index,
                  int32_t h);

namespace mesh_slicing {

enum class Axis { X, Y, Z };

// The axis-generic forms behind the named functions, for the sweep and the section pipeline.
void Classify(Axis axis, MTriangle& t, int32_t h);
// Follows the chain that starts at t (state 3) → false when the values would pass capacity.
bool CutChain(Axis axis, MTriangle* t, int32_t* values, int32_t capacity, int32_t& index,
              int32_t h);
int32_t CountCrossing(Axis axis, const MTriangleMesh& mesh, int32_t h);
bool SliceMesh(Axis axis, const MTriangleMesh& mesh, int32_t* values, int32_t capacity,
               int32_t& index, int32_t h);
// The compared coordinate of a vertex.
int32_t Height(Axis axis, const MVertex& v);

}  // namespace mesh_slicing
