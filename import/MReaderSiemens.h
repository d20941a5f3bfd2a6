#pragma once
// MReaderSiemens: Siemens image files, a little-endian stream of tagged data elements in the
// manner of ACR-NEMA (u16 group, u16 element, u32 value length, the value; ascending tags, no
// padding) followed by plain 16-bit pixels; the value of (7FE0,0010) is the pixel data and its
// offset the header size.
//
// Elements used: (0028,0011) columns, (0028,0010) rows, (0018,1120) gantry tilt, (0020,0020)
// patient orientation (two letters separated by '\' or '/'), (0010,0010) patient name,
// (0008,0080) institution, (0020,0050) location or (0020,1041) slice location as the table
// position, (0028,0030) pixel spacing (its first number), or the VAX float 1802 bytes into the
// vendor block (7003,1010) whose name (7003,0010) begins with "SIEMENS".
//
// The element walk moves forward by each value's length in 64-bit positions and ends past the
// file's end, so no length can make it loop; a header above 65535 bytes (the 16-bit header-size
// field) is refused; texts are cut to 75 characters.
#include <cstdint>

#include "import/MHeaderPixelsReader.h"

class MReaderSiemens final : public MHeaderPixelsReader {
 public:
  static constexpr uint32_t kTextLength = 75;
  static constexpr uint32_t kVaxOffset = 1802;

  explicit MReaderSiemens(MBinaryFile* source);

  bool ReadHeader(MImageFile& header, const char* valuesPath) override;
  bool CheckFields() override;
  // Byte-order code 7.
  void SetSource(MBinaryFile* source) override;

  // Walks the elements from the start until one whose tag is not below (group, element) → true
  // when it is that tag, the file positioned at its value and its length in `length`.
  bool FindTag(uint16_t group, uint16_t element, uint32_t* length);
  bool ReadTagU16(uint16_t group, uint16_t element, uint16_t& out);
  // The value as text, at most kTextLength characters (fewer when the value or the file ends),
  // terminated, into `buffer` (kTextLength + 1 bytes).
  bool ReadTagText(uint16_t group, uint16_t element, char* buffer);

 private:
  // Looks for "TP" in the first header-size bytes (8192 when unknown) → adds the messages of a
  // file without the Siemens text part when it is absent.
  void ScanTextOrientation();
  // The position just after the value of the element last found.
  uint64_t position_ = 0;
};
