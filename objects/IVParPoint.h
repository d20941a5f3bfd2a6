#pragma once
// IVParPoint: the drawing record of a point (IVPoint): a point part with colour 0, pen style 0,
// mix mode 13 (copy pen) and marker size 3, and the pass in which the slice views' cross is
// drawn (drawPass, 4: the overlay drawn after the 3D image; the engine draws pass 2 and pass 4).
//
// Registered as "IVParPoint", base "IVParBasePoint", with a create function; not stored.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVParParts.h"

class IVParPoint : public virtual IVParBasePoint {
 public:
  static MDynClass classIVParPoint;
  static MDynBase* Create();

  IVParPoint() { markerSize = 3; }

  uint8_t drawPass = 4;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParPoint* From(MDynBase* object);
};
