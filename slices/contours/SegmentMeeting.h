#pragma once
// How two integer segments a1 → a2 and b1 → b2 meet, decided with exact predicates: the signs
// of the side tests and of the determinant are formed in 128-bit integers, so the answer is
// right for every int32 input; only the point of a proper crossing is rounded (to double).
//
// Kinds, as the contour engine counts crossings (a crossing at a vertex where one segment ends
// and the next begins is reported once, by the segments that end there):
//   0  no meeting, or only a shared start (a1 = b1, a2 = b1 or a1 = b2 of crossing lines);
//   1  a proper crossing inside both segments;
//   2  a touch at an end point: a2 = b2, a2 inside B or b2 inside A;
//   4  a collinear overlap longer than a point: both of its ends are given.
#include <cstdint>

#include "foundation/Point2i.h"

// Where a point lies on one segment.
enum class SegmentPlace : uint8_t {
  kInside,  // strictly between the end points
  kStart,   // at the first point
  kEnd,     // at the second point
};

struct SegmentMeetingPoint {
  double x = 0.0;
  double y = 0.0;
  SegmentPlace onA = SegmentPlace::kInside;
  SegmentPlace onB = SegmentPlace::kInside;
};

struct SegmentMeeting {
  int kind = 0;
  int32_t count = 0;  // points given: 1 for kinds 1 and 2, 2 for kind 4 (in A's direction)
  SegmentMeetingPoint point[2];
  // The point of the two lines, whatever the kind: their crossing when they are not parallel
  // (the shared end point when they share one), the first point given for collinear
  // segments that meet. False for parallel lines that do not meet and for a zero-length
  // segment.
  bool linesMeet = false;
  double lineX = 0.0;
  double lineY = 0.0;
};

// Classifies the pair. A segment of zero length meets nothing.
SegmentMeeting MeetSegments(const Point2i& a1, const Point2i& a2, const Point2i& b1,
                            const Point2i& b2);
