#pragma once
// Conversions between millimetres and the internal unit of the layer model (1/10000 mm).
#include <cstdint>

#include "foundation/NumericHelpers.h"

// mm * 10000 in single precision, truncated toward zero: 0.7f gives 7000 (its double product
// would be 6999.9998...). A value outside the int32 range gives INT32_MIN.
inline int32_t FromMillimetres(float mm) { return TruncateToInt(double(mm * 10000.0f)); }

// v * 0.0001.
inline double ToMillimetres(float v) { return double(v) * 0.0001; }
