#include "surface/ui/SurfaceObjectUi.h"

#include "objects/ui/ObjectUiRegistry.h"
#include "surface/objects/IVLabel.h"
#include "surface/ui/LabelUi.h"

namespace {

const bool registeredAtStartUp = RegisterSurfaceObjectUi(ObjectUiRegistry::Global());

}  // namespace

LabelUi& LabelEntry() {
  static LabelUi entry;
  return entry;
}

bool RegisterSurfaceObjectUi(ObjectUiRegistry& registry) {
  (void)registeredAtStartUp;
  const LabelUi& label = LabelEntry();
  // Registering compares the class's address only, which a static initialiser may do before
  // the class record is built; the lookup reads the record, so it comes second.
  return registry.Register(IVLabel::classIVLabel, label) ||
         registry.Find(&IVLabel::classIVLabel) == &label;
}
