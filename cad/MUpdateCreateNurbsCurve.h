#pragma once
// MUpdateCreateNurbsCurve: free-form curve creation (mode 27). The user picks any number of
// points on the drawn objects of a view; a double click fits a NURBS curve through them.
//
// Picks: three floats each, the client column, row and depth while pending, converted in place
// into the mode's axis when taken. One list is shared by the free-form curve modes of all views
// (a curve may be picked across views); constructing a mode empties it.
// - A press over a drawn pixel starts the pending pick (the entry after the taken ones); over
//   the background (−3.4028235e38) it is declined and no pick is pending.
// - A drag moves the pending pick while it and the pointer are over drawn pixels, with its
//   marker: the pixel under it inverted on the engine's device context (none: nothing moves).
// - A release over a drawn pixel, with a pending pick, takes the pick: converted, counted.
// - A double click (its first click has added its pick) with at least two taken picks fits the
//   curve: kind 0, order 2 for two picks and 3 for more, one control point per pick. Only a fit
//   that succeeds makes a curve, which takes a copy of the mode's axis, samples its points and
//   is announced with hint 13 (slot 0 the curve, slot 1 its "IVParNurbsCurve" record); with
//   fewer picks nothing happens, and after a fit, made or refused, the list is empty again.
#include <array>
#include <cstdint>
#include <vector>

#include "app/MUpdateCreate.h"
#include "cad/NurbsDefinition.h"

class MUpdateCreateNurbsCurve : public MUpdateCreate {
 public:
  static constexpr uintptr_t kCursor = 10011;

  // The picks of the free-form curve modes of all views.
  struct Picks {
    // Taken picks first, then the pending one (when a press started it).
    std::vector<std::array<float, 3>> points;
    uint32_t count = 0;
    uint8_t markerDrawn = 0;
    // Count and marker 0, no entries.
    void Reset();
  };
  static Picks& SharedPicks();

  // Empties the shared list.
  MUpdateCreateNurbsCurve(uint32_t id, ReadoutMaker makeReadout);

  // The definition a curve through `picks` picks is fitted with: the defaults with kind 0,
  // order 2 for two picks and 3 for more, `picks` control points.
  static MNurbsCurve FitDefinition(uint32_t picks);

  // Over the background false; otherwise kCursor, true.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDblClk(IVEngine& engine, uint32_t flags, int32_t x, int32_t y,
                     float depth) override;
};
