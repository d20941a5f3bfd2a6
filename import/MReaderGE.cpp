#include "import/MReaderGE.h"

#include <cstring>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ByteCursor;
using vx::import::ReadBytesAt;
using vx::import::ReadFloatAt;
using vx::import::ReadI16At;
using vx::import::ReadU32At;

const MFieldList::Definition MReaderGEImage::kDefinitions[kFieldCount] = {
    "long   : Horizontal image size.",
    "long   : Vertical image size.",
    "ubyte  : File swap format. (0-3)",
    "long   : Image data pointer.",
    "long   : Image map pointer.",
    "long   : Image map length.",
    "ubyte  : Compression.",
    "ubyte  : Use Image map.",
    "float  : Table position.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
};

namespace {

bool HasSignature(MBinaryFile& file, uint64_t at) {
  char signature[4];
  return ReadBytesAt(file, at, signature, 4) && std::memcmp(signature, "IMGF", 4) == 0;
}

// A long field as an unsigned 32-bit offset or length.
bool GetOffset(const MFieldValue& field, uint64_t& out) {
  int32_t value = 0;
  if (!field.GetLong(value)) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

// One pixel of the stream; false when the stream ends inside a code.
bool DecodePixel(ByteCursor& data, bool compressed, uint16_t& value) {
  if (!compressed) return data.U16BigEndian(value);
  uint8_t first;
  if (!data.Byte(first)) return false;
  if ((first & 0x80) == 0) {
    const int delta = (first & 0x40) ? int(first) - 0x80 : int(first);
    value = static_cast<uint16_t>(value + delta);
    return true;
  }
  if ((first & 0x40) == 0) {
    uint8_t low;
    if (!data.Byte(low)) return false;
    int delta = (first & 0x3F) << 8 | low;
    if (delta & 0x2000) delta -= 0x4000;
    value = static_cast<uint16_t>(value + delta);
    return true;
  }
  return data.U16BigEndian(value);
}

}  // namespace

MReaderGEImage::MReaderGEImage(MBinaryFile* source) : MImageReader(kFieldCount, kDefinitions) {
  MReaderGEImage::SetSource(source);
}

void MReaderGEImage::SetSource(MBinaryFile* source) { BindSource(source, 0); }

bool MReaderGEAdvantage::LocateHeaders(Headers& headers) {
  MBinaryFile& file = *GetSource();
  int16_t version = 0;
  if (!HasSignature(file, 0) || !ReadI16At(file, 52, version)) return false;
  uint32_t length = 0;
  if (version == 3) {
    uint32_t exam, image;
    if (!ReadU32At(file, 132, exam) || !ReadU32At(file, 148, image) ||
        !ReadU32At(file, 152, length))
      return false;
    headers.exam = exam;
    headers.image = image;
  } else if (version == 2) {
    uint32_t table, w, x, y;
    if (!ReadU32At(file, 104, table) || !ReadU32At(file, table, w) ||
        !ReadU32At(file, uint64_t(table) + 4, x) || !ReadU32At(file, uint64_t(table) + 8, y) ||
        !ReadU32At(file, uint64_t(table) + 12, length))
      return false;
    headers.exam = uint64_t(table) + 16 + w;
    headers.image = headers.exam + x + y;
  } else {
    return false;
  }
  if (length == 1020)
    SetCTDefaults();
  else if (length == 1022)
    SetMRDefaults();
  else
    return false;
  headers.base = 0;
  return true;
}

bool MReaderGEAdvantage::ReadsTilt() const { return std::strcmp(GetModality(), "CT") == 0; }

bool MReaderGEDat::LocateHeaders(Headers& headers) {
  headers = {3180, 114, 2158};
  return HasSignature(*GetSource(), headers.base);
}

bool MReaderGEDatB::LocateHeaders(Headers& headers) {
  headers = {3240, 116, 2158};
  return HasSignature(*GetSource(), headers.base);
}

bool MReaderGEImage::ReadHeader(MImageFile& header, const char* valuesPath) {
  MBinaryFile* source = GetSource();
  Headers at;
  if (source == nullptr || !LocateHeaders(at)) {
    Message("%s", NotThisFormat());
    return false;
  }
  MBinaryFile& file = *source;
  uint32_t width, height, data, map, mapLength, code;
  if (!ReadU32At(file, at.base + 8, width) || !ReadU32At(file, at.base + 12, height)) return false;
  if (!IsImageSize(width) || !IsImageSize(height)) {
    Message("Image size %u x %u is out of range.", width, height);
    return false;
  }
  Field(kWidth).AssignLong(int32_t(width));
  Field(kHeight).AssignLong(int32_t(height));
  Field(kSwap).AssignUByte(SourceByteOrder());
  if (!ReadU32At(file, at.base + 4, data) || !ReadU32At(file, at.base + 64, map) ||
      !ReadU32At(file, at.base + 68, mapLength) || !ReadU32At(file, at.base + 20, code))
    return false;
  const uint64_t shift = OffsetsFromBase() ? at.base : 0;
  // Offsets that a 32-bit file position cannot reach belong to no file.
  if (data + shift > UINT32_MAX || map + shift > UINT32_MAX) return false;
  Field(kDataPointer).AssignLong(static_cast<int32_t>(data + shift));
  Field(kMapPointer).AssignLong(static_cast<int32_t>(map + shift));
  Field(kMapLength).AssignLong(static_cast<int32_t>(mapLength));
  Field(kCompressed).AssignUByte(code == 3 || code == 4 ? 1 : 0);
  Field(kUseMap).AssignUByte(code == 2 || code == 4 ? 1 : 0);

  float table, pixelSize, tilt = 0.0f;
  if (!ReadFloatAt(file, at.image + 126, table) || !ReadFloatAt(file, at.image + 50, pixelSize))
    return false;
  SetFinite(kTablePosition, table);
  SetPixelSize(kPixelSize, pixelSize);
  if (ReadsTilt() && !ReadFloatAt(file, at.image + 224, tilt)) return false;
  SetFinite(kGantryTilt, tilt);

  float points[9];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (!ReadFloatAt(file, at.image + 154 + 12 * i + 4 * j, points[3 * i + j])) return false;
    }
  }
  const char code3[4] = {points[0] > points[3] ? 'R' : 'L', points[4] > points[7] ? 'A' : 'P', 'X',
                         '\0'};
  SetOrientation(kOrientation, code3);

  char bytes[33];
  char text[34];
  if (!ReadBytesAt(file, at.exam + 97, bytes, 25)) return false;
  vx::import::CopyFixedText(text, bytes, 25);
  SetText(kPatientName, text);
  if (!ReadBytesAt(file, at.exam + 10, bytes, 33)) return false;
  vx::import::CopyFixedText(text, bytes, 33);
  SetText(kInstitute, text);

  if (AppliesValuesFile()) ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReaderGEImage::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kDataPointer, "Image data pointer unknown.", true},
      {kMapPointer, "Image map pointer unknown.", true},
      {kMapLength, "Image map length unknown.", true},
      {kCompressed, "Compression format unknown.", true},
      {kUseMap, "Compression format unknown.", true},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, kFieldCount);
}

