#pragma once
// MUpdateCreateCylImplant: mode 7 of the slice view ("Cylinder" of the Implant menu, command
// 32895), which draws implant cylinders: the new implant starts at the press point and points
// towards the release point, with the catalogue defaults (diameter 3.75, length 13 whatever
// the distance) and a copy of the mode's axis (IVCylImplant::CreateDrawn). Press, drag and
// release as MUpdateCreateByDrag says.
#include "implant/MUpdateCreateByDrag.h"

class MUpdateCreateCylImplant : public MUpdateCreateByDrag {
 public:
  using MUpdateCreateByDrag::MUpdateCreateByDrag;

 protected:
  bool Create(IVEngine& engine, const float first[3], const float second[3]) override;
};
