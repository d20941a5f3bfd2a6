#pragma once
// IVParCurveBased: the drawing record of the curves (IVCurveBased): a line part (colour 0,
// solid, mix mode 13, width 1), a clip part, and the pass in which the slice cut is drawn
// (drawPass, 4).
//
// Registered as "IVParCurveBased", bases "IVParBaseLine" and "IVParClip", with a create
// function; not stored.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVParParts.h"

class IVParCurveBased : public virtual IVParBaseLine, public virtual IVParClip {
 public:
  static MDynClass classIVParCurveBased;
  static MDynBase* Create();

  uint8_t drawPass = 4;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParCurveBased* From(MDynBase* object);
};
