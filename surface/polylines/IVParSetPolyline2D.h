#pragma once
// IVParSetPolyline2D: the drawing record of the polylines of one slice (MSetPolyLine2D). Its
// IVParClip part's point z is the height of the slice a 2D view shows, in the polylines' frame
// and unit (1/10000 mm); the slab thickness (mm) says how far from that height a slice may lie
// and still be drawn: within half the slab, 5000 × thickness in the polylines' unit.
//
// Whoever draws or picks sets both before the call (the polyline database builds one on the
// stack each time); a new record has thickness 0, which shows only the slices exactly at the
// displayed height.
//
// Registered as "IVParSetPolyline2D", base "IVParClip", with a create function; not stored.
#include "foundation/MDynClass.h"
#include "objects/IVParParts.h"

class IVParSetPolyline2D : public IVParClip {
 public:
  static MDynClass classIVParSetPolyline2D;
  static MDynBase* Create();

  // Slab thickness in mm.
  float thickness = 0.0f;

  // A new record of the class with the IVParClip fields, the override flag and the thickness
  // copied, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParSetPolyline2D* From(MDynBase* object);
};
