#pragma once
// MMouseModeFitSurface: fit on a surface (mode 28, the 3D views'): a click on a surface fits a
// plane, cylinder or sphere (the fit kind, class-wide: the view's three fit commands set it
// before they activate the mode) to the surface around the clicked point.
//
// The press over a drawn pixel makes a new primitive of the fit kind (the one made by the
// previous press is let go; the document keeps its own reference to every primitive it was
// told of). The release over a drawn pixel converts the point into the mode's axis, gives the
// primitive a copy of that axis and a new record, and asks the CAD model of the engine's
// document (MCadModelSource, looked up at every release) for the object nearest the point
// within the search distance: the surfaces' handler fits the primitive there. Found: the
// primitive rebuilds its mesh (tolerance 0.1) and is announced with hint 13 (slot 0 the
// primitive, slot 1 its record) from the engine's view and document, which files it. Not
// found, or no model: the information box kNotFound, nothing sent. A press or release over the
// background (−3.4028235e38) does nothing: no primitive, no search.
#include <cstdint>

#include "app/MUpdateCreate.h"
#include "foundation/MObjectRef.h"

class MDynClass;

class MMouseModeFitSurface : public MUpdateCreate {
 public:
  static constexpr uintptr_t kCursor = 1204;
  static constexpr const char* kNotFound = "Didn't find any object to start search";

  MMouseModeFitSurface(uint32_t id, ReadoutMaker makeReadout) : MUpdateCreate(id, makeReadout) {}

  // The class-wide fit kind: the descriptor of IVPlane, IVCylinder or IVSphere (null: none,
  // and the mode takes no press).
  static void SetFitSurfaceMode(const MDynClass* kind);
  static const MDynClass* GetFitSurfaceMode();
  // The kind of one of the view's fit commands (view_modes::kCmdFitPlane, kCmdFitCylinder,
  // kCmdFitSphere); null for any other command.
  static const MDynClass* KindOfCommand(uint32_t command);

  // Cursor kCursor, also over the background → true.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  // Over the background, without a fit kind or when the primitive cannot be made → false.
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

  // The primitive of the last press; empty before one.
  const MObjectRef& GetResult() const { return result_; }

 private:
  float searchDistance_ = 1.0f;
  MObjectRef result_;
};
