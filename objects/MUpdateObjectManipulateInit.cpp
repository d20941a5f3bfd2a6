/*
 * Makes, copies and casts the hint, and places its pivot marker. The constructor makes the
 * transform, the marker and its record; once the object list is filled, ComputePivot writes the
 * centre into the marker. Copies share these bodies through their handles, so a pivot computed on
 * one hint shows in its copies too.
 */
#include "objects/MUpdateObjectManipulateInit.h"

#include <cmath>
#include <new>

#include "foundation/MTransform.h"
#include "objects/IVBasePoint.h"
#include "objects/IVObject.h"
#include "objects/IVParParts.h"

MDynClass MUpdateObjectManipulateInit::classMUpdateObjectManipulateInit = MDynClass::Register(
    "MUpdateObjectManipulateInit", &MUpdateObjectManipulateInit::Create, "MUpdateBase");

MDynBase* MUpdateObjectManipulateInit::Create() {
  return new (std::nothrow) MUpdateObjectManipulateInit;
}

MUpdateObjectManipulateInit::MUpdateObjectManipulateInit()
    : feedbackObject(&IVBasePoint::classIVBasePoint),
      feedbackRecord(&IVParBasePoint::classIVParBasePoint) {
  // The result is dropped: the call is made so that the transform exists before the hint is copied
  // and every copy shares it.
  manipulation.Get();
  if (IVParBasePoint* record = IVParBasePoint::From(feedbackRecord.GetObject())) {
    record->color = MColor(255, 255, 64, MColor::kPlain);
    record->penStyle = 0;
    record->mixMode = 13;
    record->markerSize = 5;
  }
}

IVBasePoint* MUpdateObjectManipulateInit::GetMarker() const {
  return IVBasePoint::From(feedbackObject.GetObject());
}

void MUpdateObjectManipulateInit::ComputePivot() {
  IVBasePoint* marker = GetMarker();
  if (marker == nullptr) return;
  double sum[3] = {0, 0, 0};
  uint32_t counted = 0;
  for (const MObjectRef& ref : objects) {
    const IVObject* object = IVObject::From(ref);
    if (object == nullptr) continue;
    float b[6];
    object->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Written as a negated test so that a NaN bound, which fails any comparison, is rejected along
    // with an inverted box.
    if (!(b[0] <= b[1] && b[2] <= b[3] && b[4] <= b[5])) continue;
    MTransform own;
    object->GetTransform(own);
    float x = (b[0] + b[1]) * 0.5f, y = (b[2] + b[3]) * 0.5f, z = (b[4] + b[5]) * 0.5f;
    own.Apply(x, y, z);
    // One non-finite centre would spoil the whole sum, so it is left out of the count as well.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    sum[0] += x, sum[1] += y, sum[2] += z;
    ++counted;
  }
  // With nothing counted the sums are zero, and dividing by 1 gives the origin instead of NaN. Two
  // centres at x 0 and 10 give 10 / 2 = 5; a skipped entry does not pull the mean towards zero.
  const double n = counted == 0 ? 1.0 : double(counted);
  marker->point = Point3f{float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
}

MDynBase* MUpdateObjectManipulateInit::CreateNew() const {
  return CreateFilledCopy<MUpdateObjectManipulateInit>(
      &classMUpdateObjectManipulateInit, [this](MUpdateObjectManipulateInit& copy) {
        copy.SetSourceFrom(*this);
        copy.kind = kind;
        copy.objects = objects;
        copy.manipulation = manipulation;
        copy.feedbackObject = feedbackObject;
        copy.feedbackRecord = feedbackRecord;
      });
}

const MDynClass* MUpdateObjectManipulateInit::GetDynClass() const {
  return &classMUpdateObjectManipulateInit;
}

void* MUpdateObjectManipulateInit::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateObjectManipulateInit
             ? static_cast<MUpdateObjectManipulateInit*>(this)
             : MUpdateBase::Cast(descriptor);
}

MUpdateObjectManipulateInit* MUpdateObjectManipulateInit::From(MDynBase* object) {
  // The cast from void* relies on Cast having returned a pointer to exactly this type.
  return object != nullptr ? static_cast<MUpdateObjectManipulateInit*>(
                                 object->Cast(&classMUpdateObjectManipulateInit))
                           : nullptr;
}
