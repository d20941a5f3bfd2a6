#pragma once
// The IGES export of one CAD object: its class is tested in the order point, line, sphere,
// plane, circle, cylinder, NURBS curve, NURBS surface, and its geometry written with the entity
// writer of its kind (cad/CadIgesEntities.h). Cones are not exported.
//
// → the writer's result; false, nothing written, for a cone, an object of another class, a
// refused shape (`error` then says why when given) or a failed write.
#include "foundation/MString.h"

class IgesWriter;
class MDynBase;

bool WriteIgesObject(IgesWriter& writer, MDynBase* object, MString* error = nullptr);
