#pragma once
// IVPlaneSource: what an object derived from a plane reads of it: a point on the plane and its
// normal, in the plane object's own coordinates. The CAD plane object implements it; the point
// object (the intersection of a plane and a line) reads its first source through it, so that the
// object framework needs nothing of the CAD folder. Whether the plane can be used at all is its
// dependency part's validity byte (MDependency::GetValidity).
//
// Registered as "IVPlaneSource", base "MDynBase", abstract; an implementing class lists it among
// its bases and answers its descriptor in Cast.
#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"

class IVPlaneSource : public virtual MDynBase {
 public:
  static MDynClass classIVPlaneSource;

  // Copies the point on the plane into point[0..2].
  virtual void GetPoint(float point[3]) const = 0;
  // Copies the normal as it is stored (not normalised; it may be the zero vector).
  virtual void GetNormal(float normal[3]) const = 0;

  // The plane part of an object, null when it has none.
  static IVPlaneSource* From(MDynBase* object);
  static IVPlaneSource* From(const MObjectRef& object) { return From(object.GetObject()); }
};
