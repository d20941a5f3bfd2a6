#include "implant/ui/ImplantObjectUi.h"

#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/ui/DentalPolylineUi.h"
#include "implant/ui/ImplantUi.h"
#include "implant/ui/ResliceUi.h"
#include "objects/ui/ObjectUiRegistry.h"

namespace {

const ImplantUi& ImplantEntry() {
  static const ImplantUi entry;
  return entry;
}

const DentalPolylineUi& DentalPolylineEntry() {
  static const DentalPolylineUi entry;
  return entry;
}

const ResliceUi& ResliceEntry() {
  static const ResliceUi entry;
  return entry;
}

const bool registeredAtStartUp = RegisterImplantObjectUi(ObjectUiRegistry::Global());

// Registering compares the class's address only, which a static initialiser may do before the
// class record is built; the lookup reads the record, so it comes second.
bool Holds(ObjectUiRegistry& registry, const MDynClass& descriptor, const IVObjectUi& entry) {
  return registry.Register(descriptor, entry) || registry.Find(&descriptor) == &entry;
}

}  // namespace

bool RegisterImplantObjectUi(ObjectUiRegistry& registry) {
  (void)registeredAtStartUp;
  const bool implant = Holds(registry, IVCylImplant::classIVCylImplant, ImplantEntry());
  const bool line = Holds(registry, IVDentalPolyline::classIVDentalPolyline, DentalPolylineEntry());
  const bool reslice = Holds(registry, IVReslice::classIVReslice, ResliceEntry());
  return implant && line && reslice;
}
