/*
 * Packs facets to and from their 50 file bytes and converts coordinates between millimetres and
 * mesh units, checking that a written coordinate reads back as the same unit where it can.
 */
#include "surface/files/StlFacet.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "foundation/MByteOrder.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/MTriangleMesh.h"

void StlFacet::Decode(const uint8_t* bytes, const MByteOrder& order) {
  float values[12];
  // Copied field by field because the struct may be padded past 50 bytes and the file bytes need
  // not be aligned.
  std::memcpy(values, bytes, sizeof values);
  order.Swap32(values, 12);
  std::memcpy(normal, values, sizeof normal);
  std::memcpy(vertex, values + 3, sizeof vertex);
  std::memcpy(&attribute, bytes + 48, sizeof attribute);
  order.Swap16(&attribute, 1);
}

void StlFacet::Encode(uint8_t* bytes, const MByteOrder& order) const {
  float values[12];
  std::memcpy(values, normal, sizeof normal);
  std::memcpy(values + 3, vertex, sizeof vertex);
  order.Swap32(values, 12);
  std::memcpy(bytes, values, sizeof values);
  uint16_t stored = attribute;
  order.Swap16(&stored, 1);
  std::memcpy(bytes + 48, &stored, sizeof stored);
}

bool StlToMeshUnits(float mm, int32_t& units) {
  const float scaled = mm * static_cast<float>(kMeshUnitsPerMm);
  // The rounding adds one half in double, which stays inside int32 for every float below 2^31.
  if (!std::isfinite(scaled) || scaled < -2147483648.0f || scaled >= 2147483648.0f) return false;
  units = RoundToInt(scaled);
  return true;
}

float MeshUnitsToStl(int32_t units) {
  const float nearest = static_cast<float>(static_cast<double>(units) / kMeshUnitsPerMm);
  int32_t back = 0;
  if (StlToMeshUnits(nearest, back) && back == units) return nearest;
  // Between 512 and 838 mm the nearest float can be 0.3 unit off; the product, held there in half
  // units, may then round to the next unit, so the floats on either side are tried.
  for (const float neighbour :
       {std::nextafter(nearest, INFINITY), std::nextafter(nearest, -INFINITY)}) {
    if (StlToMeshUnits(neighbour, back) && back == units) return neighbour;
  }
  return nearest;
}
