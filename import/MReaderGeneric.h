#pragma once
// MReaderGeneric: single images whose header is a directory of tagged elements numbered as in
// ACR-NEMA and DICOM (big-endian). The file begins with 512 bytes the reader skips; from the
// base B = 512: B u32 pixel offset p (the pixels start at B + p, which must lie below 65536),
// B + 12 u32 directory start, B + 24 u32 directory end (both from B); each 12-byte entry is u16
// group, u16 element, u32 value length, u32 value offset (from B). Values are ASCII texts
// (numbers read as atof reads them, texts cut to 79 characters) or u16 numbers (at least 2
// bytes long). Pixels are big-endian 16-bit values stored as CT numbers: 1024 is added.
#include <cstdint>

#include "import/MHeaderPixelsReader.h"

class MReaderGeneric final : public MHeaderPixelsReader {
 public:
  static constexpr uint32_t kTextLength = 79;

  explicit MReaderGeneric(MBinaryFile* source);

  bool ReadHeader(MImageFile& header, const char* valuesPath) override;
  bool CheckFields() override;
  // Byte-order code 0.
  void SetSource(MBinaryFile* source) override;

  // The first directory entry of the tag → true with its value's file offset and length.
  bool FindElement(uint16_t group, uint16_t element, uint64_t& offset, uint32_t& length);
  bool ReadElementU16(uint16_t group, uint16_t element, uint16_t& out);
  bool ReadElementFloat(uint16_t group, uint16_t element, double& out);
  // The value text (at most kTextLength characters, terminated) into `out`
  // (kTextLength + 1 bytes) → false for a missing or empty value.
  bool ReadElementText(uint16_t group, uint16_t element, char* out);

  uint32_t GetDirectoryBase() const { return base_; }

 private:
  uint32_t base_ = 512;
};
