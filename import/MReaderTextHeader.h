#pragma once
// MReaderTextHeader: 512 x 512 images (little-endian) whose 4096-byte header carries the scan
// parameters as annotation text in bytes 3072 to 4095: " TP " table position (and the patient
// name 6 to 20 characters behind it), " ZO " zoom, " GT " gantry tilt and the words " RIGHT ",
// " LEFT ", " ANTERIOR ", " POSTERIOR "; the pixel size is a VAX float at 1802, checked
// against the zoom (500 / (zoom x 512), within 10 %; a zoom of 0 is refused). Pixels follow at
// 4096.
#include <cstdint>
#include <vector>

#include "import/MHeaderPixelsReader.h"

class MReaderTextHeader final : public MHeaderPixelsReader {
 public:
  static constexpr uint32_t kTextStart = 3072;
  static constexpr uint32_t kTextEnd = 4096;

  explicit MReaderTextHeader(MBinaryFile* source);

  bool ReadHeader(MImageFile& header, const char* valuesPath) override;
  bool CheckFields() override;
  // Byte-order code 7.
  void SetSource(MBinaryFile* source) override;

  // Searches the annotation text from 3072 → true with `behind` the offset just after the first
  // occurrence, which must end before byte 4095 (a partial match never hides one that starts
  // inside it).
  bool FindText(const char* text, uint64_t& behind) const;
  // 500 / (zoom x 512).
  static double PixelSizeFromZoom(double zoom) { return 500.0 / (zoom * 512.0); }

 private:
  // The first number in the 32 bytes behind the item → false when the item or a number is
  // missing.
  bool ItemValue(const char* item, double& value);

  std::vector<uint8_t> text_;  // the annotation bytes read, from kTextStart
};
