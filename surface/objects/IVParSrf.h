#pragma once
// IVParSrf: the drawing record of a surface (IVSrf), an IVParSTLBased with its defaults.
//
// Registered as "IVParSrf", base "IVParSTLBased", with a create function; not stored.
#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLBased.h"

class IVParSrf : public IVParSTLBased {
 public:
  static MDynClass classIVParSrf;
  static MDynBase* Create();

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParSrf* From(MDynBase* object);
};
