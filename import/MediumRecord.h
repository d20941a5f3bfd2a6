#pragma once
// Fields of the directory records that the vendor media keep in their sectors: numbers in the
// entry's byte order (converted with its MByteOrder) and fixed-width texts, copied and
// terminated before use. The caller has checked that the field lies inside its record.
#include <cstddef>
#include <cstdint>

#include "foundation/MByteOrder.h"
#include "foundation/MString.h"

namespace vx::import {

uint16_t RecordU16(const MByteOrder& order, const uint8_t* field);
uint32_t RecordU32(const MByteOrder& order, const uint8_t* field);
float RecordFloat(const MByteOrder& order, const uint8_t* field);

// The text of `width` bytes, ending at the first NUL; trailing blanks removed when `trim`.
MString RecordText(const uint8_t* field, size_t width, bool trim = false);

}  // namespace vx::import
