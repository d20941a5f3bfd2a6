#pragma once
// The plane of the slice a view shows, in the coordinates of the object being drawn: the
// engine's current clip part (a point and a normal in scene coordinates) carried back through
// the inverse of the engine's object placement. The point, the curves and the mesh-based
// objects cut themselves with it on slice views. The normal keeps its length up to the
// placement's scale; it may be zero.
class IVEngine;

void SlicePlaneInObject(IVEngine& engine, float point[3], float normal[3]);

// Whether the engine shows a slice across z (an axial slice) in the drawn object's coordinates:
// a slice view whose plane normal has no x or y component beyond rounding noise (1e-5 of z).
bool ShowsAxialSlice(IVEngine& engine);
