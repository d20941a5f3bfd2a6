#include "surface/ui/SurfaceObjectUi.h"

#include "objects/ui/ObjectUiRegistry.h"
#include "surface/objects/IVLabel.h"
#include "surface/ui/LabelUi.h"

LabelUi& LabelEntry() {
  static LabelUi entry;
  return entry;
}

bool RegisterSurfaceObjectUi(ObjectUiRegistry& registry) {
  return registry.Register(IVLabel::classIVLabel, LabelEntry());
}
