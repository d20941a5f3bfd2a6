#include "cad/IgesObjectExport.h"

#include "cad/CadIgesEntities.h"
#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "objects/IVPoint.h"

bool WriteIgesObject(IgesWriter& writer, MDynBase* object, MString* error) {
  if (IVPoint* point = IVPoint::From(object)) {
    float p[3];
    point->GetPosition(p[0], p[1], p[2]);
    return WriteIgesPoint(writer, p, error);
  }
  if (IVLine* line = IVLine::From(object)) {
    return WriteIgesLine(writer, line->GetShape().start, line->GetShape().end, error);
  }
  if (IVSphere* sphere = IVSphere::From(object)) {
    const SphereShape& s = sphere->GetShape();
    return WriteIgesSphere(writer, s.centre, s.radius, error);
  }
  if (IVPlane* plane = IVPlane::From(object)) {
    const PlaneShape& p = plane->GetShape();
    return WriteIgesPlane(writer, p.point, p.normal, error);
  }
  if (IVCircle* circle = IVCircle::From(object)) {
    const CircleShape& c = circle->GetShape();
    return WriteIgesCircle(writer, c.centre, c.normal, c.radius, error);
  }
  if (IVCylinder* cylinder = IVCylinder::From(object)) {
    const CylinderShape& c = cylinder->GetShape();
    return WriteIgesCylinder(writer, c.point1, c.point2, c.radius, error);
  }
  if (IVNurbsCurve* curve = IVNurbsCurve::From(object)) {
    return WriteIgesNurbsCurve(writer, curve->GetNurbs().Get(), error);
  }
  if (IVNurbsSurface* surface = IVNurbsSurface::From(object)) {
    return WriteIgesNurbsSurface(writer, surface->GetNurbs().Get(), error);
  }
  if (error != nullptr) {
    *error = IVCone::From(object) != nullptr ? "Cones are not exported to IGES."
                                             : "The object has no IGES form.";
  }
  return false;
}
