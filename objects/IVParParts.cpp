/*
 * Implements the base record and its five shared parts, each part with the same registry set:
 * Create makes a default part, Cast answers for the part's own class and hands other descriptors
 * on to IVPar and then MDynBase, and From wraps Cast with a null check. CreateNew goes through
 * Duplicate, which needs a registered create function, a Cast that knows the class and a complete
 * assignment operator. IVParDepth writes its copying by hand; the other parts use the implicit
 * one.
 */
#include "objects/IVParParts.h"

#include <cassert>
#include <new>

#include "foundation/MRefCounted.h"

MDynClass IVPar::classIVPar = MDynClass::Register("IVPar", nullptr, "MDynBase");
MDynClass IVParBasePoint::classIVParBasePoint =
    MDynClass::Register("IVParBasePoint", &IVParBasePoint::Create, "IVPar");
MDynClass IVParBaseLine::classIVParBaseLine =
    MDynClass::Register("IVParBaseLine", &IVParBaseLine::Create, "IVPar");
MDynClass IVParTriangle::classIVParTriangle =
    MDynClass::Register("IVParTriangle", &IVParTriangle::Create, "IVPar");
MDynClass IVParClip::classIVParClip = MDynClass::Register("IVParClip", &IVParClip::Create, "IVPar");
MDynClass IVParDepth::classIVParDepth =
    MDynClass::Register("IVParDepth", &IVParDepth::Create, "IVPar");

namespace {

// Descriptors are compared by address and the result travels as a void pointer, so Part must be
// the class that descriptor stands for; a mismatch would compile and give a wrongly typed pointer.
// Null comes back for a null object and for one without that part.
template <class Part>
Part* PartOf(MDynBase* object, const MDynClass& descriptor) {
  return object != nullptr ? static_cast<Part*>(object->Cast(&descriptor)) : nullptr;
}

// The styles live as long as the program and are shared by reference only.
struct LineStyles {
  LineStyles() {
    // The styles are array elements, not separate heap objects, so a count falling to zero must
    // not delete one.
    for (IVParBaseLine& style : styles) style.SetRefCount(MRefCounted::kPermanentCount);
  }
  // Each entry sets colour and pen style; mix mode and width keep their member defaults.
  IVParBaseLine styles[4] = {
      {MColor(200, 50, 50), 0},
      {MColor(0, 230, 0), 0},
      {MColor(230, 200, 0), 0},
      {MColor(50, 50, 200), 1},
  };
};

}  // namespace

// --- IVPar ------------------------------------------------------------------------------------

const MDynClass* IVPar::GetDynClass() const { return &classIVPar; }

void* IVPar::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVPar ? static_cast<IVPar*>(this) : MDynBase::Cast(descriptor);
}

IVPar* IVPar::From(MDynBase* object) { return PartOf<IVPar>(object, classIVPar); }

// --- IVParBasePoint ---------------------------------------------------------------------------

MDynBase* IVParBasePoint::Create() { return new (std::nothrow) IVParBasePoint; }

MDynBase* IVParBasePoint::CreateNew() const { return Duplicate(*this, classIVParBasePoint); }

const MDynClass* IVParBasePoint::GetDynClass() const { return &classIVParBasePoint; }

void* IVParBasePoint::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParBasePoint ? static_cast<IVParBasePoint*>(this)
                                            : IVPar::Cast(descriptor);
}

IVParBasePoint* IVParBasePoint::From(MDynBase* object) {
  return PartOf<IVParBasePoint>(object, classIVParBasePoint);
}

// --- IVParBaseLine ----------------------------------------------------------------------------

MDynBase* IVParBaseLine::Create() { return new (std::nothrow) IVParBaseLine; }

IVParBaseLine& IVParBaseLine::LineStyle(int index) {
  // Built on the first call and shared from then on, so a change made through the returned
  // reference shows up for every later user of that style.
  static LineStyles lineStyles;
  assert(index >= 0 && index < 4);
  // With assertions compiled out, an index outside the range, such as -1 or 4, yields style 0
  // instead of reading outside the array.
  return lineStyles.styles[index < 0 || index > 3 ? 0 : index];
}

MDynBase* IVParBaseLine::CreateNew() const { return Duplicate(*this, classIVParBaseLine); }

const MDynClass* IVParBaseLine::GetDynClass() const { return &classIVParBaseLine; }

void* IVParBaseLine::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParBaseLine ? static_cast<IVParBaseLine*>(this)
                                           : IVPar::Cast(descriptor);
}

IVParBaseLine* IVParBaseLine::From(MDynBase* object) {
  return PartOf<IVParBaseLine>(object, classIVParBaseLine);
}

// --- IVParTriangle ----------------------------------------------------------------------------

MDynBase* IVParTriangle::Create() { return new (std::nothrow) IVParTriangle; }

MDynBase* IVParTriangle::CreateNew() const { return Duplicate(*this, classIVParTriangle); }

const MDynClass* IVParTriangle::GetDynClass() const { return &classIVParTriangle; }

void* IVParTriangle::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParTriangle ? static_cast<IVParTriangle*>(this)
                                           : IVPar::Cast(descriptor);
}

IVParTriangle* IVParTriangle::From(MDynBase* object) {
  return PartOf<IVParTriangle>(object, classIVParTriangle);
}

// --- IVParClip --------------------------------------------------------------------------------

MDynBase* IVParClip::Create() { return new (std::nothrow) IVParClip; }

MDynBase* IVParClip::CreateNew() const { return Duplicate(*this, classIVParClip); }

const MDynClass* IVParClip::GetDynClass() const { return &classIVParClip; }

void* IVParClip::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParClip ? static_cast<IVParClip*>(this) : IVPar::Cast(descriptor);
}

IVParClip* IVParClip::From(MDynBase* object) { return PartOf<IVParClip>(object, classIVParClip); }

// --- IVParDepth -------------------------------------------------------------------------------

MDynBase* IVParDepth::Create() { return new (std::nothrow) IVParDepth; }

// A hand-written copy constructor has to name its bases: left out, they would be
// default-constructed and the copy's override flag would be 0. MDynBase is listed as well because
// the most derived class initialises virtual bases.
IVParDepth::IVParDepth(const IVParDepth& other)
    : MDynBase(other), IVPar(other), enabled(other.enabled), minIntensity(other.minIntensity) {
  colors.Copy(other.colors);
}

IVParDepth& IVParDepth::operator=(const IVParDepth& other) {
  if (&other == this) return *this;
  // A hand-written operator runs no base assignment by itself, so the flag is carried over here;
  // without this line records made by CreateNew would lose it.
  overrideFlag = other.overrideFlag;
  colors.Copy(other.colors);
  enabled = other.enabled;
  minIntensity = other.minIntensity;
  return *this;
}

MDynBase* IVParDepth::CreateNew() const { return Duplicate(*this, classIVParDepth); }

const MDynClass* IVParDepth::GetDynClass() const { return &classIVParDepth; }

void* IVParDepth::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParDepth ? static_cast<IVParDepth*>(this) : IVPar::Cast(descriptor);
}

IVParDepth* IVParDepth::From(MDynBase* object) {
  return PartOf<IVParDepth>(object, classIVParDepth);
}
