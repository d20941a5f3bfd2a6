#pragma once
// CDlgManualConversion ("Manual Conversion Options", template 187): the layout of raw image
// files that no reader recognises: sorting, images per file (1..65000, edit 1181 with spin
// 1201), header sizes, image size, positions and sizes in mm, pixel type and byte order,
// add and scale values, compression, exam texts, and the current template (name 1369, "..."
// 1365 chooses one, "S" 1371 saves into it). "&Show\nPreview" (1136) shows or hides the
// preview child window.
//
// The values and their checks are ManualConversionForm's; this class moves them between the
// form and the controls, shows a refused check with its icon and moves the focus to the field.
// OK records the default template and saves the values into the current template; Cancel
// records the default template only. A form that cannot be read writes nothing; a failed write
// is shown and OK keeps the dialog open.
//
// The import's entries: DoModal(first file, several files) → IDOK or IDCANCEL; then for each
// file FillMultiImageReader(reader, compression, that file) and AdvanceTablePosition.
#include <cstdint>

#include "app/ui/CImageButton.h"
#include "app/ui/NumericEdits.h"
#include "import/ManualConversionForm.h"
#include "import/ui/CDlgConversionPreview.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/RangeControls.h"

class MReaderMultiImage;
class MReaderTemplate;

class CDlgManualConversion : public CDialog {
 public:
  static constexpr UINT kTemplate = 187;
  static constexpr int kNumerical = 1004;
  static constexpr int kAlphabetical = 1005;
  static constexpr int kImagesLabel = 1375;
  static constexpr int kImages = 1181;
  static constexpr int kImagesSpin = 1201;
  static constexpr int kHeaderSize = 1178;
  static constexpr int kInterHeaderLabel = 1377;
  static constexpr int kInterHeaderSize = 1180;
  static constexpr int kHorizontalSize = 1160;
  static constexpr int kVerticalSize = 1159;
  static constexpr int kTablePosition = 1184;
  static constexpr int kSliceDistance = 1185;
  static constexpr int kPixelSize = 1186;
  static constexpr int kGantryTilt = 1187;
  static constexpr int kPixelType = 1027;
  static constexpr int kSwap = 1368;
  static constexpr int kAddValue = 1182;
  static constexpr int kScaleLabel = 1370;
  static constexpr int kScaleValue = 1183;
  static constexpr int kCompressionCt = 1013;
  static constexpr int kPatient = 1189;
  static constexpr int kInstitute = 1190;
  static constexpr int kOrientation = 1378;
  static constexpr int kTemplateName = 1369;
  static constexpr int kChooseTemplate = 1365;
  static constexpr int kSaveTemplate = 1371;
  static constexpr int kShowPreview = 1136;
  static constexpr int kHelp = 1366;
  static constexpr UINT kButtonBitmap = 204;

  // The templates and "quorvand.ini" live in `programDirectory` (the program's own when null).
  explicit CDlgManualConversion(CWnd* parent = nullptr, const char* programDirectory = nullptr);

  // Sorting numerical, the first chosen file and whether more were chosen, then the dialog →
  // IDOK or IDCANCEL.
  intptr_t DoModal(const char* path, bool severalFiles);
  using CDialog::DoModal;

  // Copies the template into the form and, while the window exists, into the controls.
  void SetFromTemplate(const MReaderTemplate& source);
  // The values (from the controls while the window exists; false when they cannot be taken),
  // with `validate` checked (the refusal shown) → into `target`.
  bool GetToTemplate(MReaderTemplate& target, bool validate);
  // The checks against the chosen file; a refusal is shown and focuses its field.
  bool Validate();
  // The values checked against the file at `path` into the reader's 16 fields and the
  // compression → false, the reader untouched and the refusal shown, when a check fails.
  bool FillMultiImageReader(MReaderMultiImage& reader, uint16_t& compression, const char* path);
  // The next file of a series starts after this file's images.
  void AdvanceTablePosition() { form_.AdvanceTablePosition(); }
  // Writes the values into the current template → false, shown, when the values cannot be
  // taken (nothing is written) or the write fails.
  bool SaveTemplate();
  // Records the current template as the next run's default → false, shown, when it fails.
  bool SaveDefaultTemplate();

  ManualConversionForm& GetForm() { return form_; }
  CDlgConversionPreview& GetPreview() { return preview_; }
  // The control of a field of the form.
  static int ControlOf(ManualConversionForm::Field field);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();
  void OnImagesChanged();
  void OnTypeChanged();
  void OnShowPreview();
  void OnChooseTemplate();
  void OnSaveTemplate();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableDependentControls();
  void Enable(int id, bool enable);

  ManualConversionForm form_;
  CDlgConversionPreview preview_;
  CSpinButtonCtrl imagesSpin_;
  CFloatEdit tablePosition_, sliceDistance_, pixelSize_, gantryTilt_, scaleValue_;
  CComboBox pixelType_;
  CImageButton choose_, save_;
};
