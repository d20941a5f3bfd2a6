/*
 * Turns a tagged element stream into the reader's header fields by looking up one tag at a time.
 * FindTag restarts at byte 0 on each call and leaves the value's offset in position_, which
 * ReadTagU16, ReadTagText and ReadHeader then read from. The next successful lookup overwrites
 * position_, so it must be used before another tag is asked for. ReadHeader gives up on a missing
 * required tag, while tilt and orientation have fallbacks.
 */
#include "import/MReaderSiemens.h"

#include <cstring>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ReadBytesAt;
using vx::import::ReadU16At;
using vx::import::ReadU32At;

MReaderSiemens::MReaderSiemens(MBinaryFile* source) : MHeaderPixelsReader(0) {
  MReaderSiemens::SetSource(source);
}

void MReaderSiemens::SetSource(MBinaryFile* source) { BindSource(source, 7); }

bool MReaderSiemens::FindTag(uint16_t group, uint16_t element, uint32_t* length) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  const int64_t size = vx::import::SourceLength(file);
  // With the group in the high half, one integer comparison orders tags by group and then element:
  // (0028,0010) becomes 0x00280010, below 0x7FE00010.
  const uint32_t wanted = uint32_t(group) << 16 | element;
  uint64_t at = 0;
  // The size test must come first, because the unsigned subtraction would wrap for a source
  // shorter than 8 bytes.
  while (size >= 8 && at <= uint64_t(size) - 8) {
    uint16_t g, e;
    uint32_t n;
    if (!ReadU16At(file, at, g) || !ReadU16At(file, at + 2, e) || !ReadU32At(file, at + 4, n))
      return false;
    const uint32_t tag = uint32_t(g) << 16 | e;
    // Tags ascend, so the first one above the wanted tag proves it absent and the walk stops
    // there. Of duplicates, the first is taken.
    if (tag >= wanted) {
      if (tag != wanted || !vx::import::SeekTo(file, at + 8)) return false;
      position_ = at + 8;
      if (length != nullptr) *length = n;
      return true;
    }
    // Widening keeps the step from wrapping: a length of 0xFFFFFFFF advances 4294967303 bytes,
    // where 32-bit arithmetic would advance only 7.
    at += 8 + uint64_t(n);
  }
  return false;
}

bool MReaderSiemens::ReadTagU16(uint16_t group, uint16_t element, uint16_t& out) {
  return FindTag(group, element, nullptr) && ReadU16At(*GetSource(), position_, out);
}

bool MReaderSiemens::ReadTagText(uint16_t group, uint16_t element, char* buffer) {
  uint32_t length = 0;
  if (!FindTag(group, element, &length)) return false;
  const int64_t size = vx::import::SourceLength(*GetSource());
  uint64_t n = length < kTextLength ? length : kTextLength;
  // FindTag accepts an element only if its 8-byte prefix fits in the file, so position_ is at most
  // size and this cannot wrap. A 200-byte value with 40 bytes left is cut to 75, then to 40.
  if (uint64_t(size) - position_ < n) n = uint64_t(size) - position_;
  char bytes[kTextLength];
  if (!ReadBytesAt(*GetSource(), position_, bytes, uint32_t(n))) return false;
  vx::import::CopyFixedText(buffer, bytes, size_t(n));
  return true;
}

void MReaderSiemens::ScanTextOrientation() {
  uint16_t headerSize = 0;
  // ReadHeader sets the header size before calling this, so the pixel offset normally bounds the
  // search.
  const uint64_t wanted = Field(kHeaderSize).GetUShort(headerSize) ? headerSize : 8192;
  const int64_t size = vx::import::SourceLength(*GetSource());
  std::vector<uint8_t> bytes;
  const uint64_t n = size < 0 ? 0 : (uint64_t(size) < wanted ? uint64_t(size) : wanted);
  bool found = false;
  if (vx::import::ReadSpan(*GetSource(), 0, n, bytes)) {
    for (size_t i = 0; i + 1 < bytes.size() && !found; ++i)
      found = bytes[i] == 'T' && bytes[i + 1] == 'P';
  }
  if (!found) {
    Message("No Siemens header part found.");
    Message("CONVERSION FAILURE");
  }
}

bool MReaderSiemens::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  uint16_t width, height;
  if (!ReadTagU16(0x0028, 0x0011, width) || !ReadTagU16(0x0028, 0x0010, height)) return false;
  Field(kWidth).AssignUShort(width);
  Field(kHeight).AssignUShort(height);
  if (!FindTag(0x7FE0, 0x0010, nullptr)) return false;
  // Checked before the cast below, which would turn an offset of 65536 into 0.
  if (position_ > 0xFFFF) {
    Message("Header of %llu bytes is too long.", static_cast<unsigned long long>(position_));
    return false;
  }
  Field(kHeaderSize).AssignUShort(uint16_t(position_));
  Field(kSwap).AssignUByte(SourceByteOrder());
  char text[kTextLength + 1];
  SetFinite(kGantryTilt, ReadTagText(0x0018, 0x1120, text)
                             ? vx::import::ParseLeadingDouble(text, kTextLength)
                             : 0.0);
  if (ReadTagText(0x0020, 0x0020, text)) {
    char code[4];
    ConvertOrientation(text, code);
    SetOrientation(kOrientation, code);
    ScanTextOrientation();
  } else {
    SetOrientation(kOrientation, "XXX");
  }
  if (!ReadTagText(0x0010, 0x0010, text)) return false;
  SetText(kPatientName, text);
  if (!ReadTagText(0x0008, 0x0080, text)) return false;
  SetText(kInstitute, text);
  // The slice location is tried only when the location element cannot be read; without either, the
  // read fails.
  if (!ReadTagText(0x0020, 0x0050, text) && !ReadTagText(0x0020, 0x1041, text)) return false;
  SetFinite(kTablePosition, vx::import::ParseLeadingDouble(text, kTextLength));
  if (ReadTagText(0x0028, 0x0030, text)) {
    const double spacing = vx::import::ParseLeadingDouble(text, kTextLength);
    // A zero spacing fails here without trying the vendor block, which serves only files lacking
    // the spacing element.
    if (spacing == 0.0) return false;
    SetPixelSize(kPixelSize, spacing);
  } else {
    uint32_t length = 0;
    // The name is checked first because both lookups move position_, which must end at the
    // (7003,1010) value for the VAX float read.
    if (!ReadTagText(0x7003, 0x0010, text) || std::strncmp(text, "SIEMENS", 7) != 0 ||
        !FindTag(0x7003, 0x1010, &length))
      return false;
    uint8_t bytes[4];
    if (!ReadBytesAt(*GetSource(), position_ + kVaxOffset, bytes, 4)) return false;
    const float size = MVaxFloatRecords::DecodeVaxFloat(bytes);
    if (size == 0.0f) return false;
    SetPixelSize(kPixelSize, size);
  }
  // Runs after the elements have set the fields and before the copy, so that whatever it changes
  // reaches the header.
  ApplyValuesFile(valuesPath);
  CopyFieldsToHeader(header, false);
  return true;
}

bool MReaderSiemens::CheckFields() {
  return CheckTenFields(false, "Institue name unknown.");
}
