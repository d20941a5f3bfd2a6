#pragma once
// MReaderPhilips: single CT images of Philips scanners (big-endian): the signature "HDL", a
// fixed header of ASCII texts and numbers, and the pixels after the header (1024 bytes, or 8192
// in header mode 0) in one of three layouts named by the scanner type: FD row records, NN plain
// rows, CN only the pixels inside the reconstruction circle.
//
// Header: 71 scanner type byte (20 CN, 4 NN, else FD), 109 image kind ('C' image, 'S'
// scanogram), 128 institute (20), 148 patient (26, trailing blanks removed), 232 table position
// (6, 0.1 mm), 244 tilt (4, 0.1 degree), 255 position ('B' body, 'H' head), 259 sign, 264
// matrix size (4, 1..4096, square), 270 side, 271 view, 272 entry, 416/420 u16 pixel size
// numerator and denominator (a denominator of 0 is refused).
//
// FD records: u16 row (0xFFFF ends the image), u16 first column, u16 count, u16 first value,
// then count - 1 signed-byte deltas (-128 escapes a 16-bit delta) subtracted from the running
// value; a row index at or past the rows, or a span past the row, fails the image. Every value
// gets the add value and is limited: 4095 and above become 4095, above 32768 become 0.
#include <cstdint>

#include "import/MImageReader.h"

class MReaderPhilips final : public MImageReader {
 public:
  enum FieldIndex : uint16_t {
    kWidth = 0,
    kHeight = 1,
    kHeaderSize = 2,
    kSwap = 3,
    kScannerType = 4,
    kAddValue = 5,
    kTablePosition = 6,
    kPixelSize = 7,
    kGantryTilt = 8,
    kRightHanded = 9,
    kOrientation = 10,
    kPatientName = 11,
    kInstitute = 12,
  };
  static constexpr int32_t kFieldCount = 13;
  static const MFieldList::Definition kDefinitions[kFieldCount];

  // Header mode 0: an 8192-byte header; any other: 1024 bytes (disk files use 1).
  MReaderPhilips(MBinaryFile* source, uint32_t headerMode);

  bool ReadHeader(MImageFile& header, const char* valuesPath) override;
  bool ReadImage(MImage16& image) override;
  bool CheckFields() override;
  // Byte-order code 0.
  void SetSource(MBinaryFile* source) override;
  bool CheckLayout(uint16_t rows, uint16_t columns) override;

  // The orientation code from the position, sign, side, view and entry bytes, checked against
  // the view (a failed check adds its message and gives "XXX") → null when the bytes cannot be
  // read. The text lives in the reader until the next call.
  const char* GetOrientation();
  // The stored form of a value: its low 16 bits, 4095 from 4095 up to 32768, 0 above 32768.
  static uint16_t StoredValue(int32_t value);
  uint32_t GetHeaderBytes() const { return headerMode_ == 0 ? 8192 : 1024; }
  uint32_t GetHeaderMode() const { return headerMode_; }
  // The user's answer for disk files, which detection reads with mode 1: the pixels are read
  // after the header of the new mode, and a header size already read follows it.
  void SetHeaderMode(uint32_t headerMode);

 private:
  bool ReadFd(MImage16& image, uint32_t rows, uint32_t columns, uint16_t add);
  bool ReadCn(MImage16& image, uint32_t rows, uint32_t columns, uint16_t add);

  uint32_t headerMode_;
  char orientation_[4] = "XXX";
};
