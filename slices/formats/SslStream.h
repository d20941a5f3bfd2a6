#pragma once
// The SSL functions on an open C stream that the conversion engine writes its SSL output with
// (SslFormat.h gives the format), always in inches: the header once, then one call per layer;
// the engine writes "END" after the last layer itself. Both write at the stream's position and
// flush → false when a write fell short.
#include <cstdio>

#include "slices/MSliceParams.h"

struct MSliceLayer;

// "Slice V0", "FILE(0,<path>)", "UNITS(INCH)", "SLICES()"; the path is only text of the line.
bool WriteSslHeader(FILE* stream, const char* path);
// The height line (the layer's height and the parameters' layer thickness), then every
// polyline with points and "C", values × 3.937008e-06 in single precision as "%.4f"; hatch
// nodes are not written.
bool WriteSslLayer(FILE* stream, const MSliceLayer& layer, MSliceParams params);
