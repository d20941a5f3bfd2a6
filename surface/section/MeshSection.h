#pragma once
// The section pipeline: cuts every active mesh of an STL object list at one position along an
// axis, joins collinear neighbours of the cut, stores the result as 3D segments and turns them
// about the centre of the list's box.
#include <cstdint>

#include "slices/MHatchList.h"
#include "surface/mesh/MStlObjectList.h"

// One 3D segment of a section, from (x1, y1, z1) to (x2, y2, z2).
struct MSectionSegment {
  int32_t x1, x2, y1, y2, z1, z2;
};

// A section: its box, the three angles it was turned by (degrees, about x, y and z) and its
// segments (a C-heap array owned by the record).
struct MSectionOutput {
  int32_t minX = INT32_MAX, minY = INT32_MAX, minZ = INT32_MAX;
  int32_t maxX = INT32_MIN, maxY = INT32_MIN, maxZ = INT32_MIN;
  float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
  MSectionSegment* segments = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  MSectionOutput() = default;
  ~MSectionOutput();
  MSectionOutput(const MSectionOutput&) = delete;
  MSectionOutput& operator=(const MSectionOutput&) = delete;

  // Frees the segments; count 0.
  void ClearSegments();
  // Room for `more` further segments → false when memory ran out (nothing changed).
  bool Reserve(int32_t more);
  // The box over both ends of every segment; INT32_MAX minima and INT32_MIN maxima without
  // segments.
  void UpdateBox();
};

// The angle at (x1, y1) from the direction (x0, y0)→(x1, y1) to (x1, y1)→(x2, y2): d2 + 180 − d1
// in degrees, each direction's atan2 taken as 90 when its x does not change, brought into
// (−360, 360). Collinear points give 0, 180 or 360 within rounding.
double TurnAngleAt(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// In every node of more than three values, joins each segment that shares an end with the last
// kept one into it when the turn there lies strictly within tolerance/2 of 0, 180 or 360
// degrees, and otherwise turns the two so that they meet end to start; where a chain ends (the
// next segment shares no end) and has come back to its first point, its last segment is joined
// into its first when the two are collinear. The node keeps the joined segments. False when memory
// ran out; that node and the nodes after it are unchanged.
bool MergeCollinearSegments(MHatchList& list, double tolerance);

// Stores the first `count` values of the head node of `list` (one mesh's cut at position p) in
// the output: the node shrunk to them, MergeCollinearSegments(1°), then each segment
// (s0, s1, s2, s3) appended as (x1, x2, y1, y2, z1, z2) = (s0, s2, s1, s3, p, p) for z,
// (p, p, s0, s2, s1, s3) for x and (s1, s3, p, p, s0, s2) for y. False when memory ran out;
// the output is then unchanged.
bool StoreSectionSegmentsZ(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p);
bool StoreSectionSegmentsX(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p);
bool StoreSectionSegmentsY(MSectionOutput& output, MHatchList& list, int32_t count, int32_t p);

// Cuts every mesh of the list (only the selected ones when selectedOnly) whose flag byte is not
// 0 at position p, which becomes the list box's minimum on the axis when it lies outside the
// box's range, and stores each cut. False when memory ran out; the meshes stored before stay.
bool SliceObjectsToSegmentsZ(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly);
bool SliceObjectsToSegmentsX(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly);
bool SliceObjectsToSegmentsY(const MStlObjectList& objects, MSectionOutput& output, int32_t p,
                             bool selectedOnly);

// Stores the angles and turns both ends of every segment about (cx, cy, cz): about z by c,
// then about y by b, then about x by a (degrees, sines and cosines in single precision, a
// positive turn about axis k taking axis k + 1 towards k + 2), each coordinate rounded halves
// away from zero; then the box is recomputed.
void RotateSectionSegments(MSectionOutput& output, float a, float b, float c, int32_t cx,
                           int32_t cy, int32_t cz);

// The whole section: the centre of the list box ((min + max)/2 per axis), the output's segments
// emptied, the cut at `position`, the turn by the three angles about the centre.
bool SectionAtZ(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly);
bool SectionAtX(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly);
bool SectionAtY(const MStlObjectList& objects, MSectionOutput& output, int32_t position, float ax,
                float ay, float az, bool selectedOnly);
