#include "import/MReaderGeneric.h"

#include <cstring>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ReadBytesAt;
using vx::import::ReadU16At;
using vx::import::ReadU32At;

MReaderGeneric::MReaderGeneric(MBinaryFile* source) : MHeaderPixelsReader(1024) {
  MReaderGeneric::SetSource(source);
}

void MReaderGeneric::SetSource(MBinaryFile* source) { BindSource(source, 0); }

bool MReaderGeneric::FindElement(uint16_t group, uint16_t element, uint64_t& offset,
                                 uint32_t& length) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  uint32_t start, end;
  if (!ReadU32At(file, uint64_t(base_) + 12, start) || !ReadU32At(file, uint64_t(base_) + 24, end))
    return false;
  const uint64_t last = uint64_t(base_) + end;
  // Every step moves 12 bytes on and a read past the file ends the walk.
  for (uint64_t at = uint64_t(base_) + start; at < last; at += 12) {
    uint16_t g, e;
    uint32_t n, valueOffset;
    if (!ReadU16At(file, at, g) || !ReadU16At(file, at + 2, e) || !ReadU32At(file, at + 4, n) ||
        !ReadU32At(file, at + 8, valueOffset))
      return false;
    if (g == group && e == element) {
      offset = uint64_t(base_) + valueOffset;
      length = n;
      return true;
    }
  }
  return false;
}

bool MReaderGeneric::ReadElementU16(uint16_t group, uint16_t element, uint16_t& out) {
  uint64_t offset;
  uint32_t length;
  return FindElement(group, element, offset, length) && length >= 2 &&
         ReadU16At(*GetSource(), offset, out);
}

bool MReaderGeneric::ReadElementText(uint16_t group, uint16_t element, char* out) {
  uint64_t offset;
  uint32_t length;
  out[0] = '\0';
  if (!FindElement(group, element, offset, length) || length == 0) return false;
  const uint32_t n = length < kTextLength ? length : kTextLength;
  char bytes[kTextLength];
  if (!ReadBytesAt(*GetSource(), offset, bytes, n)) return false;
  vx::import::CopyFixedText(out, bytes, n);
  return true;
}

bool MReaderGeneric::ReadElementFloat(uint16_t group, uint16_t element, double& out) {
  char text[kTextLength + 1];
  if (!ReadElementText(group, element, text)) return false;
  out = vx::import::ParseLeadingDouble(text, kTextLength);
  return true;
}

bool MReaderGeneric::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  uint16_t width, height;
  if (!ReadElementU16(0x0028, 0x0011, width) || !ReadElementU16(0x0028, 0x0010, height))
    return false;
  Field(kWidth).AssignUShort(width);
  Field(kHeight).AssignUShort(height);
  uint32_t pixels;
  if (!ReadU32At(*GetSource(), base_, pixels)) return false;
  const uint64_t headerSize = uint64_t(base_) + pixels;
  if (headerSize > 0xFFFF) {
    Message("Pixel offset %llu lies beyond the header size field.",
            static_cast<unsigned long long>(headerSize));
    return false;
  }
  Field(kHeaderSize).AssignUShort(uint16_t(headerSize));
  Field(kSwap).AssignUByte(SourceByteOrder());
  double value;
  if (!ReadElementFloat(0x0020, 0x0050, value) && !ReadElementFloat(0x0020, 0x1041, value))
    return false;
  SetFinite(kTablePosition, value);
  if (!ReadElementFloat(0x0028, 0x0030, value)) return false;
  SetPixelSize(kPixelSize, value);
  if (!ReadElementFloat(0x0018, 0x1120, value)) return false;
  SetFinite(kGantryTilt, value);
  char text[kTextLength + 1];
  if (!ReadElementText(0x0020, 0x0020, text)) return false;
  char code[4];
  ConvertOrientation(text, code);
  SetOrientation(kOrientation, code);
  if (!ReadElementText(0x0010, 0x0010, text)) return false;
  SetText(kPatientName, text);
  if (!ReadElementText(0x0008, 0x0080, text)) return false;
  SetText(kInstitute, text);

  ApplyValuesFile(valuesPath);
  CopyFieldsToHeader(header, false);
  return true;
}

bool MReaderGeneric::CheckFields() {
  return CheckTenFields(false, "Institue name unknown.");
}
