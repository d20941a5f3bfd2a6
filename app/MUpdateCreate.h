#pragma once
// MUpdateCreate: the base of the modes that create objects from points picked in a view (point,
// line, plane, circle, sphere, cylinder, cone, free-form curve, dental polyline, fit on a
// surface, implant and reslice). It gives every creation mode two things:
//
// - An axis, held by handle, in whose coordinates picked positions are expressed. A new mode
//   holds a plain IVAxis (the identity); the view gives its modes a copy of the document's image
//   axis at its initial update and again whenever the image orientation changes.
// - A share of the one "Creation Info" read-out, which shows the position under the cursor while
//   the mouse moves over a view with no button pressed. The read-out is a window, so the window
//   layer makes it: the first creation mode alive makes it with the maker it was given, the last
//   one destroys it. A mode made without a maker, or a maker that fails, leaves the modes
//   working without a read-out.
//
// Creation modes take every event before the scene objects (objects-first 0) and stay active
// until another mode is chosen (extra bits 0). Every operation but MouseMove keeps the default of
// MMouseMode until a concrete mode overrides it.
#include <cfloat>
#include <cstdint>
#include <memory>

#include "app/MMouseMode.h"
#include "foundation/MObjectRef.h"

class CDC;
class IVAxis;
class IVAxisOrient;
class MDynBase;

class MUpdateCreate : public MMouseMode {
 public:
  // The depth an engine reports where nothing is drawn.
  static constexpr float kBackground = -FLT_MAX;

  // The "Creation Info" read-out shared by the creation modes of all views.
  class Readout {
   public:
    virtual ~Readout() = default;
    // Shows the three coordinates.
    virtual void SetPosition(float x, float y, float z) = 0;
    // Shows that nothing is under the cursor.
    virtual void Clear() = 0;
    // Shows the read-out's window in its normal state (it is made hidden).
    virtual void ShowNormal() = 0;
  };
  // Makes the hidden read-out → null when it cannot be made.
  using ReadoutMaker = std::unique_ptr<Readout> (*)();

  // A creation mode with a plain IVAxis; the first one alive makes the read-out with
  // `makeReadout` (null: no read-out).
  MUpdateCreate(uint32_t id, ReadoutMaker makeReadout);
  // The last creation mode alive destroys the read-out.
  ~MUpdateCreate() override;

  // The number of creation modes alive in all views.
  static int32_t GetCount();
  // The shared read-out; null while no creation mode is alive or none could be made.
  static Readout* GetReadout();

  // The mode's axis (never null); GetAxisOrient is null while it is a plain IVAxis.
  IVAxis* GetAxis() const;
  IVAxisOrient* GetAxisOrient() const;
  // Gives the mode a new axis copied from `axis` (an IVAxis or IVAxisOrient) → false, the axis
  // unchanged, when `axis` is none or the copy cannot be made.
  bool SetAxis(MDynBase* axis);

  // Converts a device point (client column, row and the depth there) in place into the mode's
  // axis coordinates: the engine's object placement becomes the axis (the chain rebuilt in the
  // mode of its last build), and the point goes back through the object-to-device transform.
  // The caller makes sure the depth is not the background's.
  void DeviceToAxis(IVEngine& engine, float point[3]) const;

  // A plain move: over the background (depth −3.4028235e38) the read-out is cleared; otherwise
  // it shows the position under the cursor in the mode's axis coordinates.
  void MouseMove(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

  // Shows the read-out window in its normal state; the hint is not used.
  void ShowCreationInfo(uint32_t hint);

  // The marker of a pending pick (client column, row, depth): the line from the pixel under it
  // to the next pixel down and right, drawn with the DC's current raster operation; drawn twice
  // under R2_NOT it leaves the pixel as it was.
  static void DrawPickMarker(CDC& dc, const float pick[3]);

 private:
  MObjectRef axis_;
};
