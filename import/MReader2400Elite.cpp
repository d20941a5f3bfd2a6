#include "import/MReader2400Elite.h"

#include <cstring>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

using vx::import::ReadBytesAt;
using vx::import::ReadI16At;
using vx::import::ReadU16At;

const MFieldList::Definition MReader2400Elite::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ubyte  : File swap format. (0-3)",
    "ubyte  : Compression.",
    "float  : Table position.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
};

MReader2400Elite::MReader2400Elite(MBinaryFile* source) : MImageReader(kFieldCount, kDefinitions) {
  MReader2400Elite::SetSource(source);
}

void MReader2400Elite::SetSource(MBinaryFile* source) { BindSource(source, 7); }

bool MReader2400Elite::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  uint16_t signature, width, height, pixelSize;
  if (!ReadU16At(file, 0, signature) || signature != 0xFACE) return false;
  if (!ReadU16At(file, 370, width) || width < 1 || width > 4095) return false;
  Field(kWidth).AssignUShort(width);
  if (!ReadU16At(file, 372, height) || height < 1 || height > 4095) return false;
  Field(kHeight).AssignUShort(height);
  Field(kSwap).AssignUByte(SourceByteOrder());
  uint8_t compression;
  if (!ReadBytesAt(file, 376, &compression, 1)) return false;
  Field(kCompression).AssignUByte(compression);
  int16_t table, tilt;
  if (!ReadI16At(file, 192, table) || !ReadU16At(file, 374, pixelSize) ||
      !ReadI16At(file, 196, tilt))
    return false;
  Field(kTablePosition).AssignDouble(table * 0.1);
  SetPixelSize(kPixelSize, pixelSize * 0.00390625);
  Field(kGantryTilt).AssignDouble(tilt * 0.01);

  char code[4] = "XXX";
  uint8_t flags;
  if (ReadBytesAt(file, 348, &flags, 1)) {
    code[1] = (flags & 2) ? 'A' : 'P';
    if (ReadBytesAt(file, 378, &flags, 1)) code[0] = (flags & 2) ? 'L' : 'R';
  }
  SetOrientation(kOrientation, code);

  char name[20], text[21];
  if (!ReadBytesAt(file, 5, name, 20)) return false;
  vx::import::CopyFixedText(text, name, 20);
  SetText(kPatientName, text);

  ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReader2400Elite::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kCompression, "Compression format unknown.", true},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
  };
  return ReportUnset(kChecks, 9);
}

bool MReader2400Elite::ReadImage(MImage16& image) {
  uint8_t compression = 0;
  if (!Field(kCompression).GetUByte(compression) || compression != 2) {
    Message("Not a 2400 Elite image.");
    return false;
  }
  uint16_t width = 0, height = 0;
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !ImageMatches(image, height, width))
    return false;
  MBinaryFile& file = *GetSource();
  std::vector<uint16_t> table(height);
  if (!vx::import::SourceHolds(file, kRowTable, 2u * height) ||
      !vx::import::SeekTo(file, kRowTable) || file.Read16(table.data(), height) != height)
    return ShortData();
  uint64_t words = 0;
  for (uint16_t entry : table) {
    if (entry != 0 && entry < 4) {
      Message("Row record shorter than 4 words.");
      return false;
    }
    words += entry;
  }
  std::vector<uint8_t> block;
  if (!vx::import::ReadSpan(file, kRecords, 2 * words, block)) return ShortData();

  uint16_t* pixels = image.GetPixels();
  size_t at = 0;  // byte offset of the next record in the block
  auto word = [&block](size_t offset) {
    return static_cast<uint16_t>(block[offset] | block[offset + 1] << 8);
  };
  for (uint32_t r = 0; r < height; ++r) {
    uint16_t* row = pixels + size_t(r) * width;
    std::memset(row, 0, size_t(width) * sizeof(uint16_t));
    const size_t entry = table[r];
    if (entry == 0) continue;
    const uint16_t first = word(at), codes = word(at + 4);
    uint16_t value = word(at + 2);
    // A code takes one byte at least: more codes than the record's code bytes cannot be there.
    if (first >= width || codes > 2 * (entry - 4)) {
      Message("Row record %u does not fit its row.", r);
      return false;
    }
    // Code bytes: high byte of each word first.
    const size_t codeBytes = 2 * (entry - 4);
    const uint8_t* codeWords = block.data() + at + 6;
    auto codeByte = [codeWords](size_t i) { return codeWords[i ^ 1]; };
    uint32_t column = first;
    row[column++] = value;
    size_t next = 0;
    for (uint32_t k = 0; k < codes; ++k) {
      if (next >= codeBytes || column >= width) {
        Message("Row record %u does not fit its row.", r);
        return false;
      }
      const uint8_t b = codeByte(next++);
      int delta;
      if ((b & 0x80) == 0) {
        delta = (b & 0x40) ? int(b) - 0x80 : int(b);
      } else {
        if (next >= codeBytes) {
          Message("Row record %u does not fit its row.", r);
          return false;
        }
        delta = (b & 0x7F) << 8 | codeByte(next++);
        if (delta & 0x4000) delta -= 0x8000;
      }
      value = static_cast<uint16_t>(value + delta);
      row[column++] = value;
    }
    if (column >= width) {
      Message("Row record %u does not fit its row.", r);
      return false;
    }
    row[column] = word(at + 2 * (entry - 1));
    at += 2 * entry;
  }
  return true;
}
