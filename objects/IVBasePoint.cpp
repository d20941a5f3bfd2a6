/*
 * Draws a plus-shaped marker at one world point of a view. Draw2D projects the point itself in
 * double precision, rejects results that are not finite, and only then converts to pixels and
 * touches the device context. Each of its exits reports true, so a marker that cannot be drawn
 * does not count as a failure.
 */
#include "objects/IVBasePoint.h"

#include <cmath>
#include <new>

#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "platform/gdi/CDC.h"

MDynClass IVBasePoint::classIVBasePoint =
    MDynClass::Register("IVBasePoint", &IVBasePoint::Create, "IVObject");

MDynBase* IVBasePoint::Create() { return new (std::nothrow) IVBasePoint; }

bool IVBasePoint::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  if (pass == 2) return true;
  const IVParBasePoint* style = IVParBasePoint::From(record);
  if (style == nullptr) return true;
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  const float* m = toDevice.Matrix();
  const float* t = toDevice.Translation();
  // Rows 0 and 1 are multiplied out here because the finite test below needs the values before
  // they are truncated to integers.
  const double dx = double(m[0]) * point.x + double(m[1]) * point.y + double(m[2]) * point.z + t[0];
  const double dy = double(m[3]) * point.x + double(m[4]) * point.y + double(m[5]) * point.z + t[1];
  // A point without a place on the device is not drawn (saturation would put NaN at 0).
  if (!std::isfinite(dx) || !std::isfinite(dy)) return true;
  const int32_t x = TruncateSaturated(dx);
  const int32_t y = TruncateSaturated(dy);
  const int32_t width = style->markerSize;
  LOGPEN description;
  description.lopnStyle = uint32_t(style->penStyle);
  description.lopnWidth = {width, 0};
  description.lopnColor = style->color.GetColorRef();
  CPen pen;
  // No pen has been selected yet at this point, so leaving needs no restoring.
  if (!pen.CreatePenIndirect(&description)) return true;
  HPEN previous = dc.SelectObject(&pen);
  // Arms of half the width on either side; computed wide so that a far point cannot wrap.
  const int64_t h = width / 2;
  // The sums are formed in 64 bits and then clamped, so an arm at the edge of the int32 range is
  // shortened there.
  auto at = [](int64_t v) { return TruncateSaturated(double(v)); };
  dc.MoveTo(at(int64_t(x) - h), y);
  // The extra 1 makes up for the end point that LineTo leaves out: width 5 gives h = 2, and at x =
  // 10 the stroke goes from 8 to 13, covering 8 to 12 evenly about 10.
  dc.LineTo(at(int64_t(x) + h + 1), y);
  dc.MoveTo(x, at(int64_t(y) - h));
  dc.LineTo(x, at(int64_t(y) + h + 1));
  // The old pen must go back before the local pen is destroyed, as a selected GDI pen should not
  // be deleted.
  dc.SelectObject(previous);
  return true;
}

bool IVBasePoint::ApplyTransform(const MTransform&) { return true; }

MDynBase* IVBasePoint::CreateNew() const { return CopyObject(*this, classIVBasePoint); }

const MDynClass* IVBasePoint::GetDynClass() const { return &classIVBasePoint; }

void* IVBasePoint::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVBasePoint ? static_cast<IVBasePoint*>(this)
                                         : IVObject::Cast(descriptor);
}

IVBasePoint* IVBasePoint::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVBasePoint*>(object->Cast(&classIVBasePoint)) : nullptr;
}
