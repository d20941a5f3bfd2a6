#include "cad/ui/CadObjectUi.h"

#include "cad/IVCircle.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "objects/ui/ObjectUiRegistry.h"

bool CadObjectUi::AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu& menu, uint32_t part) const {
  return AppendDeleteAndProperties(menu, part);
}

bool CadObjectUi::EditProperties(IVObjectMouse&, CWnd*) const { return false; }

bool RegisterCadObjectUi(ObjectUiRegistry& registry) {
  static const CadObjectUi entry;
  bool all = true;
  for (const MDynClass* descriptor :
       {&IVLine::classIVLine, &IVCircle::classIVCircle, &IVCylinder::classIVCylinder,
        &IVSphere::classIVSphere, &IVPlane::classIVPlane, &IVNurbsCurve::classIVNurbsCurve}) {
    all = registry.Register(*descriptor, entry) && all;
  }
  return all;
}
