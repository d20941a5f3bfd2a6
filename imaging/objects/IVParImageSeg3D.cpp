/*
 * Copies the record of an image slice and sets its axis-aligned planes. The copy constructor goes
 * through the assignment operator, so the steps that carry the brush over exist once.
 * SetOrientation fills the plane from a table and then puts the position into its origin; it makes
 * no oblique planes, which copying does preserve.
 */
#include "imaging/objects/IVParImageSeg3D.h"

#include <cstring>
#include <new>

MDynClass IVParImageSeg3D::classIVParImageSeg3D =
    MDynClass::Register("IVParImageSeg3D", &IVParImageSeg3D::Create, "IVParImageSeg2D");

MDynBase* IVParImageSeg3D::Create() { return new (std::nothrow) IVParImageSeg3D; }

// Both bases are virtual, so the most derived class initialises them and IVPar has to be named
// here, or it would be default-constructed.
IVParImageSeg3D::IVParImageSeg3D(const IVParImageSeg3D& other)
    : IVPar(other), IVParImageSeg2D(other) {
  *this = other;
}

IVParImageSeg3D& IVParImageSeg3D::operator=(const IVParImageSeg3D& other) {
  // Without this test a self-assignment would reset the brush's flag and aspect below before they
  // are read as the source's.
  if (this == &other) return *this;
  IVParImageSeg2D::operator=(other);
  reserved = other.reserved;
  orientationType = other.orientationType;
  editOperation = other.editOperation;
  thresholdIndex = other.thresholdIndex;
  displayFlags = other.displayFlags;
  for (int i = 0; i < 4; ++i) markers[i] = other.markers[i];
  // Copied directly rather than through SetOrientation, which would turn an oblique record into
  // kNone.
  std::memcpy(plane, other.plane, sizeof plane);
  // The brush's pixel sizes as they are: built with aspect 1 and separate sizes, then the
  // other brush's aspect and flag.
  const MEditBrush& brush = other.editBrush;
  editBrush.SetSameSize(false);
  editBrush.SetAspect(1.0f);
  editBrush.Rebuild(brush.GetWidth(), brush.GetHeight(), brush.GetRowStride(), brush.GetShape());
  editBrush.SetAspect(brush.GetAspect());
  editBrush.SetSameSize(brush.IsSameSize());
  editRaster = other.editRaster;
  return *this;
}

int32_t IVParImageSeg3D::SetOrientation(uint32_t type, float position) {
  // Each row holds origin, normal, u and v, with the normal equal to u × v; that is why the third
  // one points along -y.
  static const float kPlanes[3][12] = {
      {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0},
      {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
      {0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1},
  };
  if (type < kAxial || type > kCoronal) {
    orientationType = kNone;
    return 1;
  }
  for (int k = 0; k < 12; ++k) plane[k] = kPlanes[type - 1][k];
  // The axis of each type: z, x, y.
  static const int kAxis[3] = {2, 0, 1};
  // The origin comes first in the plane, so the axis number is also its index. This must follow
  // the table copy, which zeroes the origin: type 3 at 40 gives (0, 40, 0).
  plane[kAxis[type - 1]] = position;
  orientationType = type;
  return 0;
}

MDynBase* IVParImageSeg3D::CreateNew() const { return Duplicate(*this, classIVParImageSeg3D); }

const MDynClass* IVParImageSeg3D::GetDynClass() const { return &classIVParImageSeg3D; }

void* IVParImageSeg3D::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParImageSeg3D ? this : IVParImageSeg2D::Cast(descriptor);
}

IVParImageSeg3D* IVParImageSeg3D::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParImageSeg3D*>(object->Cast(&classIVParImageSeg3D))
                           : nullptr;
}
