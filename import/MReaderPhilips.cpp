#include "import/MReaderPhilips.h"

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

const MFieldList::Definition MReaderPhilips::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ushort : header size in bytes.",
    "ubyte  : File swap format. (0-3)",
    "string : Scanner type. (FD, NN, CN, CC)",
    "ushort : Addition value.",
    "float  : Table position.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "ubyte  : Right-handed (1=Yes,0=No).",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
};

MReaderPhilips::MReaderPhilips(MBinaryFile* source, uint32_t headerMode)
    : MImageReader(kFieldCount, kDefinitions), headerMode_(headerMode) {
  MReaderPhilips::SetSource(source);
}

void MReaderPhilips::SetSource(MBinaryFile* source) { BindSource(source, 0); }

uint16_t MReaderPhilips::StoredValue(int32_t value) {
  const uint16_t stored = static_cast<uint16_t>(value);
  if (stored < 4095) return stored;
  return stored > 32768 ? 0 : 4095;
}

const char* MReaderPhilips::GetOrientation() {
  MBinaryFile& file = *GetSource();
  uint8_t position, sign, side, entry, view;
  if (!ReadBytesAt(file, 255, &position, 1) || !ReadBytesAt(file, 259, &sign, 1) ||
      !ReadBytesAt(file, 270, &side, 1) || !ReadBytesAt(file, 272, &entry, 1))
    return nullptr;
  std::memcpy(orientation_, "XXX", 4);
  if (side == 'L' || side == 'l') {
    orientation_[0] = 'R';
    orientation_[1] = 'A';
  } else if (side == 'R' || side == 'r') {
    orientation_[0] = 'L';
    orientation_[1] = 'A';
  }
  if (entry == 'F') {
    if (sign == '+') orientation_[2] = 'T';
    if (sign == '-') orientation_[2] = 'B';
  } else if (entry == 'H') {
    if (sign == '+') orientation_[2] = 'B';
    if (sign == '-') orientation_[2] = 'T';
  }
  if (!ReadBytesAt(file, 271, &view, 1)) return nullptr;
  const char* failure = nullptr;
  if (position == 'B' && side != 'L') {
    failure = "Orientation check failed (body mode, right).";
  } else if (position == 'H' && view == 'F' && side != 'L') {
    failure = "Orientation check failed (head mode, bottom view, right).";
  } else if (position == 'H' && view == 'H' && side != 'R') {
    failure = "Orientation check failed (head mode, top view, left).";
  }
  if (failure != nullptr) {
    Message("%s", failure);
    std::memcpy(orientation_, "XXX", 4);
  }
  return orientation_;
}

namespace {

// The decimal text of `width` bytes at `offset` → false when it cannot be read.
bool ReadNumberText(MBinaryFile& file, uint64_t offset, uint32_t width, int64_t& out) {
  char text[8];
  if (!ReadBytesAt(file, offset, text, width)) return false;
  out = vx::import::ParseLeadingLong(text, width);
  return true;
}

}  // namespace

void MReaderPhilips::SetHeaderMode(uint32_t headerMode) {
  headerMode_ = headerMode;
  if (IsSet(kHeaderSize)) Field(kHeaderSize).AssignUShort(uint16_t(GetHeaderBytes()));
}

bool MReaderPhilips::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  char signature[3];
  if (!ReadBytesAt(file, 0, signature, 3) || std::memcmp(signature, "HDL", 3) != 0) return false;
  int64_t matrix, table, tilt;
  if (!ReadNumberText(file, 264, 4, matrix) || matrix < 1 || matrix > 4096) return false;
  Field(kWidth).AssignUShort(uint16_t(matrix));
  Field(kHeight).AssignUShort(uint16_t(matrix));
  Field(kHeaderSize).AssignUShort(uint16_t(GetHeaderBytes()));
  Field(kSwap).AssignUByte(SourceByteOrder());
  uint8_t type;
  if (!ReadBytesAt(file, 71, &type, 1)) return false;
  SetText(kScannerType, type == 20 ? "CN" : type == 4 ? "NN" : "FD");
  Field(kAddValue).AssignUShort(1000);
  if (!ReadNumberText(file, 232, 6, table)) return false;
  Field(kTablePosition).AssignDouble(double(table) * 0.1);
  uint16_t numerator, denominator;
  if (!ReadU16At(file, 416, numerator) || !ReadU16At(file, 420, denominator) || denominator == 0)
    return false;
  const float size = float(numerator * 0.001) / float(denominator * 0.001);
  if (size == 0.0f) return false;
  SetPixelSize(kPixelSize, size);
  if (!ReadNumberText(file, 244, 4, tilt)) return false;
  Field(kGantryTilt).AssignDouble(double(tilt) * 0.1);
  const char* code = GetOrientation();
  if (code == nullptr) return false;
  SetOrientation(kOrientation, code);
  char bytes[26], text[27];
  if (!ReadBytesAt(file, 148, bytes, 26)) return false;
  vx::import::CopyFixedText(text, bytes, 26);
  vx::import::TrimTrailingBlanks(text);
  SetText(kPatientName, text);
  if (!ReadBytesAt(file, 128, bytes, 20)) return false;
  vx::import::CopyFixedText(text, bytes, 20);
  SetText(kInstitute, text);

  ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReaderPhilips::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kHeaderSize, "Header size unknown.", true},
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kScannerType, "Scanner type unknown.", true},
      {kAddValue, "Value to add unknown.", false},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 12);
}

