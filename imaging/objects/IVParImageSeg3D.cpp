#include "imaging/objects/IVParImageSeg3D.h"

#include <new>

MDynClass IVParImageSeg3D::classIVParImageSeg3D =
    MDynClass::Register("IVParImageSeg3D", &IVParImageSeg3D::Create, "IVParImageSeg2D");

MDynBase* IVParImageSeg3D::Create() { return new (std::nothrow) IVParImageSeg3D; }

int32_t IVParImageSeg3D::SetOrientation(uint32_t type, float position) {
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
