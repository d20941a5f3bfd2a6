#pragma once
// MUpdateCreateByDrag: the creation modes of the slice view that make an object from one press,
// drag and release: the implant cylinder (mode 7, MUpdateCreateCylImplant) and the free reslice
// (mode 10, MUpdateCreateReslice).
//
// A press over the image (a depth other than -3.4028235e38, the background) starts a line at
// the device point with its depth; while the button is held the line from there to the cursor
// is drawn by inversion on the engine's device context, the previous one erased first (moves
// over the background are ignored); the release sets the engine's placement from the mode's
// axis, takes both points into that frame and hands them to Create. A press over the background
// is refused (the view keeps its own cursor there too). No object is made from points that are
// not defined: after a refused press, or when the release comes before any drag step or at the
// press point. A lost capture ends the line without making anything (the next paint removes
// it). The mode stays active after each object, so several are drawn in a row.
#include <cstdint>

#include "app/MUpdateCreate.h"
#include "implant/EndPointDrag.h"

class MUpdateCreateByDrag : public MUpdateCreate {
 public:
  using MUpdateCreate::MUpdateCreate;

  // The standard cross over the image → true; false over the background.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void CancelDrag() override;
  // A line is being drawn (between an accepted press and its release).
  bool IsDrawing() const { return line_.IsActive(); }

 protected:
  // Makes the object from the two points (in the coordinates of the mode's axis) and announces
  // it with hint 13 from the engine → whether one was made.
  virtual bool Create(IVEngine& engine, const float first[3], const float second[3]) = 0;

 private:
  EndPointDrag line_;
};
