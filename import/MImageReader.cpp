/*
 * Drives the reading of one scanner image and supplies the helpers that derived readers build on.
 * ConvertImage wraps ReadInto, which runs the virtual steps in order: ReadHeader, CheckFields,
 * CheckLayout, then ReadImage on a zeroed image. Derived readers set their typed fields through
 * the Set helpers, which unset a field rather than store an unusable number, and CopyToHeader
 * carries the fields into the image-file header. Failures are reported twice over, as a false
 * result and often as a text in the message list.
 */
#include "import/MImageReader.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/MBinaryFile.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "import/MValuesFile.h"
#include "import/ReaderInput.h"

MImageReader::MImageReader(int32_t count, const MFieldList::Definition* definitions)
    : fields_(count, definitions) {}

MImageReader::~MImageReader() = default;

void MImageReader::SetDataLayout(uint32_t layoutValue, uint32_t dataOffset) {
  layoutValue_ = layoutValue;
  dataOffset_ = dataOffset;
}

uint32_t MImageReader::GetImageOffset(uint16_t) { return dataOffset_; }

uint32_t MImageReader::GetLayoutValue(uint16_t) { return layoutValue_; }

bool MImageReader::CheckLayout(uint16_t, uint16_t) { return true; }

// All presets share the same maximum; only the threshold and the modality differ. The modality is
// cut to nine characters and a terminator.
void MImageReader::SetPreset(uint16_t threshold, const char* modality) {
  threshold_ = threshold;
  maximum_ = kMaximumValue;
  std::snprintf(modality_, sizeof modality_, "%s", modality);
}

void MImageReader::SetCTDefaults() { SetPreset(kCTThreshold, "CT"); }
void MImageReader::SetMRDefaults() { SetPreset(kMRThreshold, "MR"); }
void MImageReader::SetMinimalDefaults() { SetPreset(kMinimalThreshold, "MIN"); }

void MImageReader::SetModalityDefaults(int32_t conversionMode) {
  switch (conversionMode) {
    case 0:
      SetCTDefaults();
      break;
    case 1:
      SetMRDefaults();
      break;
    case 2:
      SetMinimalDefaults();
      break;
    default:
      break;
  }
}

bool MImageReader::ReadInto(MImage16& image, MImageFile& header, const char* valuesPath,
                            bool readHeader) {
  if (readHeader) {
    if (!ReadHeader(header, valuesPath)) return false;
    // CheckFields answers true when a required field is missing, the opposite sense of ReadHeader.
    if (CheckFields()) return false;
  }
  // The results of the two gets are not tested; the zero start values make an unset size fail the
  // test that follows.
  uint16_t columns = 0;
  uint16_t rows = 0;
  header.GetUShort(MImageFile::kXSize, columns);
  header.GetUShort(MImageFile::kYSize, rows);
  if (rows == 0 || columns == 0) return false;
  if (!CheckLayout(rows, columns)) return false;
  if (!image.Allocate(rows, columns)) return false;
  // Pixels a format leaves alone are background, never what the memory held before.
  std::memset(image.GetData(), 0, size_t(rows) * columns * sizeof(uint16_t));
  return ReadImage(image);
}

bool MImageReader::ConvertImage(MCompressedImage& compressed, MImageFile& header,
                                const char* valuesPath, bool readHeader) {
  // The compressed image takes ownership of the plain one; the pointer kept here is only borrowed
  // and ends with DeletePlain.
  MImage16* plain = compressed.SetPlain(std::make_unique<MImage16>());
  bool ok = plain != nullptr && ReadInto(*plain, header, valuesPath, readHeader);
  if (ok) {
    plain->SetPixelsValid(true);
    uint16_t low = 0;
    uint16_t high = 0;
    if (compressed.Compress(threshold_, maximum_, low, high) == 0) {
      // Without packed rows there is nothing to write: a failure, not an empty image.
      Message("The image cannot be compressed.");
      ok = false;
    } else {
      header.SetUShort(MImageFile::kCompressionType, 1);
      // The high value fills the upper 16 bits: low 24 and high 3000 give 3000 x 65536 + 24 =
      // 196608024. The cast comes first so that a high value from 32768 on is not shifted into the
      // sign bit of an int.
      header.SetULong(MImageFile::kValueRange, uint32_t(high) << 16 | low);
    }
  }
  compressed.DeletePlain();
  return ok;
}

