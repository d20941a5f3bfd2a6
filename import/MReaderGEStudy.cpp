#include "import/MReaderGEStudy.h"

#include <cstring>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ByteCursor;
using vx::import::ReadBytesAt;
using vx::import::ReadFloatAt;
using vx::import::ReadU16At;

const MFieldList::Definition MReaderGEStudy::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ubyte  : File swap format. (0-3)",
    "long   : Image data pointer.",
    "float  : Table position.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
    "ubyte  : Scanner type.",
};

MReaderGEStudy::MReaderGEStudy(MBinaryFile* source) : MImageReader(kFieldCount, kDefinitions) {
  MReaderGEStudy::SetSource(source);
}

void MReaderGEStudy::SetSource(MBinaryFile* source) { BindSource(source, 0); }

const char* MReaderGEStudy::GetOrientation() {
  std::memcpy(orientation_, "XXX", 4);
  char text[12];
  if (ReadBytesAt(*GetSource(), uint64_t(imageHeader_) + 336, text, 12)) {
    orientation_[0] = vx::import::CleanOrientationLetter(text[0]);
    orientation_[1] = vx::import::CleanOrientationLetter(text[3]);
  }
  return orientation_;
}

bool MReaderGEStudy::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  const uint64_t study = studyHeader_, image = imageHeader_;
  char signature[4];
  if (!ReadBytesAt(file, study, signature, 4) || std::memcmp(signature, "!STD", 4) != 0)
    return false;
  uint16_t width, height;
  if (!ReadU16At(file, image + 416, width) || !ReadU16At(file, image + 418, height) || width == 0 ||
      height == 0 || uint64_t(width) * height > kMaxPixels)
    return false;
  Field(kWidth).AssignUShort(width);
  Field(kHeight).AssignUShort(height);
  Field(kSwap).AssignUByte(SourceByteOrder());
  Field(kDataPointer).AssignLong(int32_t(pixelData_));
  float table, pixelSize;
  char bytes[32], text[33];
  if (!ReadFloatAt(file, image + 84, table) || !ReadFloatAt(file, image + 420, pixelSize) ||
      !ReadBytesAt(file, image + 200, bytes, 6))
    return false;
  SetFinite(kTablePosition, table);
  SetPixelSize(kPixelSize, pixelSize);
  SetFinite(kGantryTilt, vx::import::ParseLeadingDouble(bytes, 6));
  SetOrientation(kOrientation, GetOrientation());
  if (!ReadBytesAt(file, study + 54, bytes, 20)) return false;
  vx::import::CopyFixedText(text, bytes, 20);
  vx::import::TrimTrailingBlanks(text);
  SetText(kPatientName, text);
  if (!ReadBytesAt(file, study + 144, bytes, 32)) return false;
  vx::import::CopyFixedText(text, bytes, 32);
  SetText(kInstitute, text);

  ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReaderGEStudy::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 9);
}

bool MReaderGEStudy::ReadImage(MImage16& image) {
  uint16_t width, height;
  int32_t pointer;
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !Field(kDataPointer).GetLong(pointer) ||
      !ImageMatches(image, height, width))
    return false;
  std::vector<uint8_t> bytes;
  if (!vx::import::ReadToEnd(*GetSource(), uint32_t(pointer), bytes)) return ShortData();
  ByteCursor data(bytes);
  uint16_t* pixels = image.GetPixels();
  const uint32_t total = uint32_t(width) * height;
  uint32_t written = 0;
  bool delta = false;
  uint16_t value = 0;
  while (written < total) {
    uint8_t c;
    if (!data.Byte(c)) return ShortData();
    if (c == 0x80) {
      delta = !delta;
    } else if (c == 0x81) {
      uint8_t n;
      if (!data.Byte(n)) return ShortData();
      if (written + n > total) {
        Message("A run passes the end of the image.");
        return false;
      }
      for (uint32_t i = 0; i < n; ++i) pixels[written++] = uint16_t(value + 1000);
    } else if (!delta) {
      uint8_t b;
      if (!data.Byte(b)) return ShortData();
      value = uint16_t(c << 8 | b);
      pixels[written++] = uint16_t(value + 1000);
    } else {
      value = uint16_t(value + int8_t(c));
      pixels[written++] = uint16_t(value + 1000);
    }
  }
  return true;
}
