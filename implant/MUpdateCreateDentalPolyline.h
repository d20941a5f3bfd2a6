#pragma once
// MUpdateCreateDentalPolyline: dental polyline creation (mode 9). The user picks the points of
// the polyline on the drawn objects of a view, each segment drawn as it is picked; a double
// click, or a right click, builds the polyline from the picks.
//
// Each mode (one per view) keeps its own lists: the pixels of the picks (client column, row and
// depth) and their points converted into the mode's axis, with the count of taken picks.
// - A press over a drawn pixel starts the pending pick; over the background (−3.4028235e38) it
//   is declined and no pick is pending.
// - A drag, while the pending pick and the pointer are over drawn pixels and the engine has a
//   device context, moves the pending pick with its marker (the pixel under it) and the segment
//   from the previous pick, both inverted.
// - A release over a drawn pixel with a pending pick and a device context takes the pick: the
//   segment from the previous pick is drawn for good (the context's own pen and raster
//   operation), the point converted and counted.
// - A double click first drops the newest pick (the one its first click added), when there is
//   one; with two or more left the polyline is built: "IVDentalPolyline" with a copy of the
//   mode's axis and the points in order, named "D1", "D2", … (one counter for the program run),
//   announced with hint 13 (slot 0 the polyline, slot 1 its "IVParDentalPolyline" record); the
//   lists are then empty. With fewer than two the lowered count stays and picking goes on.
// - A right click is a press, a release and a double click at the pointer: over an object it
//   adds a pick and drops it again, then builds from the picks before; over the background it
//   drops the newest pick before building. The mode has no context menu.
#include <array>
#include <cstdint>
#include <vector>

#include "app/MUpdateCreate.h"

class CDC;

class MUpdateCreateDentalPolyline : public MUpdateCreate {
 public:
  MUpdateCreateDentalPolyline(uint32_t id, ReadoutMaker makeReadout)
      : MUpdateCreate(id, makeReadout) {}

  // The number of polylines made in this program run (the last name's number).
  static int32_t GetNameCounter();
  uint32_t GetCount() const { return count_; }
  // The taken points, in the mode's axis.
  const std::vector<std::array<float, 3>>& GetPoints() const { return points_; }

  // No context menu: the right button reaches the mode → false.
  bool AppendPopupMenu(CMenu& menu) override;
  // Over the background false; otherwise the cross cursor, true.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDblClk(IVEngine& engine, uint32_t flags, int32_t x, int32_t y,
                     float depth) override;
  // A press, a release and a double click at the pointer → true.
  bool RButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  // Whether a pick is pending: its pixel entry exists and lies over a drawn pixel.
  bool HasPending() const;
  // The marker of the pending pick and, after the first pick, the segment from the previous one.
  void DrawPending(CDC& dc) const;

  uint8_t markerDrawn_ = 0;
  uint32_t count_ = 0;
  std::vector<std::array<float, 3>> pixels_;
  std::vector<std::array<float, 3>> points_;
};
