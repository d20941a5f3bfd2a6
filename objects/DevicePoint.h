#pragma once
// The device pixel of an object point on a slice view: the point carried by a transform (the
// engine's object-to-device transform), x and y truncated toward zero and held inside the
// int32 range (NaN gives 0), `yOffset` added to y without leaving that range. The mesh border
// lines and the section outlines are drawn one pixel down (yOffset 1), boxes and markers at the
// truncated point (0).
#include <cstdint>

#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "platform/gdi/GdiTypes.h"

inline POINT DevicePoint(const MTransform& transform, float x, float y, float z,
                         int32_t yOffset) {
  transform.Apply(x, y, z);
  return POINT{TruncateSaturated(double(x)),
               TruncateSaturated(double(TruncateSaturated(double(y))) + double(yOffset))};
}
