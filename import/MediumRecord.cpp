#include "import/MediumRecord.h"

#include <cstring>
#include <vector>

#include "import/ReaderInput.h"

namespace vx::import {

uint16_t RecordU16(const MByteOrder& order, const uint8_t* field) {
  uint16_t value;
  std::memcpy(&value, field, sizeof value);
  order.Swap16(&value, 1);
  return value;
}

uint32_t RecordU32(const MByteOrder& order, const uint8_t* field) {
  uint32_t value;
  std::memcpy(&value, field, sizeof value);
  order.Swap32(&value, 1);
  return value;
}

float RecordFloat(const MByteOrder& order, const uint8_t* field) {
  const uint32_t bits = RecordU32(order, field);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

MString RecordText(const uint8_t* field, size_t width, bool trim) {
  std::vector<char> text(width + 1);
  CopyFixedText(text.data(), field, width);
  if (trim) TrimTrailingBlanks(text.data());
  MString result;
  result = text.data();
  return result;
}

}  // namespace vx::import
