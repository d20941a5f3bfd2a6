#pragma once
// The layer conversion engine (MLyrJob::ConvertLayers) and its helpers that the surface side
// and the tests use too: exchanging the pixels of two slice images and the box STL written
// beside every SLI output.
#include <cstdint>
#include <cstdio>

class MImage;
struct MLyrLayerConvParams;

// The layer conversion engine, as MLyrJob::ConvertLayers states it (MLyrJob.h).
bool ConvertLayerFile(int32_t format, MLyrLayerConvParams& params);

// Exchanges the row count, column count and pixel buffer of two images without copying
// pixels; the position tags stay with their images. Both images must own their pixels or
// hold none.
void SwapImageData(MImage& a, MImage& b);

// The binary STL of the box x0..x1, y0..y1, z0..z1 (mm): 80 spaces, the facet count 12 and
// the twelve facets of its six sides, each side's two triangles turned outward → false when a
// write fell short.
bool WriteBoxStl(FILE* stream, float x0, float x1, float y0, float y1, float z0, float z1);

// True when the file at `path` is a binary STL of exactly 12 facets (84 + 600 bytes), what
// WriteBoxStl writes; false for any other file and for a file that cannot be read.
bool IsBoxStl(const char* path);