// The range accumulates over calls, so several images can share one range. It starts inverted, at
// 32767 and -32768, so the first pixel must be able to set both ends; hence two separate tests
// instead of an else.
void MImageReader::UpdateValueRange(const MImage16& image) {
  const uint16_t* pixels = image.GetPixels();
  if (pixels == nullptr) return;
  for (uint32_t i = 0, n = image.GetPixelCount(); i < n; ++i) {
    // Read as signed, a stored 65535 counts as -1.
    const int16_t value = static_cast<int16_t>(pixels[i]);
    if (value < smallestSeen_) smallestSeen_ = value;
    if (value > largestSeen_) largestSeen_ = value;
  }
}

void MImageReader::Message(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  messages_.AddV(format, arguments);
  va_end(arguments);
}

// The index must belong to the reader's own table; the assert checks this only in builds that keep
// asserts.
MFieldValue& MImageReader::Field(int32_t i) {
  MFieldValue* field = fields_.GetField(i);
  assert(field != nullptr);
  return *field;
}

const MFieldValue& MImageReader::Field(int32_t i) const {
  const MFieldValue* field = fields_.GetField(i);
  assert(field != nullptr);
  return *field;
}

void MImageReader::Unset(int32_t i) {
  MFieldValue& field = Field(i);
  // Setting a field to the type it already has drops its value and keeps the type.
  field.SetType(field.GetType());
}

void MImageReader::SetFinite(int32_t i, double value) {
  // Both tests are needed because the field holds a float: 1e39 is finite as a double but beyond
  // the float range.
  if (std::isfinite(value) && std::isfinite(static_cast<float>(value)))
    Field(i).AssignDouble(value);
  else
    Unset(i);
}

void MImageReader::SetPixelSize(int32_t i, double value) {
  // A tiny value such as 1e-50 is above 0 as a double but becomes 0 as a float, so the sign is
  // tested again after narrowing.
  if (std::isfinite(value) && value > 0.0 && static_cast<float>(value) > 0.0f &&
      std::isfinite(static_cast<float>(value)))
    Field(i).AssignDouble(value);
  else
    Unset(i);
}

void MImageReader::SetText(int32_t i, const char* text) {
  if (text == nullptr)
    Unset(i);
  else
    Field(i).AssignString(text);
}

// Works on a local copy of at most three letters, since CleanOrientation edits in place. Unlike
// SetText, this needs a text that is not null.
void MImageReader::SetOrientation(int32_t i, const char* code) {
  char clean[4];
  std::snprintf(clean, sizeof clean, "%s", code);
  vx::import::CleanOrientation(clean);
  Field(i).AssignString(clean);
}

// The byte order is stored in the file object itself, so it governs later reads through that file
// until someone sets it again.
void MImageReader::BindSource(MBinaryFile* source, uint8_t byteOrder) {
  source_ = source;
  if (source_ != nullptr) source_->GetByteOrder().SetFileOrder(byteOrder);
}

uint8_t MImageReader::SourceByteOrder() const {
  return source_ == nullptr ? 0 : source_->GetByteOrder().GetFileOrder();
}

// Belongs after the fields are read from the file and before they are copied to the header;
// otherwise the overrides would be overwritten or would not reach the header.
void MImageReader::ApplyValuesFile(const char* valuesPath) {
  if (valuesPath == nullptr) return;
  MValuesFile values(valuesPath);
  // A token that does not parse ends the overrides; the fields read from the file stay.
  values.ReadValues(fields_);
  values.Close();
}

