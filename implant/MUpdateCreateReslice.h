#pragma once
// MUpdateCreateReslice: mode 10 of the slice view ("Implant/Free Reslice", command 33131), which
// draws free reslices: the new reslice runs from the press point to the release point, of the
// free kind with its next name "F%d", with a copy of the mode's axis (IVReslice::CreateDrawn).
// Press, drag and release as MUpdateCreateByDrag says.
#include "implant/MUpdateCreateByDrag.h"

class MUpdateCreateReslice : public MUpdateCreateByDrag {
 public:
  using MUpdateCreateByDrag::MUpdateCreateByDrag;

 protected:
  bool Create(IVEngine& engine, const float first[3], const float second[3]) override;
};
