#include "import/MReaderKeyword.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/ReaderInput.h"

const MFieldList::Definition MReaderKeyword::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ubyte  : File swap format. (0-3)",
    "ushort : add value.",
    "ubyte  : Round Table pos.",
    "float  : Table position.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
};

MReaderKeyword::MReaderKeyword(MBinaryFile* source, uint8_t headerAtLayout)
    : MImageReader(kFieldCount, kDefinitions), headerAtLayout_(headerAtLayout) {
  MReaderKeyword::SetSource(source);
}

void MReaderKeyword::SetSource(MBinaryFile* source) { BindSource(source, 0); }

int64_t MReaderKeyword::FindBytes(const uint8_t* buffer, const char* pattern, size_t length,
                                  size_t patternLength) {
  if (patternLength == 0 || length <= patternLength) return -1;
  for (size_t start = 0; start < length - patternLength; ++start) {
    if (std::memcmp(buffer + start, pattern, patternLength) == 0) return int64_t(start);
  }
  return -1;
}

int64_t MReaderKeyword::GetValueOffset(const char* keyword) const {
  const int64_t at = FindBytes(header_.data(), keyword, header_.size(), std::strlen(keyword));
  if (at < 0 || uint64_t(at) + 10 > header_.size()) return -1;
  const uint16_t pointer = uint16_t(header_[size_t(at) + 8] << 8 | header_[size_t(at) + 9]);
  const int64_t value = valueBase_ + 280 + pointer;
  if (value < 0 || value >= int64_t(header_.size())) return -1;
  return value;
}

bool MReaderKeyword::ValueText(const char* keyword, const char*& text, size_t& length) const {
  const int64_t at = GetValueOffset(keyword);
  if (at < 0) return false;
  text = reinterpret_cast<const char*>(header_.data()) + at;
  length = header_.size() - size_t(at);
  return true;
}

const char* MReaderKeyword::GetOrientation() {
  const char* text;
  size_t length;
  if (!ValueText("LABBOTT", text, length)) return nullptr;
  static const struct {
    const char* word;
    char bottom;
    char left;
  } kWords[] = {{"POSTERIOR", 'A', 'P'}, {"ANTERIOR", 'P', 'A'}, {"RIGHT", 'L', 'R'},
                {"LEFT", 'R', 'L'},      {"HEAD", 'B', 'T'},     {"FEET", 'T', 'B'}};
  auto begins = [](const char* value, size_t n, const char* word) {
    const size_t w = std::strlen(word);
    return n >= w && std::memcmp(value, word, w) == 0;
  };
  std::memcpy(orientation_, "XXX", 4);
  const size_t bottomLength = length < 9 ? length : 9;
  for (const auto& w : kWords)
    if (begins(text, bottomLength, w.word)) {
      orientation_[1] = w.bottom;
      break;
    }
  if (ValueText("LABLEFT", text, length)) {
    const size_t leftLength = length < 9 ? length : 9;
    for (const auto& w : kWords)
      if (begins(text, leftLength, w.word)) {
        orientation_[0] = w.left;
        break;
      }
  }
  return orientation_;
}

double MReaderKeyword::StepTablePosition(double t) {
  if (t > 0) return std::trunc(5 * t - 0.5) * 0.2;
  return std::trunc(-5 * t - 0.5) * -0.2;
}

bool MReaderKeyword::ReadHeader(MImageFile& header, const char* valuesPath) {
  if (GetSource() == nullptr) return false;
  MBinaryFile& file = *GetSource();
  const uint64_t start = uint64_t(GetLayoutValue(0)) + (headerAtLayout_ ? 0 : kMemberBlock);
  const int64_t size = vx::import::SourceLength(file);
  if (size < 0 || start >= uint64_t(size)) return false;
  const uint64_t n = std::min<uint64_t>(kHeaderSize, uint64_t(size) - start);
  if (!vx::import::ReadSpan(file, start, n, header_)) return false;
  const char* bytes = reinterpret_cast<const char*>(header_.data());
  const int64_t a = n > 156 ? vx::import::ParseLeadingLong(bytes + 156, size_t(n - 156)) : 0;
  const int64_t b = n > 167 ? vx::import::ParseLeadingLong(bytes + 167, size_t(n - 167)) : 0;
  // Products beyond the header point at no value.
  valueBase_ = (a > -65536 && a < 65536 && b > -65536 && b < 65536) ? a * b : INT32_MAX;

  const char* text;
  size_t length;
  Unset(kWidth);
  Unset(kHeight);
  if (ValueText("RCNMTRX", text, length)) {
    const int64_t matrix = vx::import::ParseLeadingLong(text, length);
    if (matrix >= 1 && matrix <= 4096) {
      Field(kWidth).AssignUShort(uint16_t(matrix));
      Field(kHeight).AssignUShort(uint16_t(matrix));
    }
  }
  Field(kSwap).AssignUByte(SourceByteOrder());
  Field(kAddValue).AssignUShort(1000);
  Field(kRoundTable).AssignUByte(1);
  if (ValueText("COUCH", text, length))
    SetFinite(kTablePosition, vx::import::ParseLeadingDouble(text, length) * 0.01);
  uint16_t width = 0;
  if (ValueText("RCNFSIZ", text, length) && Field(kWidth).GetUShort(width) && width > 0)
    SetPixelSize(kPixelSize, double(vx::import::ParseLeadingLong(text, length)) / width);
  if (ValueText("GTILT", text, length))
    Field(kGantryTilt).AssignDouble(double(vx::import::ParseLeadingLong(text, length)) * 0.1);
  if (const char* code = GetOrientation()) SetOrientation(kOrientation, code);
  char name[25];
  if (ValueText("PATNAM", text, length)) {
    vx::import::CopyFixedText(name, text, length < 24 ? length : 24);
    SetText(kPatientName, name);
  }
  if (ValueText("SCNHOSP", text, length)) {
    vx::import::CopyFixedText(name, text, length < 24 ? length : 24);
    SetText(kInstitute, name);
  }
  uint8_t step = 0;
  float table = 0;
  if (Field(kRoundTable).GetUByte(step) && step != 0 && Field(kTablePosition).GetFloat(table))
    SetFinite(kTablePosition, StepTablePosition(table));

  ApplyValuesFile(valuesPath);
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  SetDataLayout(GetLayoutValue(0), uint32_t(start + n));
  return true;
}

bool MReaderKeyword::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kAddValue, "Add value unknown.", false},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 10);
}

bool MReaderKeyword::CheckLayout(uint16_t rows, uint16_t columns) {
  if (GetSource() == nullptr) return true;
  return PixelsInSource(GetDataOffset(), uint64_t(rows) * columns * 2);
}

bool MReaderKeyword::ReadImage(MImage16& image) {
  uint16_t width, height;
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !IsSet(kSwap) || !ImageMatches(image, height, width))
    return false;
  const uint16_t add = Field(kAddValue).GetAsUShort(0);
  const uint32_t count = uint32_t(width) * height;
  if (!PixelsInSource(GetDataOffset(), uint64_t(count) * 2) ||
      !vx::import::SeekTo(*GetSource(), GetDataOffset()))
    return false;
  uint16_t* pixels = image.GetPixels();
  if (GetSource()->Read16(pixels, int32_t(count)) != int32_t(count)) return ShortData();
  for (uint32_t i = 0; i < count; ++i) pixels[i] = uint16_t(pixels[i] + add);
  return true;
}
