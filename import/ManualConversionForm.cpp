#include "import/ManualConversionForm.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/AppSettings.h"
#include "foundation/MBinaryFile.h"
#include "foundation/OrientationCode.h"
#include "import/MRawReaders.h"
#include "import/MScsiDevice.h"
#include "import/MTemplateSettings.h"
#include "import/ReaderInput.h"
#include "import/TemplateDirectory.h"
#include "platform/MessageBoxStyles.h"

namespace {

struct PixelTypeEntry {
  const char* name;
  const char* code;
  int bytes;
};

constexpr PixelTypeEntry kPixelTypes[ManualConversionForm::kPixelTypeCount] = {
    {"Signed Byte", "B", 1},     {"Unsigned Byte", "UB", 1}, {"Signed Short", "S", 2},
    {"Unsigned Short", "US", 2}, {"Signed Long", "L", 4},    {"Unsigned Long", "UL", 4},
    {"Float", "F", 4},
};

constexpr uint8_t kSwapTypes[2] = {0, 7};

bool Fail(ManualConversionForm::Problem* problem, ManualConversionForm::Field field, uint32_t icon,
          const MString& message) {
  if (problem != nullptr) {
    problem->message = message;
    problem->icon = icon;
    problem->field = field;
  }
  return false;
}

bool Fail(ManualConversionForm::Problem* problem, ManualConversionForm::Field field, uint32_t icon,
          const char* message) {
  MString text;
  text = message;
  return Fail(problem, field, icon, text);
}

// A positive finite value: 0 gives the zero message, anything else not positive or not finite
// the other one.
bool CheckPositive(float value, ManualConversionForm::Field field, const char* zero,
                   const char* other, ManualConversionForm::Problem* problem) {
  if (value == 0.0f) return Fail(problem, field, MB_ICONQUESTION, zero);
  if (!std::isfinite(value) || value < 0.0f) return Fail(problem, field, MB_ICONQUESTION, other);
  return true;
}

bool CheckSize(int32_t value, ManualConversionForm::Field field, const char* zero,
               const char* other, ManualConversionForm::Problem* problem) {
  if (value == 0) return Fail(problem, field, MB_ICONQUESTION, zero);
  if (value < 1 || value > 65535) return Fail(problem, field, MB_ICONQUESTION, other);
  return true;
}

// The file's length in bytes, -1 when it cannot be opened.
int64_t FileLength(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  MBinaryFile file;
  if (!file.OpenRead(MFileName(path))) return -1;
  const int64_t length = vx::import::SourceLength(file);
  file.Close();
  return length;
}

}  // namespace

const char* ManualConversionForm::PixelTypeCode(int index) {
  return index >= 0 && index < kPixelTypeCount ? kPixelTypes[index].code : nullptr;
}

const char* ManualConversionForm::PixelTypeName(int index) {
  return index >= 0 && index < kPixelTypeCount ? kPixelTypes[index].name : nullptr;
}

int ManualConversionForm::PixelTypeIndex(const char* code) {
  if (code == nullptr) return -1;
  for (int i = 0; i < kPixelTypeCount; ++i)
    if (std::strcmp(kPixelTypes[i].code, code) == 0) return i;
  return -1;
}

int ManualConversionForm::BytesPerPixel(int index) {
  return index >= 0 && index < kPixelTypeCount ? kPixelTypes[index].bytes : 0;
}

ManualConversionForm::ManualConversionForm(const char* programDirectory) {
  if (programDirectory != nullptr && programDirectory[0] != '\0') {
    programDirectory_ = programDirectory;
  } else {
    MFileName directory;
    if (GetSettingsFilePath(directory)) programDirectory_ = directory.GetDirectoryPath(true);
  }
  SetTemplateName(kDefaultTemplateName);
  orientation = "XXX";
  patient = "Unknown";
  institute = "Unknown";
}

