#pragma once
// The segments of one or more closed contours as events of a sweep along x: the queue that the
// crossing search of MContourOp::FindIntersections consumes in ascending min x.
//
// Segment i of a contour of n points runs from point i to point (i + 1) mod n. Segments of zero
// length meet nothing and are not queued. The table points into the contours it was given:
// they must outlive it and keep their points while it is used.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Point2i.h"
#include "slices/MPolyline.h"

struct MSegmentRecord {
  int32_t index;             // segment index within its contour
  const MPolyline* contour;  // the contour the segment belongs to
  uint8_t input;             // which operand the contour belongs to
  int32_t minX, minY, maxX, maxY;
  Point2i start, end;  // points index and (index + 1) mod n
};

class MSegmentTable {
 public:
  // Makes room for the segments of about `capacity` contours of typical size; 0 makes none.
  explicit MSegmentTable(int32_t capacity = 0);
  MSegmentTable(const MSegmentTable&) = delete;
  MSegmentTable& operator=(const MSegmentTable&) = delete;

  // Queues every segment of `contour` with the input flag. A contour with fewer than 2 points
  // adds nothing. False when memory ran out; the table is then as it was.
  bool AddContour(const MPolyline& contour, uint8_t inputFlag);

  // Number of queued records.
  int32_t Count() const { return int32_t(records_.size()); }
  // Puts the queue in sweep order: ascending min x, and among equal min x the record added
  // last first. Then Record(0) is the first one.
  void SortByMinX();
  const MSegmentRecord& Record(int32_t i) const { return records_[size_t(i)]; }
  // Frees every record.
  void Free();

 private:
  std::vector<MSegmentRecord> records_;
};
