/*
 * Turns the fields a derived reader has filled into an image: checks that they are set, copies
 * them into the image-file header and reads the 16-bit pixels behind the file's own header. The
 * base class's ReadInto calls CheckLayout before it allocates the image and ReadImage afterwards;
 * both work from the header-size field and the bound source. ConvertOrientation uses no reader
 * state.
 */
#include "import/MHeaderPixelsReader.h"

#include <cstring>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

// Row i describes the field that FieldIndex numbers i, so the two must change together.
const MFieldList::Definition MHeaderPixelsReader::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.", "ushort : Vertical image size.",
    "ushort : header size in bytes.",  "ubyte  : File swap format. (0-3)",
    "float  : Table position.",        "float  : Pixel size.",
    "float  : Gantry tilt.",           "string : Patient Orientation.",
    "string : Patient Name.",          "string : Institute.",
};

MHeaderPixelsReader::MHeaderPixelsReader(uint16_t pixelBias)
    : MImageReader(kFieldCount, kDefinitions), pixelBias_(pixelBias) {}

bool MHeaderPixelsReader::CheckTenFields(bool positionAndSizeRequired,
                                         const char* instituteMessage) {
  const FieldCheck checks[] = {
      {kHeaderSize, "Header size unknown.", true},
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kTablePosition, "Table position unknown.", positionAndSizeRequired},
      {kPixelSize, "Pixel size unknown.", positionAndSizeRequired},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, instituteMessage, false},
  };
  return ReportUnset(checks, kFieldCount);
}

void MHeaderPixelsReader::CopyFieldsToHeader(MImageFile& header, bool setId) {
  // The braces fill StandardFields by position and its members share one type, so a swapped pair
  // would compile and land in the wrong header field.
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     setId);
}

bool MHeaderPixelsReader::CheckLayout(uint16_t rows, uint16_t columns) {
  uint16_t headerSize = 0;
  if (GetSource() == nullptr || !Field(kHeaderSize).GetUShort(headerSize)) return true;
  // Widened before the product, because 65535 x 65535 x 2 = 8589672450 bytes does not fit 32 bits.
  return PixelsInSource(headerSize, uint64_t(rows) * columns * 2);
}

bool MHeaderPixelsReader::ReadImage(MImage16& image) {
  uint16_t width, height, headerSize;
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !Field(kHeaderSize).GetUShort(headerSize) ||
      !ImageMatches(image, height, width))
    return false;
  const uint32_t count = uint32_t(width) * height;
  if (!PixelsInSource(headerSize, uint64_t(count) * 2) ||
      !vx::import::SeekTo(*GetSource(), headerSize))
    return false;
  uint16_t* pixels = image.GetPixels();
  if (GetSource()->Read16(pixels, int32_t(count)) != int32_t(count)) return ShortData();
  // The sum wraps at 65536, so negative stored values come out right: -1000 is held as 64536, and
  // 64536 + 1024 = 65560 becomes 24.
  if (pixelBias_ != 0)
    for (uint32_t i = 0; i < count; ++i) pixels[i] = uint16_t(pixels[i] + pixelBias_);
  return true;
}

namespace {

char Opposite(char c) {
  switch (c) {
    case 'A':
      return 'P';
    case 'P':
      return 'A';
    case 'F':
      return 'T';
    case 'H':
      return 'B';
    case 'L':
      return 'R';
    case 'R':
      return 'L';
    default:
      return 'X';
  }
}

}  // namespace

void MHeaderPixelsReader::ConvertOrientation(const char* text, char code[4]) {
  std::memcpy(code, "XXX", 4);
  if (text[0] == '\0') return;
  code[0] = Opposite(text[0]);
  // The text L\F gives RTX: L turns to R, and the separator at position 1 selects F, which turns
  // to T. A separator at the end selects the terminator, which gives X.
  for (size_t i = 1; i <= 9 && text[i] != '\0'; ++i) {
    if (text[i] == '\\' || text[i] == '/') {
      code[1] = Opposite(text[i + 1]);
      break;
    }
  }
}