MString ManualConversionForm::SettingsFile() const {
  std::string path = programDirectory_.c_str();
  if (!path.empty() && path.back() != '/') path += '/';
  path += kSettingsFileName;
  MString text;
  text = path.c_str();
  return text;
}

bool ManualConversionForm::SetTemplateName(const char* name) {
  MFileName path;
  if (programDirectory_.GetLength() == 0 ||
      !TemplateDirectory(programDirectory_.c_str()).PathOf(name, path))
    return false;
  templatePath = path;
  return true;
}

void ManualConversionForm::Start(const char* file, bool several) {
  sorting = 0;
  chosenFile = file == nullptr ? "" : file;
  severalFiles = several;
}

void ManualConversionForm::LoadDefaultTemplate() {
  const MString name = MTemplateSettings::DefaultTemplateName(SettingsFile().c_str());
  SetTemplateName(name.c_str());
  MReaderTemplate settings;
  settings.ReadSettings(templatePath.GetPath());
  SetFromTemplate(settings);
}

void ManualConversionForm::SetFromTemplate(const MReaderTemplate& t) {
  compression = t.compression;
  addValue = t.addValue;
  scaleValue = t.scaleValue;
  sliceDistance = t.sliceDistance;
  gantryTilt = t.gantryTilt;
  pixelSize = t.pixelSize;
  firstTablePosition = t.tablePosition;
  horizontalSize = t.imageWidth;
  verticalSize = t.imageHeight;
  headerSize = t.headerSize;
  interHeaderSize = t.interHeaderSize;
  imagesPerFile = t.numImages;
  patient = t.patient;
  institute = t.institute;
  orientation = t.orientation;
  if (t.swapType == kSwapTypes[0]) swapIndex = 0;
  if (t.swapType == kSwapTypes[1]) swapIndex = 1;
  const int type = PixelTypeIndex(t.pixelType.c_str());
  if (type >= 0) pixelTypeIndex = type;
}

void ManualConversionForm::GetToTemplate(MReaderTemplate& t) const {
  t.compression = compression;
  t.addValue = uint16_t(addValue < 0 ? 0 : addValue > 65535 ? 65535 : addValue);
  t.scaleValue = scaleValue;
  t.sliceDistance = sliceDistance;
  t.gantryTilt = gantryTilt;
  t.pixelSize = pixelSize;
  t.tablePosition = firstTablePosition;
  t.imageWidth = horizontalSize;
  t.imageHeight = verticalSize;
  t.headerSize = headerSize;
  t.interHeaderSize = interHeaderSize;
  t.numImages = imagesPerFile;
  t.patient = patient;
  t.institute = institute;
  t.orientation = orientation;
  t.swapType = kSwapTypes[swapIndex == 0 ? 0 : 1];
  const char* code = PixelTypeCode(pixelTypeIndex);
  t.pixelType = code != nullptr ? code : "US";
}

bool ManualConversionForm::Validate(Problem* problem) const {
  return ValidateFor(chosenFile.c_str(), problem);
}

