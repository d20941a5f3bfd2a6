#pragma once
// StlFacet: the 50-byte facet record of a binary STL file, and the conversion between the
// file's millimetres (IEEE single precision) and mesh units (int32, 1/10000 mm).
//
// Binary STL layout (little-endian): an 80-byte header, a u32 facet count at offset 80, then
// the facets from offset 84, each: normal x, y, z, three vertices x, y, z (floats), a u16
// attribute. A file of n facets has 84 + 50·n bytes.
#include <cstdint>

class MByteOrder;

inline constexpr int32_t kStlHeaderBytes = 80;
inline constexpr int32_t kStlCountOffset = 80;
inline constexpr int32_t kStlFirstFacetOffset = 84;
inline constexpr int32_t kStlFacetBytes = 50;

struct StlFacet {
  float normal[3] = {0.0f, 0.0f, 0.0f};
  float vertex[3][3] = {};
  uint16_t attribute = 0;

  // Fills the record from 50 file bytes, each field converted from the file's byte order.
  void Decode(const uint8_t* bytes, const MByteOrder& order);
  // Writes the record as 50 file bytes in the file's byte order.
  void Encode(uint8_t* bytes, const MByteOrder& order) const;
};

// A coordinate of the file in mesh units: mm × 10000 in single precision, rounded to the
// nearest int32, halves away from zero. False (units untouched) for a value that is not finite
// or whose product lies outside the int32 range.
bool StlToMeshUnits(float mm, int32_t& units);

// A mesh coordinate in millimetres: units / 10000 as a float. Where the float nearest to the
// quotient would not read back as the same units, the neighbouring float that does is taken,
// so StlToMeshUnits(MeshUnitsToStl(u)) == u for every |u| ≤ 10240000 (1024 mm); beyond that
// single precision is coarser than one unit and the nearest float is kept.
float MeshUnitsToStl(int32_t units);
