#pragma once
// IVCoordSystem: the axis triad a view draws in its corner: three lines for the x, y and z
// axes turned with the scene's rotation, labelled "X", "Y" and "Z" in the record's colours
// (IVParCoordSystem). Pass mask 2 (overlay, y up from the bottom row).
//
// Draw2D: with R the rotation of the scene's angles (MTransform::SetRotationTranslation, no
// translation; none without a scene) and (w, h) the device context's window extent,
// s = min(w / 8, h / 8), the centre (w − s, s) and L = 3 · (s / 4) (integer divisions); axis k
// ends at (w − s + trunc(L · R[0][k]), s + trunc(L · R[1][k])). The axes are drawn by
// increasing depth R[2][k] (the deepest last; of equal depths the later of x, y, z first),
// each a solid 1-pixel line from the centre and its label at (end x + 1, end y) in a transparent
// background. The previous pen is restored; true. Without a triad record nothing is drawn.
//
// Registered as "IVCoordSystem", base "IVObject", with a create function; not stored, no
// fields, ApplyTransform does nothing.
#include "foundation/MDynClass.h"
#include "objects/IVObject.h"

class IVCoordSystem : public virtual IVObject {
 public:
  static MDynClass classIVCoordSystem;
  static MDynBase* Create();

  IVCoordSystem() : IVObject(kPassOverlay) {}

  // A new IVParCoordSystem: x green (0, 255, 0), y red (255, 0, 0), z yellow (255, 255, 0).
  MObjectRef CreatePar() const override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  bool ApplyTransform(const MTransform& t) override;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVCoordSystem* From(MDynBase* object);
};
