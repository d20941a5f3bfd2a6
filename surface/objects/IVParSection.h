#pragma once
// IVParSection: the drawing record of a section (IVSection): a line part with the colour
// (255, 0, 0), pen style 0 (solid), mix mode 13 (copy pen) and pen width 0 (the thinnest line).
//
// Registered as "IVParSection", base "IVParBaseLine", with a create function; not stored.
#include "foundation/MDynClass.h"
#include "objects/IVParParts.h"

class IVParSection : public virtual IVParBaseLine {
 public:
  static MDynClass classIVParSection;
  static MDynBase* Create();

  IVParSection();

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVParSection* From(MDynBase* object);
};
