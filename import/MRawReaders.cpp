#include "import/MRawReaders.h"

#include <cstring>

#include "foundation/MBinaryFile.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/MTemplateSettings.h"
#include "import/RawPixelConversion.h"
#include "import/ReaderInput.h"

const MFieldList::Definition MReaderMultiImage::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ushort : Number of images / file.",
    "ubyte  : File swap format. (0-3)",
    "string : Pixel type.",
    "long   : Header size.",
    "long   : Inter image header size.",
    "ushort : add value.",
    "float  : scale value.",
    "float  : Table position.",
    "float  : Distance between slices.",
    "float  : Pixel size.",
    "float  : Gantry tilt.",
    "string : Patient Orientation.",
    "string : Patient Name.",
    "string : Institute.",
};

namespace {

// The image's pixels read through the raw conversion, with the reader's message on failure.
bool ReadRaw(MImageReader& reader, MBinaryFile& file, uint64_t offset, uint8_t order,
             const char* pixelType, uint16_t add, float scale, MImage16& image) {
  switch (ReadRawPixels(file, offset, order, ParseRawPixelType(pixelType), add, scale, image)) {
    case RawReadResult::kRead:
      return true;
    case RawReadResult::kUnknownType:
      reader.Message("Pixel type %s cannot be converted.", pixelType);
      return false;
    case RawReadResult::kShortData:
      break;
  }
  reader.Message("Image data ends before the image is complete.");
  return false;
}

}  // namespace

MReaderMultiImage::MReaderMultiImage(MBinaryFile* source)
    : MImageReader(kFieldCount, kDefinitions) {
  MReaderMultiImage::SetSource(source);
}

void MReaderMultiImage::SetSource(MBinaryFile* source) {
  BindSource(source, source == nullptr ? 7 : source->GetByteOrder().GetFileOrder());
}

void MReaderMultiImage::SetFromTemplate(const MReaderTemplate& t) {
  Field(kWidth).AssignUShort(uint16_t(t.imageWidth));
  Field(kHeight).AssignUShort(uint16_t(t.imageHeight));
  Field(kImages).AssignUShort(uint16_t(t.numImages));
  Field(kSwap).AssignUByte(t.swapType);
  SetText(kPixelType, t.pixelType);
  Field(kHeaderSize).AssignLong(t.headerSize);
  Field(kInterHeaderSize).AssignLong(t.interHeaderSize);
  Field(kAddValue).AssignUShort(t.addValue);
  SetFinite(kScaleValue, t.scaleValue);
  SetFinite(kTablePosition, t.tablePosition);
  SetFinite(kSliceDistance, t.sliceDistance);
  SetPixelSize(kPixelSize, t.pixelSize);
  SetFinite(kGantryTilt, t.gantryTilt);
  SetOrientation(kOrientation, t.orientation);
  SetText(kPatientName, t.patient);
  SetText(kInstitute, t.institute);
}

void MReaderMultiImage::CopyFields(const MReaderMultiImage& other) {
  for (int32_t i = 0; i < kFieldCount; ++i) Field(i).Assign(other.Field(i));
}

bool MReaderMultiImage::ReadHeader(MImageFile& header, const char*) {
  CopyStandardFields(header,
                     {kWidth, kHeight, kTablePosition, kPixelSize, kGantryTilt, kOrientation,
                      kPatientName, kInstitute},
                     true);
  return true;
}

bool MReaderMultiImage::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kImages, "Number of slices unknown.", true},
      {kPixelType, "Pixel type unknown.", true},
      {kHeaderSize, "Header size unknown.", true},
      {kTablePosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kGantryTilt, "Gantry tilt unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kPatientName, "Patient name unknown.", false},
      {kInstitute, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 12);
}

uint64_t MReaderMultiImage::GetImageBytes() const {
  uint16_t width = 0, height = 0;
  char type[MFieldValue::kTextSize];
  if (!Field(kWidth).GetUShort(width) || !Field(kHeight).GetUShort(height) ||
      !Field(kPixelType).GetString(type))
    return 0;
  const uint64_t n = uint64_t(width) * height;
  if (std::strncmp(type, "RM", 2) == 0) return n;
  return n * MImageFile::ParsePixelType(type);
}

