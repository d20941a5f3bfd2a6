#pragma once
// The image geometry that the project, the image volume and the segmentation share through an
// MHandle<MGeometryRecord>, created on first use with every float 0 and the orientation code
// "XXX" (no direction given).

struct MGeometryRecord {
  float gantryTilt = 0.0f;           // degrees
  float pixelSize = 0.0f;            // millimetres per pixel, rows and columns alike
  float tiltedSliceDistance = 0.0f;  // sliceSpacing × cos(gantryTilt), millimetres
  float sliceSpacing = 0.0f;         // millimetres between grid slices
  // Three letters, one per image axis (x, y, z), and a terminating zero.
  char orientation[4] = {'X', 'X', 'X', '\0'};
};
