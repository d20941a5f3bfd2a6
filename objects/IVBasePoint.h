#pragma once
// IVBasePoint: a point marker drawn straight onto the view (the pivot of an object manipulation):
// a plus of the record's IVParBasePoint pen style, width and colour at the point, in the render
// engine's direct pass (pass mask 4).
//
// Marker (Draw2D): nothing in pass 2. In pass 4, with the engine's chain built for device pixels,
// the point is carried by the object-to-device transform (rows 0 and 1 of its matrix plus the
// translation) and truncated toward zero, saturating at the int32 range (a projection that is
// not finite draws nothing); with w the record's
// marker size and h = w / 2, a pen of the record's style, width w and colour draws the strokes
// (x − h, y) → (x + h + 1, y) and (x, y − h) → (x, y + h + 1) (end points not drawn), and the
// device context gets its previous pen back. Without an IVParBasePoint part in the record
// nothing is drawn. Both cases report true.
//
// Registered as "IVBasePoint", base "IVObject", with a create function (point (0, 0, 0)). Not
// stored; ApplyTransform does nothing (the manipulation modes move the pivot directly).
#include "foundation/MDynClass.h"
#include "foundation/Point3.h"
#include "objects/IVObject.h"

class IVBasePoint : public virtual IVObject {
 public:
  static MDynClass classIVBasePoint;
  static MDynBase* Create();

  IVBasePoint() : IVObject(kPassDirect) {}

  // The point in world coordinates (where the objects' own transforms lead).
  Point3f point;

  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new marker with the same IVObject fields and point, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  static IVBasePoint* From(MDynBase* object);
};