namespace {

// Copies `from` into `to` keeping to's type; an unset value makes `to` unset.
void CopyTyped(const MFieldValue& from, MFieldValue& to) {
  if (!from.IsSet()) {
    // Clearing the target keeps a value from an earlier header from surviving as if this file had
    // supplied it.
    to.SetType(to.GetType());
    return;
  }
  if (from.GetType() == to.GetType()) {
    to.Assign(from);
    return;
  }
  // When just one side is text, the value travels as text: a number is formatted, and a text is
  // parsed into the target's type. Text that does not parse leaves the target unset.
  const bool fromText = from.GetType() == MFieldValue::kString;
  const bool toText = to.GetType() == MFieldValue::kString;
  if (fromText || toText) {
    char text[MFieldValue::kTextSize];
    if (fromText)
      from.GetString(text);
    else
      from.Format(text);
    if (toText)
      to.AssignString(text);
    else if (!to.Parse(text))
      to.SetType(to.GetType());
    return;
  }
  // Two different numeric types meet in a double, which holds 16-bit and 32-bit integers and
  // floats exactly.
  double value = 0.0;
  from.GetDouble(value);
  to.AssignDouble(value);
}

}  // namespace

void MImageReader::CopyStandardFields(MImageFile& header, const StandardFields& fields,
                                      bool setId) {
  const FieldCopy copies[] = {
      {MImageFile::kXSize, fields.width},
      {MImageFile::kYSize, fields.height},
      {MImageFile::kSlicePos, fields.tablePosition},
      {MImageFile::kPixelSize, fields.pixelSize},
      {MImageFile::kGantryTilt, fields.gantryTilt},
      {MImageFile::kPatientOrientation, fields.orientation},
      {MImageFile::kPatientName, fields.patientName},
      {MImageFile::kInstitute, fields.institute},
  };
  // The count must equal the number of rows in the table above.
  CopyToHeader(header, copies, 8, setId);
}

void MImageReader::CopyToHeader(MImageFile& header, const FieldCopy* copies, int32_t count,
                                bool setId) {
  MFieldList& target = header.GetOwnFields();
  for (int32_t i = 0; i < count; ++i) {
    MFieldValue* to = target.GetField(copies[i].imageField);
    assert(to != nullptr);
    CopyTyped(Field(copies[i].readerField), *to);
    // Cleaning is done on the header's copy, so the reader's own field keeps its text.
    if (copies[i].imageField == MImageFile::kPatientOrientation && to->IsSet()) {
      char code[MFieldValue::kTextSize];
      to->GetString(code);
      vx::import::CleanOrientation(code);
      to->AssignString(code);
    }
  }
  header.SetString(MImageFile::kPixelType, "US");
  // The ID is the modality of the preset in force during this call; choosing another preset later
  // does not change the header.
  if (setId) header.SetString(MImageFile::kId, modality_);
}

bool MImageReader::ReportUnset(const FieldCheck* checks, int32_t count) {
  bool missing = false;
  // The loop runs on after a missing required field, so one pass reports all unset fields that
  // have a message. Optional ones are reported without affecting the result.
  for (int32_t i = 0; i < count; ++i) {
    if (IsSet(checks[i].field)) continue;
    if (checks[i].message != nullptr) Message("%s", checks[i].message);
    if (checks[i].required) missing = true;
  }
  return missing;
}

bool MImageReader::ImageMatches(const MImage16& image, uint64_t rows, uint64_t columns) {
  // An image without pixel memory is refused even if its sizes agree.
  if (image.GetData() != nullptr && image.GetRows() == rows && image.GetColumns() == columns)
    return true;
  Message("Image size does not match the header (%llu x %llu).",
          static_cast<unsigned long long>(columns), static_cast<unsigned long long>(rows));
  return false;
}

bool MImageReader::PixelsInSource(uint64_t offset, uint64_t count) {
  if (source_ != nullptr && vx::import::SourceHolds(*source_, offset, count)) return true;
  return ShortData();
}

bool MImageReader::PixelsInSourceOf(MBinaryFile& file, uint64_t offset, uint64_t count) {
  if (vx::import::SourceHolds(file, offset, count)) return true;
  return ShortData();
}

// Always returns false so that callers can report and fail in one return statement.
bool MImageReader::ShortData() {
  Message("Image data ends before the image is complete.");
  return false;
}