bool ManualConversionForm::ValidateFor(const char* path, Problem* problem) const {
  if (orientation.GetLength() != 3 || !OrientationIsWellFormed(orientation.c_str()) ||
      !OrientationIsUsable(orientation.c_str()))
    return Fail(problem, Field::kOrientation, MB_ICONWARNING,
                "Please provide a correct orientation string.");
  if (!CheckPositive(std::fabs(scaleValue), Field::kScaleValue,
                     "Please specify a scale factor value other than 0(zero).",
                     "Please specify a finite scale factor value.", problem) ||
      !CheckPositive(sliceDistance, Field::kSliceDistance,
                     "Please specify a slice distance value other than 0(zero).",
                     "Please specify a slice distance greater than 0(zero).", problem) ||
      !CheckPositive(pixelSize, Field::kPixelSize,
                     "Please specify a pixel size value other than 0(zero).",
                     "Please specify a pixel size greater than 0(zero).", problem))
    return false;
  if (!std::isfinite(gantryTilt) || std::fabs(gantryTilt) >= 90.0f)
    return Fail(problem, Field::kGantryTilt, MB_ICONQUESTION,
                "Please specify a gantry tilt between -90 and 90 degrees.");
  if (!CheckSize(horizontalSize, Field::kHorizontalSize,
                 "Please specify a horizontal image size other than 0(zero).",
                 "Please specify a horizontal image size between 1 and 65535.", problem) ||
      !CheckSize(verticalSize, Field::kVerticalSize,
                 "Please specify a vertical image size other than 0(zero).",
                 "Please specify a vertical image size between 1 and 65535.", problem))
    return false;
  if (imagesPerFile == 0)
    return Fail(problem, Field::kImagesPerFile, MB_ICONQUESTION,
                "Please specify a number of images other than 0(zero).");
  if (imagesPerFile < kMinImagesPerFile || imagesPerFile > kMaxImagesPerFile)
    return Fail(problem, Field::kImagesPerFile, MB_ICONQUESTION,
                "Please specify a number of images between 1 and 65000.");
  if (headerSize < 0)
    return Fail(problem, Field::kHeaderSize, MB_ICONQUESTION,
                "Please specify a file header size of 0 or more bytes.");
  if (interHeaderSize < 0)
    return Fail(problem, Field::kInterHeaderSize, MB_ICONQUESTION,
                "Please specify an inter-image header size of 0 or more bytes.");
  if (addValue < 0 || addValue > 65535)
    return Fail(problem, Field::kAddValue, MB_ICONQUESTION,
                "Please specify an add value between 0 and 65535.");
  MReaderTemplate settings;
  GetToTemplate(settings);
  if (!settings.Validate())
    return Fail(problem, Field::kHorizontalSize, MB_ICONSTOP,
                "The given parameters do not describe an image.");
  const uint64_t imageBytes =
      uint64_t(BytesPerPixel(pixelTypeIndex)) * uint32_t(horizontalSize) * uint32_t(verticalSize);
  if (imageBytes > MScsiDevice::kMaxFileBytes)
    return Fail(problem, Field::kHorizontalSize, MB_ICONSTOP,
                MString("One image of the given size would hold more than %llu bytes.",
                        static_cast<unsigned long long>(MScsiDevice::kMaxFileBytes)));
  // The last image needs no inter-image header after it.
  const uint64_t required = (imageBytes + uint32_t(interHeaderSize)) * uint32_t(imagesPerFile) +
                            uint32_t(headerSize) - uint32_t(interHeaderSize);
  const int64_t length = FileLength(path);
  if (length < 0 || uint64_t(length) < required)
    return Fail(problem, Field::kHorizontalSize, MB_ICONSTOP,
                "The calculated file size (out of the given parameters) is larger than the real "
                "file size.");
  return true;
}

bool ManualConversionForm::FillMultiImageReader(MReaderMultiImage& reader, uint16_t& out,
                                                const char* path, Problem* problem) const {
  if (!ValidateFor(path, problem)) return false;
  MReaderTemplate settings;
  GetToTemplate(settings);
  reader.SetFromTemplate(settings);
  out = uint16_t(compression < 0 || compression > 2 ? 0 : compression);
  return true;
}

bool ManualConversionForm::SaveTemplate(MString* error) const {
  MReaderTemplate settings;
  GetToTemplate(settings);
  if (settings.WriteSettings(templatePath.GetPath())) return true;
  if (error != nullptr)
    *error = MString("The template could not be written to %s.", templatePath.GetPath());
  return false;
}

bool ManualConversionForm::SaveDefaultTemplate(MString* error) const {
  MString name;
  name = TemplateName();
  const MString settings = SettingsFile();
  if (name.WriteProfileString(settings.c_str(), kSettingsSection, kDefaultTemplateKey)) return true;
  if (error != nullptr)
    *error = MString("The default template could not be recorded in %s.", settings.c_str());
  return false;
}
