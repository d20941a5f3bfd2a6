#pragma once
// ManualConversionForm: the values and rules of the "Manual Conversion Options" dialog, which
// describes raw image files that no vendor reader recognises. The form copies a template
// (MReaderTemplate) into its members and back, checks the values against the file they are
// meant for, fills one raw multi-image reader per file and keeps the current template file and
// the default template of the next run.
//
// Template files and the settings file "quorvand.ini" live in the program directory given to
// the constructor (the program's own when empty), so tests use a directory of their own.
//
// Checks are computed in 64 bits: sizes are never negative, an image is at most
// MScsiDevice::kMaxFileBytes bytes, and the bytes the values describe must lie in the file.
#include <cstdint>

#include "foundation/MFileName.h"
#include "foundation/MString.h"

class MReaderMultiImage;
class MReaderTemplate;

class ManualConversionForm {
 public:
  // The field a failed check names (the dialog moves the focus to its control).
  enum class Field {
    kNone,
    kOrientation,
    kScaleValue,
    kSliceDistance,
    kPixelSize,
    kGantryTilt,
    kHorizontalSize,
    kVerticalSize,
    kImagesPerFile,
    kHeaderSize,
    kInterHeaderSize,
    kAddValue,
  };
  // What a failed check shows: the message, the message-box icon and the field.
  struct Problem {
    MString message;
    uint32_t icon = 0;
    Field field = Field::kNone;
  };

  static constexpr int32_t kMinImagesPerFile = 1;
  static constexpr int32_t kMaxImagesPerFile = 65000;
  static constexpr int kPixelTypeCount = 7;
  static constexpr const char* kSettingsSection = "Convert";
  static constexpr const char* kDefaultTemplateKey = "DefTemplate";
  static constexpr const char* kDefaultTemplateName = "Default";

  // The pixel type code of an index of the "Type :" list ("B", "UB", "S", "US", "L", "UL",
  // "F"), null outside it; the index of a code, -1 for another code.
  static const char* PixelTypeCode(int index);
  static int PixelTypeIndex(const char* code);
  // The entry text of an index of the "Type :" list.
  static const char* PixelTypeName(int index);
  // Bytes of one pixel of an index of the "Type :" list (1, 2 or 4), 0 outside it.
  static int BytesPerPixel(int index);

  // The template path becomes "Default.tpl" in the program directory (`programDirectory`, or
  // the program's own when null or empty).
  explicit ManualConversionForm(const char* programDirectory = nullptr);

  // The start of a run: sorting numerical, the chosen (first) file and whether several were
  // chosen.
  void Start(const char* chosenFile, bool severalFiles);
  // The template of the last run: "DefTemplate" of section "Convert" of "quorvand.ini" names
  // it when it is a plain name (another value keeps "Default"); its file is read into a fresh
  // template (a missing file gives the defaults) and copied into the members.
  void LoadDefaultTemplate();

  // Copies the template into the members. A swap type other than 0 and 7, or a pixel type
  // not in the list, leaves that member as it was.
  void SetFromTemplate(const MReaderTemplate& source);
  // Copies the members into `target` (the swap and pixel type by their indices).
  void GetToTemplate(MReaderTemplate& target) const;

  // The checks of the values against the chosen file, in the order the user reads the form:
  // orientation, scale, slice distance, pixel size, tilt, sizes, images, header sizes, add
  // value, the bytes of one image, the file size. → false with the first failing check.
  bool Validate(Problem* problem) const;
  // The same checks against the file `path` (each file of a series is checked by its own size).
  bool ValidateFor(const char* path, Problem* problem) const;
  // Validates against `path` and writes the 16 fields of `reader` and the compression (0 CT,
  // 1 MR, 2 Minimal) → false, the reader untouched, when a check fails.
  bool FillMultiImageReader(MReaderMultiImage& reader, uint16_t& compression, const char* path,
                            Problem* problem) const;
  // The next file of a series starts after this file's images: as many slice distances
  // further as a file holds images.
  void AdvanceTablePosition() { firstTablePosition += float(imagesPerFile) * sliceDistance; }

  // Writes the members into the template file → false with a message naming the path.
  bool SaveTemplate(MString* error) const;
  // Records the template's name as the default of the next run → false with a message.
  bool SaveDefaultTemplate(MString* error) const;
  // Makes the template `name` of the program directory (its file with the extension in any
  // case, else "<name>.tpl") the current one → false for a name that is not plain.
  bool SetTemplateName(const char* name);

  // The scale value applies to the long and float pixel types only.
  bool ScaleApplies() const { return pixelTypeIndex >= 4 && pixelTypeIndex <= 6; }
  // The inter-image header applies when a file holds several images.
  bool InterHeaderApplies() const { return imagesPerFile > 1; }

  const MString& GetProgramDirectory() const { return programDirectory_; }
  // The settings file "quorvand.ini" of the program directory.
  MString SettingsFile() const;
  // The template's name: the template path's name without directory and extension.
  const char* TemplateName() const { return templatePath.GetName(); }

  int32_t sorting = 0;
  int32_t imagesPerFile = 1;
  int32_t headerSize = 0;
  int32_t interHeaderSize = 0;
  int32_t horizontalSize = 512;
  int32_t verticalSize = 512;
  float firstTablePosition = 0.0f;
  float sliceDistance = 1.0f;
  float pixelSize = 0.5f;
  float gantryTilt = 0.0f;
  int32_t pixelTypeIndex = 3;
  int32_t swapIndex = 1;
  int32_t addValue = 0;
  float scaleValue = 1.0f;
  int32_t compression = 0;
  MString patient;
  MString institute;
  MString orientation;
  MFileName templatePath;
  MString chosenFile;
  bool severalFiles = false;

 private:
  MString programDirectory_;
};
