#pragma once
// IVParSTLBased: the drawing record of the mesh-based objects (IVSTLBased): the mesh record
// with display mode 5 and the pass in which the object draws on slice views (drawPass, 4: the
// engine draws objects in pass 2 and pass 4).
//
// Registered as "IVParSTLBased", base "IVParSTLData", with a create function; not stored.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLData.h"

class IVParSTLBased : public IVParSTLData {
 public:
  static MDynClass classIVParSTLBased;
  static MDynBase* Create();

  IVParSTLBased() { displayMode = 5; }

  int32_t drawPass = 4;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParSTLBased* From(MDynBase* object);
};
