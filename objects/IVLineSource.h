#pragma once
// IVLineSource: what an object derived from a straight line reads of it: its two defining points,
// in the line object's own coordinates. The CAD line object implements it; the point object (the
// intersection of a plane and a line) reads its second source through it, so that the object
// framework needs nothing of the CAD folder. Whether the line can be used at all is its
// dependency part's validity byte (MDependency::GetValidity).
//
// Registered as "IVLineSource", base "MDynBase", abstract; an implementing class lists it among
// its bases and answers its descriptor in Cast.
#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"

class IVLineSource : public virtual MDynBase {
 public:
  static MDynClass classIVLineSource;

  // Copies the first defining point into point[0..2].
  virtual void GetStart(float point[3]) const = 0;
  // Copies the second defining point into point[0..2].
  virtual void GetEnd(float point[3]) const = 0;

  // The line part of an object, null when it has none.
  static IVLineSource* From(MDynBase* object);
  static IVLineSource* From(const MObjectRef& object) { return From(object.GetObject()); }
};