bool MReaderPhilips::CheckLayout(uint16_t rows, uint16_t columns) {
  char type[MFieldValue::kTextSize] = "";
  if (GetSource() == nullptr || !Field(kScannerType).GetString(type) ||
      std::strcmp(type, "NN") != 0)
    return true;
  return PixelsInSource(GetHeaderBytes(), uint64_t(rows) * columns * 2);
}

bool MReaderPhilips::ReadFd(MImage16& image, uint32_t rows, uint32_t columns, uint16_t add) {
  std::vector<uint8_t> bytes;
  if (!vx::import::ReadToEnd(*GetSource(), GetHeaderBytes(), bytes)) return ShortData();
  ByteCursor data(bytes);
  uint16_t* pixels = image.GetPixels();
  uint32_t next = 0;  // the next row expected
  while (next < rows) {
    uint16_t row;
    if (!data.U16BigEndian(row)) return ShortData();
    if (row == 0xFFFF) break;
    if (row >= rows) {
      Message("Row record %u lies outside the image.", row);
      return false;
    }
    for (; next < row; ++next) std::memset(pixels + size_t(next) * columns, 0, columns * 2);
    uint16_t first, count, stored;
    if (!data.U16BigEndian(first) || !data.U16BigEndian(count) || !data.U16BigEndian(stored))
      return ShortData();
    const uint32_t span = count > 0 ? count : 1;
    if (uint32_t(first) + span > columns) {
      Message("Row record %u passes the end of its row.", row);
      return false;
    }
    uint16_t* out = pixels + size_t(row) * columns;
    std::memset(out, 0, columns * 2);
    uint16_t value = stored;
    out[first] = StoredValue(value + add);
    for (uint32_t i = 1; i < count; ++i) {
      uint8_t b;
      if (!data.Byte(b)) return ShortData();
      int32_t delta = int8_t(b);
      if (delta == -128) {
        uint16_t wide;
        if (!data.U16BigEndian(wide)) return ShortData();
        delta = int16_t(wide);
      }
      value = static_cast<uint16_t>(value - delta);
      out[first + i] = StoredValue(int32_t(value) + add);
    }
    next = uint32_t(row) + 1;
  }
  for (; next < rows; ++next) std::memset(pixels + size_t(next) * columns, 0, columns * 2);
  return true;
}

bool MReaderPhilips::ReadCn(MImage16& image, uint32_t rows, uint32_t columns, uint16_t add) {
  uint8_t kind;
  if (!ReadBytesAt(*GetSource(), 109, &kind, 1)) return ShortData();
  if (kind == 'S') {
    vx::import::SeekTo(*GetSource(), GetHeaderBytes());
    Message("Cannot read scanographic image.");
    return false;
  }
  if (kind != 'C') {
    Message("Image type unknown.");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!vx::import::ReadToEnd(*GetSource(), GetHeaderBytes(), bytes)) return ShortData();
  ByteCursor data(bytes);
  uint16_t* pixels = image.GetPixels();
  const int64_t half = columns / 2;
  for (uint32_t r = 0; r < rows; ++r) {
    const int64_t k = r < rows / 2 ? int64_t(r) + 1 : int64_t(rows) - r;
    int64_t stored = 0;
    const double radicand = double(half * half - (half - k) * (half - k));
    if (columns >= 2 && radicand >= 0) {
      const int64_t n = int64_t(std::sqrt(radicand) - 0.5);
      stored = 2 * n - (columns == 320 && k == 132 ? 2 : 0);
      if (stored < 0) stored = 0;
      if (stored > columns) stored = columns;
    }
    const uint32_t lead = uint32_t((columns - stored) / 2);
    uint16_t* out = pixels + size_t(r) * columns;
    std::memset(out, 0, columns * 2);
    for (int64_t i = 0; i < stored; ++i) {
      uint16_t value;
      if (!data.U16BigEndian(value)) return ShortData();
      out[lead + i] = StoredValue(int32_t(value) + add);
    }
  }
  return true;
}

bool MReaderPhilips::ReadImage(MImage16& image) {
  uint16_t rows, columns;
  char type[MFieldValue::kTextSize];
  if (GetSource() == nullptr || !Field(kHeight).GetUShort(rows) ||
      !Field(kWidth).GetUShort(columns) || !Field(kScannerType).GetString(type) ||
      !ImageMatches(image, rows, columns))
    return false;
  const uint16_t add = Field(kAddValue).GetAsUShort(0);
  if (std::strcmp(type, "FD") == 0) return ReadFd(image, rows, columns, add);
  if (std::strcmp(type, "CN") == 0) return ReadCn(image, rows, columns, add);
  if (std::strcmp(type, "NN") == 0) {
    const uint32_t count = uint32_t(rows) * columns;
    if (!PixelsInSource(GetHeaderBytes(), uint64_t(count) * 2) ||
        !vx::import::SeekTo(*GetSource(), GetHeaderBytes()))
      return false;
    uint16_t* pixels = image.GetPixels();
    if (GetSource()->Read16(pixels, int32_t(count)) != int32_t(count)) return ShortData();
    for (uint32_t i = 0; i < count; ++i) pixels[i] = StoredValue(int32_t(pixels[i]) + add);
    return true;
  }
  if (std::strcmp(type, "CC") == 0) {
    Message("Cannot read compressed images.");
    return false;
  }
  Message("Image format unknown.");
  return false;
}
