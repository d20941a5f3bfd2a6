#pragma once
// One layer of a rapid-prototyping build: the layer box (maxX, maxY, minX, minY), the height z,
// the closed contours and open polylines, and the hatch segments. Coordinates and z are int32
// in internal units of 1/10000 mm.
//
// A layer owns both lists and frees them when it is destroyed. Layers are reused from slice to
// slice: Clear empties them, UpdateBox recomputes the boxes.
#include <cstdint>

#include "slices/MHatchList.h"
#include "slices/MPolylineList.h"
#include "slices/MSliceBox.h"

struct MSliceLayer {
  MSliceBox box;
  int32_t z = 0;
  MPolylineList polylines;
  MHatchList hatches;

  // Frees whatever the layer holds, then: both lists empty, the layer box empty, z 0.
  void Init();
  // Empties both lists (freeing all nodes) and sets z to 0. The layer box keeps its values
  // until UpdateBox.
  void Clear();
  // Recomputes both list boxes from their points, then the layer box as their union (empty
  // when both lists are).
  void UpdateBox();
  // Moves every polyline into the hatch list: for each node from the head, its first count - 1
  // points become a hatch node of kind 23 (nothing for fewer than 2 of them); the polylines are
  // freed, the polyline list is left with head null and count 0, its box as it was. False when
  // memory ran out; both lists are then unchanged.
  bool PolylinesToHatches();
};
