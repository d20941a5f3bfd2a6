#pragma once
// IVParCoordSystem: the drawing record of the axis triad (IVCoordSystem): the colours of the x,
// y and z axes and their labels, black at construction (IVCoordSystem::CreatePar gives green,
// red and yellow).
//
// Registered as "IVParCoordSystem", base "IVPar", with a create function; not stored.
#include "foundation/MDynClass.h"
#include "objects/IVPar.h"
#include "objects/MColor.h"

class IVParCoordSystem : public virtual IVPar {
 public:
  static MDynClass classIVParCoordSystem;
  static MDynBase* Create();

  MColor xColor;
  MColor yColor;
  MColor zColor;

  // A record with the three colours and the override flag, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParCoordSystem* From(MDynBase* object);
};
