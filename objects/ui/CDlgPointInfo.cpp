#include "objects/ui/CDlgPointInfo.h"

#include <cmath>

#include "objects/IVPoint.h"

CDlgPointInfo::CDlgPointInfo(CWnd* parent)
    : CDlgPrimitiveInfo(kTemplate, {{1312, false}, {1313, false}, {1286, false}}, parent) {}

void CDlgPointInfo::LoadFrom(const IVPoint& point) {
  float x = 0, y = 0, z = 0;
  point.GetPosition(x, y, z);
  // A value that is not finite never reaches the form: its exchange would refuse it.
  auto shown = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  SetValues({shown(x), shown(y), shown(z)});
}

void CDlgPointInfo::StoreTo(IVPoint& point) const {
  point.SetPosition(GetValues()[0], GetValues()[1], GetValues()[2]);
}
