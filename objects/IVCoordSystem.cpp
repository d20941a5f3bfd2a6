/*
 * Draws a small labelled axis triad that shows how the scene is turned. Draw2D builds a rotation
 * from the scene's angles, sizes the triad from the window extent, sorts the axes by depth and
 * draws them in that order, so later lines and labels cover earlier ones. The colours come from
 * the record that CreatePar prepares, and nothing is kept between calls.
 */
#include "objects/IVCoordSystem.h"

#include <algorithm>
#include <new>

#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "objects/IVEngine.h"
#include "objects/IVParCoordSystem.h"
#include "objects/IVScene.h"
#include "platform/gdi/CDC.h"

MDynClass IVCoordSystem::classIVCoordSystem =
    MDynClass::Register("IVCoordSystem", &IVCoordSystem::Create, "IVObject");

MDynBase* IVCoordSystem::Create() { return new (std::nothrow) IVCoordSystem; }

MObjectRef IVCoordSystem::CreatePar() const {
  MObjectRef handle("IVParCoordSystem");
  // The colours are set only when the handle really holds a triad record; otherwise it is returned
  // as it is.
  if (IVParCoordSystem* par = IVParCoordSystem::From(handle.GetObject())) {
    par->xColor = MColor(0, 255, 0);
    par->yColor = MColor(255, 0, 0);
    par->zColor = MColor(255, 255, 0);
  }
  return handle;
}

bool IVCoordSystem::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int) {
  const IVParCoordSystem* par = IVParCoordSystem::From(record);
  if (par == nullptr) return true;
  float ax = 0, ay = 0, az = 0;
  // Without a scene the angles stay 0 and the triad is drawn unturned.
  if (IVScene* scene = engine.GetScene()) scene->GetRotation(ax, ay, az);
  MTransform rotation;
  rotation.SetRotationTranslation(ax, ay, az, 0, 0, 0);
  const float* r = rotation.Matrix();

  const CSize extent = dc.GetWindowExt();
  // For a window of 800 by 400, s is min(100, 50) = 50, the length 3 * (50 / 4) = 36 and the
  // centre (750, 50). An axis is thus shorter than the centre's distance from the nearest edges.
  const int32_t s = std::min(extent.cx / 8, extent.cy / 8);
  const int32_t length = 3 * (s / 4);
  const POINT centre{extent.cx - s, s};
  const MColor* colours[3] = {&par->xColor, &par->yColor, &par->zColor};
  static const char* const kLabels[3] = {"X", "Y", "Z"};

  // By increasing depth; of equal depths the later axis first.
  int order[3] = {2, 1, 0};
  // The sort has to be stable, since the starting order z, y, x settles ties. Unturned, x and y
  // both have depth 0 and z has 1, so the drawing order is y, x, z.
  std::stable_sort(order, order + 3, [r](int a, int b) { return r[6 + a] < r[6 + b]; });

  CPen pens[3] = {CPen(PS_SOLID, 1, colours[0]->GetColorRef()),
                  CPen(PS_SOLID, 1, colours[1]->GetColorRef()),
                  CPen(PS_SOLID, 1, colours[2]->GetColorRef())};
  dc.SetBkMode(TRANSPARENT);
  // Only this first call yields the caller's pen; the selections in the loop would return one of
  // the local pens.
  const HPEN old = dc.SelectObject(&pens[0]);
  for (int k : order) {
    // The offset is truncated before the centre is added, so opposite directions get equal
    // lengths. From centre 750 an offset of -3.5 gives 747, where truncating the sum 746.5 would
    // give 746.
    const POINT end{
        TruncateSaturated(double(centre.x) + double(TruncateSaturated(double(length) * r[k]))),
        TruncateSaturated(double(centre.y) + double(TruncateSaturated(double(length) * r[3 + k])))};
    dc.SelectObject(&pens[k]);
    dc.MoveTo(centre);
    dc.LineTo(end.x, end.y);
    dc.SetTextColor(colours[k]->GetColorRef());
    dc.TextOut(TruncateSaturated(double(end.x) + 1.0), end.y, kLabels[k]);
  }
  dc.SelectObject(old);
  return true;
}

bool IVCoordSystem::ApplyTransform(const MTransform&) { return true; }

MDynBase* IVCoordSystem::CreateNew() const { return CopyObject(*this, classIVCoordSystem); }

const MDynClass* IVCoordSystem::GetDynClass() const { return &classIVCoordSystem; }

void* IVCoordSystem::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVCoordSystem ? static_cast<IVCoordSystem*>(this)
                                           : IVObject::Cast(descriptor);
}

IVCoordSystem* IVCoordSystem::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCoordSystem*>(object->Cast(&classIVCoordSystem))
                           : nullptr;
}