int32_t MReaderMultiImage::GetImageCount() {
  int32_t header = 0, inter = 0;
  const uint64_t imageBytes = GetImageBytes();
  if (GetSource() == nullptr || imageBytes == 0 || !Field(kHeaderSize).GetLong(header)) return 0;
  Field(kInterHeaderSize).GetLong(inter);
  const int64_t length = vx::import::SourceLength(*GetSource());
  if (length < 0 || length < header) return 0;
  const int64_t numerator = length - header + inter;
  const int64_t denominator = int64_t(imageBytes) + inter;
  if (numerator < 0 || denominator <= 0) return 0;
  const int64_t count = numerator / denominator;
  return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

float MReaderMultiImage::GetSliceDistance() const {
  float distance = 0;
  Field(kSliceDistance).GetFloat(distance);
  return distance;
}

bool MReaderMultiImage::CheckLayout(uint16_t, uint16_t) {
  if (GetSource() == nullptr) return false;
  return PixelsInSource(GetDataOffset(), GetImageBytes());
}

bool MReaderMultiImage::ReadImage(MImage16& image) {
  uint16_t width, height;
  uint8_t order;
  char type[MFieldValue::kTextSize];
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !Field(kSwap).GetUByte(order) ||
      !Field(kPixelType).GetString(type) || !IsSet(kHeaderSize) ||
      !ImageMatches(image, height, width))
    return false;
  float scale = 1.0f;
  Field(kScaleValue).GetFloat(scale);
  GetSource()->GetByteOrder().SetFileOrder(order);
  return ReadRaw(*this, *GetSource(), GetDataOffset(), order, type, Field(kAddValue).GetAsUShort(0),
                 scale, image);
}

const MFieldList::Definition MReaderObject::kDefinitions[kFieldCount] = {
    "ushort : Horizontal image size.",
    "ushort : Vertical image size.",
    "ubyte  : File swap format. (0-3)",
    "string : Pixel type.",
    "float  : Startlayer position.",
    "float  : Distance between slices.",
    "float  : Pixel size.",
    "string : Object Orientation.",
    "string : Object Name.",
    "string : Company.",
};

MReaderObject::MReaderObject(MBinaryFile* source) : MImageReader(kFieldCount, kDefinitions) {
  MReaderObject::SetSource(source);
}

void MReaderObject::SetSource(MBinaryFile* source) { BindSource(source, 7); }

bool MReaderObject::ReadHeader(MImageFile& header, const char* valuesPath) {
  Field(kWidth).AssignUShort(512);
  Field(kHeight).AssignUShort(512);
  Field(kSwap).AssignUByte(SourceByteOrder());
  SetText(kPixelType, "UB");
  Field(kStartPosition).AssignFloat(0.0f);
  Field(kSliceDistance).AssignFloat(1.0f);
  SetOrientation(kOrientation, "XXX");
  ApplyValuesFile(valuesPath);
  static const FieldCopy kCopies[] = {
      {MImageFile::kXSize, kWidth},
      {MImageFile::kYSize, kHeight},
      {MImageFile::kSlicePos, kStartPosition},
      {MImageFile::kPixelSize, kPixelSize},
      {MImageFile::kPatientName, kName},
      {MImageFile::kInstitute, kCompany},
  };
  CopyToHeader(header, kCopies, 6, true);
  header.SetString(MImageFile::kPatientOrientation, "XXX");
  return true;
}

bool MReaderObject::CheckFields() {
  static const FieldCheck kChecks[] = {
      {kWidth, "Horizontal size unknown.", true},
      {kHeight, "Vertical size unknown.", true},
      {kSwap, "Swap type unknown.", true},
      {kPixelType, "Pixel type unknown.", true},
      {kStartPosition, "Table position unknown.", false},
      {kPixelSize, "Pixel size unknown.", false},
      {kOrientation, "Orientation unknown.", false},
      {kName, "Patient name unknown.", false},
      {kCompany, "Institue name unknown.", false},
  };
  return ReportUnset(kChecks, 9);
}

bool MReaderObject::CheckLayout(uint16_t rows, uint16_t columns) {
  char type[MFieldValue::kTextSize] = "";
  if (GetSource() == nullptr) return false;
  Field(kPixelType).GetString(type);
  return PixelsInSource(0, uint64_t(rows) * columns * RawPixelBytes(ParseRawPixelType(type)));
}

bool MReaderObject::ReadImage(MImage16& image) {
  uint16_t width, height;
  uint8_t order;
  char type[MFieldValue::kTextSize];
  if (GetSource() == nullptr || !Field(kWidth).GetUShort(width) ||
      !Field(kHeight).GetUShort(height) || !Field(kSwap).GetUByte(order) ||
      !Field(kPixelType).GetString(type) || !ImageMatches(image, height, width))
    return false;
  return ReadRaw(*this, *GetSource(), 0, SourceByteOrder(), type, 0, 1.0f, image);
}

void MReaderObject::GetRangeU16(const uint16_t* values, uint32_t count, uint16_t& smallest,
                                uint16_t& largest) {
  smallest = 65535;
  largest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (values[i] < smallest) smallest = values[i];
    if (values[i] > largest) largest = values[i];
  }
}