bool MReaderGEImage::AdjustDataOffset(uint64_t& offset, bool compressed) {
  if (!compressed) {
    if (offset % 16 == 12) offset += 4;
    return true;
  }
  uint8_t marker = 0;
  if (!ReadBytesAt(*GetSource(), offset, &marker, 1)) return false;
  if ((marker & 0xE0) == 0xC0) return true;
  offset += 4;
  if (!ReadBytesAt(*GetSource(), offset, &marker, 1)) return false;
  if ((marker & 0xE0) == 0xC0) return true;
  Message("Compression format.");
  return false;
}

bool MReaderGEImage::DataOffset(uint64_t& offset) {
  uint8_t compressed = 0;
  return GetOffset(Field(kDataPointer), offset) && Field(kCompressed).GetUByte(compressed) &&
         AdjustDataOffset(offset, compressed != 0);
}

bool MReaderGEImage::CheckLayout(uint16_t rows, uint16_t columns) {
  uint8_t compressed = 1, useMap = 1;
  Field(kCompressed).GetUByte(compressed);
  Field(kUseMap).GetUByte(useMap);
  if (compressed != 0 || useMap != 0 || GetSource() == nullptr) return true;
  uint64_t offset = 0;
  if (!GetOffset(Field(kDataPointer), offset)) return true;
  if (offset % 16 == 12 && OffsetsFromBase()) offset += 4;
  return PixelsInSource(offset, uint64_t(rows) * columns * 2);
}

bool MReaderGEImage::ReadImage(MImage16& image) {
  uint64_t width, height, mapOffset, mapLength;
  uint8_t useMap, compressed;
  if (GetSource() == nullptr || !GetOffset(Field(kWidth), width) ||
      !GetOffset(Field(kHeight), height) || !GetOffset(Field(kMapPointer), mapOffset) ||
      !GetOffset(Field(kMapLength), mapLength) || !Field(kCompressed).GetUByte(compressed) ||
      !Field(kUseMap).GetUByte(useMap) || !IsSet(kDataPointer))
    return false;
  if (!ImageMatches(image, height, width)) return false;
  uint64_t dataOffset = 0;
  if (!DataOffset(dataOffset)) return false;

  MBinaryFile& file = *GetSource();
  std::vector<int16_t> map;
  if (useMap != 0) {
    // Every row needs its pair; entries beyond the rows are not read.
    if (mapLength < 4 * height || !vx::import::SourceHolds(file, mapOffset, 4 * height)) {
      Message("The image map does not hold every row.");
      return false;
    }
    map.resize(2 * height);
    if (!vx::import::SeekTo(file, mapOffset) ||
        file.Read16(map.data(), int32_t(map.size())) != int32_t(map.size())) {
      Message("Failed allocation for image map.");
      return false;
    }
    for (uint64_t r = 0; r < height; ++r) {
      const int32_t first = map[2 * r], count = map[2 * r + 1];
      if (first < 0 || count < 0 || uint64_t(first) + uint64_t(count) > width) {
        Message("Image map entry of row %llu out of range.", static_cast<unsigned long long>(r));
        return false;
      }
    }
  }
  std::vector<uint8_t> bytes;
  if (!vx::import::ReadToEnd(file, dataOffset, bytes)) return ShortData();
  ByteCursor data(bytes);
  uint16_t value = 0;  // the running value starts anew with every image
  uint16_t* pixels = image.GetPixels();
  for (uint64_t r = 0; r < height; ++r) {
    uint16_t* row = pixels + r * width;
    uint64_t first = 0, count = width;
    if (useMap != 0) {
      first = uint64_t(map[2 * r]);
      count = uint64_t(map[2 * r + 1]);
    }
    std::memset(row, 0, width * sizeof(uint16_t));
    for (uint64_t c = first; c < first + count; ++c) {
      if (!DecodePixel(data, compressed != 0, value)) return ShortData();
      row[c] = value;
    }
  }
  return true;
}
