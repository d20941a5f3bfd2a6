#pragma once
// Skeleton of the foreground of a binary 8-bit image.
class MImage8;

// Foreground is every pixel below 255, background 255; only pixels of value 0 are ever
// removed (set to 255). The frame is set to 255 first. Thinning in the manner of Zhang and
// Suen, repeated until an iteration changes nothing; each iteration has two sub-passes over
// the inner pixels that mark removable pixels (value 128, still foreground) and then remove
// the marked ones. A last in-place pass removes the corner pixels of L-shaped steps that are
// left two pixels thick. An image without pixels is left alone.
void ThinBinaryImage(MImage8* image);
