/*
 * Implements a family of hints whose fields, copying and transparency steps live in the base
 * class, while the two derived classes add their own descriptors. Cast tests a class's own
 * descriptor first and then asks its base, so a surface hint also answers to MUpdateSTLBased.
 */
#include "objects/MUpdateSTLBased.h"

#include <new>

MDynClass MUpdateSTLBased::classMUpdateSTLBased =
    MDynClass::Register("MUpdateSTLBased", &MUpdateSTLBased::Create, "MUpdateBase");
MDynClass MUpdateSurface::classMUpdateSurface =
    MDynClass::Register("MUpdateSurface", &MUpdateSurface::Create, "MUpdateSTLBased");
MDynClass MUpdateSTLLink::classMUpdateSTLLink =
    MDynClass::Register("MUpdateSTLLink", &MUpdateSTLLink::Create, "MUpdateSTLBased");

MDynBase* MUpdateSTLBased::Create() { return new (std::nothrow) MUpdateSTLBased; }
MDynBase* MUpdateSurface::Create() { return new (std::nothrow) MUpdateSurface; }
MDynBase* MUpdateSTLLink::Create() { return new (std::nothrow) MUpdateSTLLink; }

// MUpdateBase is a virtual base, which the most derived class builds, so these base initialisers
// count only when the object being made is a plain MUpdateSTLBased.
MUpdateSTLBased::MUpdateSTLBased(const MUpdateSTLBased& other)
    : MDynBase(other),
      MUpdateBase(other.GetSender(), other.GetDocument()),
      load(other.load),
      requestKind(other.requestKind),
      object(other.object) {}

MUpdateSTLBased& MUpdateSTLBased::operator=(const MUpdateSTLBased& other) {
  SetSourceFrom(other);
  load = other.load;
  requestKind = other.requestKind;
  object = other.object;
  return *this;
}

// Each result is the lowest byte of a band (0, 120, 184 or 248), so a press steps down one band
// and wraps from the lowest to 248: 184 / 8 = 23 gives 120, then 120 / 8 = 15 gives 0.
uint8_t MUpdateSTLBased::NextTransparency(uint8_t level) {
  const int step = level / 8;
  if (step < 15) return 248;
  if (step <= 22) return 0;
  if (step <= 30) return 120;
  return 184;
}

// The bands must stay the same as in NextTransparency, or the image would not match the step the
// next press takes.
int MUpdateSTLBased::TransparencyImage(uint8_t level) {
  const int step = level / 8;
  if (step < 15) return 1;
  if (step <= 22) return 2;
  if (step <= 30) return 3;
  return 4;
}

MDynBase* MUpdateSTLBased::CreateNew() const {
  // The copy is filled by the assignment operator, so a new field must be added there as well as
  // in the copy constructor.
  return CreateFilledCopy<MUpdateSTLBased>(&classMUpdateSTLBased,
                                           [this](MUpdateSTLBased& copy) { copy = *this; });
}

const MDynClass* MUpdateSTLBased::GetDynClass() const { return &classMUpdateSTLBased; }

void* MUpdateSTLBased::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateSTLBased ? static_cast<MUpdateSTLBased*>(this)
                                             : MUpdateBase::Cast(descriptor);
}

const MDynClass* MUpdateSurface::GetDynClass() const { return &classMUpdateSurface; }

void* MUpdateSurface::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateSurface ? static_cast<MUpdateSurface*>(this)
                                            : MUpdateSTLBased::Cast(descriptor);
}

const MDynClass* MUpdateSTLLink::GetDynClass() const { return &classMUpdateSTLLink; }

void* MUpdateSTLLink::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateSTLLink ? static_cast<MUpdateSTLLink*>(this)
                                            : MUpdateSTLBased::Cast(descriptor);
}
