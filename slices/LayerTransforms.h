#pragma once
// Affine transforms of polyline lists, hatch lists and layers. Coordinates are internal units
// (1/10000 mm), angles degrees (π taken as 3.14159265359).
//
// A layer transform applies the list transform to both lists and then sets the layer box to the
// union of the two list boxes (minimum of the minima, maximum of the maxima) without
// recomputing the list boxes.
//
// Translate and the mirrors check every result first: when one would leave the int32 range they
// change nothing and give false. Rotate and Scale truncate or round into the int32 range as the
// conversions do (a value beyond it becomes INT32_MIN).
#include <cstdint>

#include "foundation/Point2i.h"
#include "slices/MHatchList.h"
#include "slices/MPolylineList.h"
#include "slices/MSliceLayer.h"

// Moves every point and the box by (dx, dy). A list without nodes is left as it is → true.
bool Translate(MPolylineList& list, int32_t dx, int32_t dy);
bool Translate(MHatchList& list, int32_t dx, int32_t dy);
bool Translate(MSliceLayer& layer, int32_t dx, int32_t dy);

// Turns every point about (cx, cy): with a = angle·π/180 and cos a, sin a as floats,
// x' = cos·(x − cx) − sin·(y − cy) + cx, y' = sin·(x − cx) + cos·(y − cy) + cy, in single
// precision; polyline points are rounded (halves away from zero), hatch values truncated. The
// box is then recomputed from the points. An angle of exactly 0 changes nothing, the box
// included.
void Rotate(MPolylineList& list, double angle, int32_t cx, int32_t cy);
void Rotate(MHatchList& list, double angle, int32_t cx, int32_t cy);
void Rotate(MSliceLayer& layer, double angle, int32_t cx, int32_t cy);

// x' = x·sx + (1 − sx)·cx, y' = y·sy + (1 − sy)·cy (the y offset held as a float), truncated;
// the four box values are mapped alike and not re-sorted, so a negative factor leaves the box
// inverted. A list without nodes is left as it is.
void Scale(MPolylineList& list, float sx, float sy, int32_t cx, int32_t cy);
void Scale(MHatchList& list, float sx, float sy, int32_t cx, int32_t cy);
void Scale(MSliceLayer& layer, float sx, float sy, int32_t cx, int32_t cy);

// Mirrors about the line y = c: y' = 2c − y for every point; the box's y values are mapped and
// exchanged, so the box stays ordered. A list without nodes is left as it is → true. The layer
// form takes the line from the point's y.
bool MirrorY(MPolylineList& list, int32_t c);
bool MirrorY(MHatchList& list, int32_t c);
bool MirrorY(MSliceLayer& layer, const Point2i& point);
// The same about the line x = c, for polyline lists.
bool MirrorX(MPolylineList& list, int32_t c);

// Drops every segment whose two ends are equal (each array compacted and shrunk), then
// recomputes the box.
void RemoveZeroLength(MHatchList& list);
