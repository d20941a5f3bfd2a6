#include "import/MReader9800.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ByteCursor;
using vx::import::ReadBytesAt;
using vx::import::ReadU16At;

const MFieldList::Definition MReader9800::kDefinitions[kFieldCount] = {
    "ushort : Image header.",        "ushort : Exam header.",
    "ushort : Image size.",          "ubyte  : File swap format. (0-3)",
    "ushort : Image data pointer.",  "ushort : Image map pointer.",
    "ushort : Use image map.",       "ubyte  : Compression.",
    "ushort : Add value.",           "float  : Table position.",
    "float  : Pixel size.",          "float  : Gantry tilt.",
    "string : Patient Orientation.", "string : Patient Name.",
    "string : Institute.",
};

MReader9800::MReader9800(MBinaryFile* source) : MImageReader(kFieldCount, kDefinitions) {
  MReader9800::SetSource(source);
}

void MReader9800::SetSource(MBinaryFile* source) { BindSource(source, 0); }

double MReader9800::DecodeIbmFloat(const uint8_t bytes[4]) {
  const uint32_t mantissa = uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  const int exponent = (bytes[0] & 0x7F) - 64;
  const double value = std::ldexp(double(mantissa), 4 * exponent - 24);
  return (bytes[0] & 0x80) ? -value : value;
}

bool MReader9800::ByteOffset(uint16_t position, uint64_t& offset) {
  if (position == 0) return false;
  offset = (uint64_t(position) - 1) * 2;
  return true;
}

bool MReader9800::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  char signature[4];
  if (!ReadBytesAt(file, 0, signature, 4) || std::memcmp(signature, "9800", 4) != 0) return false;
  uint64_t image = 0, exam = 0;
  if (!ReadU16At(file, 70, imageHeader_) || !ByteOffset(imageHeader_, image)) return false;
  Field(kImageHeader).AssignUShort(imageHeader_);
  if (!ReadU16At(file, 68, examHeader_) || !ByteOffset(examHeader_, exam)) return false;
  Field(kExamHeader).AssignUShort(examHeader_);
  uint16_t size, value;
  if (!ReadU16At(file, image + 246, size) || size < 1 || size > 4095) return false;
  Field(kSize).AssignUShort(size);
  Field(kSwap).AssignUByte(SourceByteOrder());
  if (!ReadU16At(file, 76, value)) return false;
  Field(kDataPointer).AssignUShort(value);
  if (!ReadU16At(file, 74, value)) return false;
  Field(kMapPointer).AssignUShort(value);
  if (!ReadU16At(file, image + 348, value)) return false;
  Field(kUseMap).AssignUShort(value);
  if (!ReadU16At(file, image + 468, value)) return false;
  Field(kCompression).AssignUByte(value != 0 ? 1 : 0);
  Field(kAddValue).AssignUShort(0);
  uint8_t ibm[3][4];
  if (!ReadBytesAt(file, image + 192, ibm[0], 4) || !ReadBytesAt(file, image + 430, ibm[1], 4) ||
      !ReadBytesAt(file, image + 184, ibm[2], 4))
    return false;
  SetFinite(kTablePosition, DecodeIbmFloat(ibm[0]));
  SetPixelSize(kPixelSize, DecodeIbmFloat(ibm[1]));
  SetFinite(kGantryTilt, DecodeIbmFloat(ibm[2]));
  SetOrientation(kOrientation, "XXX");
  char bytes[30], text[31];
  if (!ReadBytesAt(file, exam + 34, bytes, 30)) return false;
  vx::import::CopyFixedText(text, bytes, 30);
  SetText(kPatientName, text);
  if (!ReadBytesAt(file, exam + 94, bytes, 24)) return false;
  vx::import::CopyFixedText(text, bytes, 24);
  SetText(kInstitute, text);

  ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kSize, kSize, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReader9800::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kImageHeader, "Image header pos unknown.", true},
      {kExamHeader, "Exam header pos unknown.", false},
      {kSize, "Image size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kDataPointer, "Image data pointer unknown.", true},
      {kMapPointer, "Image map pointer unknown.", true},
      {kCompression, "Compression format unknown.", true},
      {kUseMap, "Compression format unknown.", true},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 14);
}

bool MReader9800::CheckLayout(uint16_t rows, uint16_t columns) {
  uint16_t data = 0, useMap = 1;
  uint8_t compressed = 1;
  Field(kUseMap).GetUShort(useMap);
  Field(kCompression).GetUByte(compressed);
  uint64_t offset = 0;
  if ((useMap & 0xFF) != 0 || compressed != 0 || !Field(kDataPointer).GetUShort(data) ||
      !ByteOffset(data, offset))
    return true;
  return PixelsInSource(offset, uint64_t(rows) * columns * 2);
}

bool MReader9800::ReadImage(MImage16& image) {
  uint16_t size, mapPosition, dataPosition, useMap;
  uint8_t compressed;
  if (GetSource() == nullptr || !Field(kSize).GetUShort(size) ||
      !Field(kMapPointer).GetUShort(mapPosition) || !Field(kDataPointer).GetUShort(dataPosition) ||
      !Field(kUseMap).GetUShort(useMap) || !Field(kCompression).GetUByte(compressed))
    return false;
  const uint16_t add = Field(kAddValue).GetAsUShort(0);
  if (!ImageMatches(image, size, size)) return false;
  uint64_t mapOffset = 0, dataOffset = 0;
  if (!ByteOffset(dataPosition, dataOffset)) {
    Message("Image data pointer 0 names no byte.");
    return false;
  }
  MBinaryFile& file = *GetSource();
  const uint32_t half = size / 2;
  std::vector<int16_t> map;
  if ((useMap & 0xFF) != 0) {
    if (!ByteOffset(mapPosition, mapOffset)) {
      Message("Image map pointer 0 names no byte.");
      return false;
    }
    map.resize(size);
    if (!vx::import::SourceHolds(file, mapOffset, 2u * size) ||
        !vx::import::SeekTo(file, mapOffset) || file.Read16(map.data(), size) != size)
      return ShortData();
    for (uint32_t r = 0; r < size; ++r) {
      if (map[r] < 0 || uint32_t(map[r]) > half) {
        Message("Image map entry of row %u out of range.", r);
        return false;
      }
    }
  }
  std::vector<uint8_t> bytes;
  if (!vx::import::ReadToEnd(file, dataOffset, bytes)) return ShortData();
  ByteCursor data(bytes);
  bool firstPixel = true;
  uint16_t value = 0;
  auto decode = [&](uint16_t& out) {
    if (compressed == 0 || firstPixel) {
      if (!data.U16BigEndian(value)) return false;
      firstPixel = false;
    } else {
      uint8_t b;
      if (!data.Byte(b)) return false;
      if (b & 0x80) {
        const int delta = (b & 0x40) ? int(b & 0x7F) - 0x80 : int(b & 0x7F);
        value = static_cast<uint16_t>(value + delta);
      } else {
        data.Unget();
        if (!data.U16BigEndian(value)) return false;
      }
    }
    out = static_cast<uint16_t>(value + add);
    return true;
  };
  uint16_t* pixels = image.GetPixels();
  for (uint32_t r = 0; r < size; ++r) {
    uint16_t* row = pixels + size_t(r) * size;
    std::memset(row, 0, size_t(size) * sizeof(uint16_t));
    uint32_t from = 0, to = size;
    if (!map.empty()) {
      from = half - uint32_t(map[r]);
      to = half + uint32_t(map[r]);
    }
    for (uint32_t c = from; c < to; ++c) {
      if (!decode(row[c])) return ShortData();
    }
  }
  return true;
}
