#pragma once

// Cyclic alignment of two closed outlines of neighbouring slices: how well the points of
// outline B, started at a given point, follow those of outline A, and the start point of B
// that follows A best. Outlines are arrays of points in layer units (1/10000 mm); point n − 1
// of an outline is followed by point 0. A shift s pairs point 0 of A with point s of B, taken
// modulo the length of B.
//
// Degenerate input gives the largest float (3.4028235e38) as distance: an outline without
// points, or a step below 1.

#include <cstdint>

#include "foundation/Point2i.h"

// The mean squared distance, in mm², between the points of A and the points of B from the
// shift on, sampling every step-th of the n = min(lengthA, lengthB) pairs. Both outlines are
// walked in proportion to their lengths: a sample pairs A[round(t·lengthA)] with
// B[shift + round(t·lengthB)] (modulo the lengths, halves rounded away from zero), where t is
// the fraction k/n of the sample before it, so the first two samples both pair A[0] with
// B[shift]. The sum is divided by the number of samples, (n − 1)/step + 1.
float ContourDistance(const Point2i* a, const Point2i* b, int32_t lengthA, int32_t lengthB,
                      int32_t shift, int32_t step);

// The smallest ContourDistance over the shifts of B, and in bestShift (0 .. lengthB − 1) the
// shift that gives it, the first one on ties. Outlines of 30 points or fewer are compared at
// every shift with step 1. Longer ones are searched coarse to fine: seven evenly spaced shifts
// with a coarse step, a golden-section search with a fine step in the bracket around the best
// of them, and a scan with step 1 of what is left of the bracket. With an outline without
// points the result is the largest float and bestShift 0.
float FindBestShift(const Point2i* a, const Point2i* b, int32_t lengthA, int32_t lengthB,
                    int32_t& bestShift);
