#pragma once
// IVLayerdBaseGlobalPar: the drawing record of the polyline database. While its closing flag is
// set (as it is when made), the database draws its slices in 3D with the zero-length segment at
// each closing point (MSetPolyLine2D::Draw3DWithClosing).
//
// Registered as "IVLayerdBaseGlobalPar", base "IVPar", with a create function; not stored.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVPar.h"

class IVLayerdBaseGlobalPar : public virtual IVPar {
 public:
  static MDynClass classIVLayerdBaseGlobalPar;
  static MDynBase* Create();

  uint8_t closing = 1;

  // A new record of the class with the override flag and the closing flag, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVLayerdBaseGlobalPar* From(MDynBase* object);
};
