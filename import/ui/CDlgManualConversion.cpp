/*
 * Drives the raw-layout dialog over form_, which holds the values, judges them, decides which
 * dependent fields apply and does the template writing. DoDataExchange carries values between
 * controls and form: UpdateData(TRUE) before an operation uses them, UpdateData(FALSE) after a
 * template has replaced them. Two change handlers instead write one form member directly, so that
 * dependent controls follow the user's input at once. DoModal has to start the form before the
 * window exists, since OnInitDialog builds on that state. Without a window, the template and
 * reader methods work on the form's values as they stand.
 */
#include "import/ui/CDlgManualConversion.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "import/MRawReaders.h"
#include "import/MTemplateSettings.h"
#include "import/ui/CDlgConversionTemplates.h"
#include "platform/ui/CString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

// Picture indices for SetImages; OnChooseTemplate shows the open one while the template list is
// up.
constexpr int kClosedPicture = 0;
constexpr int kOpenPicture = 1;
constexpr COLORREF kPictureMask = RGB(0, 128, 0);

// A text member exchanged with an edit.
void ExchangeText(CDataExchange* exchange, int id, MString& value) {
  CString text(value.c_str());
  DDX_Text(exchange, id, text);
  // After a failed exchange the member keeps its former text.
  if (exchange->m_bSaveAndValidate && !exchange->HasFailed()) value = text.GetString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgManualConversion, CDialog)
ON_WM_DESTROY()
ON_EN_CHANGE(CDlgManualConversion::kImages, OnImagesChanged)
ON_CBN_SELCHANGE(CDlgManualConversion::kPixelType, OnTypeChanged)
ON_BN_CLICKED(CDlgManualConversion::kShowPreview, OnShowPreview)
ON_BN_CLICKED(CDlgManualConversion::kChooseTemplate, OnChooseTemplate)
ON_BN_CLICKED(CDlgManualConversion::kSaveTemplate, OnSaveTemplate)
ON_BN_CLICKED(CDlgManualConversion::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgManualConversion::CDlgManualConversion(CWnd* parent, const char* programDirectory)
    : CDialog(kTemplate, parent), form_(programDirectory), preview_(*this) {}

// The form is started first because OnInitDialog, run inside the base call, reads severalFiles
// from it.
intptr_t CDlgManualConversion::DoModal(const char* path, bool severalFiles) {
  form_.Start(path, severalFiles);
  return CDialog::DoModal();
}

// Returns 0 for kNone, which Validate takes as "no control to focus".
int CDlgManualConversion::ControlOf(ManualConversionForm::Field field) {
  using Field = ManualConversionForm::Field;
  switch (field) {
    case Field::kOrientation:
      return kOrientation;
    case Field::kScaleValue:
      return kScaleValue;
    case Field::kSliceDistance:
      return kSliceDistance;
    case Field::kPixelSize:
      return kPixelSize;
    case Field::kGantryTilt:
      return kGantryTilt;
    case Field::kHorizontalSize:
      return kHorizontalSize;
    case Field::kVerticalSize:
      return kVerticalSize;
    case Field::kImagesPerFile:
      return kImages;
    case Field::kHeaderSize:
      return kHeaderSize;
    case Field::kInterHeaderSize:
      return kInterHeaderSize;
    case Field::kAddValue:
      return kAddValue;
    case Field::kNone:
      break;
  }
  return 0;
}

void CDlgManualConversion::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kImagesSpin, imagesSpin_);
  DDX_Control(exchange, kTablePosition, tablePosition_);
  DDX_Control(exchange, kSliceDistance, sliceDistance_);
  DDX_Control(exchange, kPixelSize, pixelSize_);
  DDX_Control(exchange, kGantryTilt, gantryTilt_);
  DDX_Control(exchange, kScaleValue, scaleValue_);
  DDX_Control(exchange, kPixelType, pixelType_);
  DDX_Control(exchange, kChooseTemplate, choose_);
  DDX_Control(exchange, kSaveTemplate, save_);
  // The id must be that of the group's first button; the member receives the position in the
  // group, so 0 is numerical and 1 alphabetical.
  DDX_Radio(exchange, kNumerical, form_.sorting);
  DDX_Text(exchange, kImages, form_.imagesPerFile);
  // Has to follow the exchange of the same field directly, as the check reports against the
  // control exchanged last. 65000 passes, 65001 is refused.
  DDV_MinMaxInt(exchange, form_.imagesPerFile, ManualConversionForm::kMinImagesPerFile,
                ManualConversionForm::kMaxImagesPerFile);
  DDX_Text(exchange, kHeaderSize, form_.headerSize);
  DDX_Text(exchange, kInterHeaderSize, form_.interHeaderSize);
  DDX_Text(exchange, kHorizontalSize, form_.horizontalSize);
  DDX_Text(exchange, kVerticalSize, form_.verticalSize);
  DDX_Text(exchange, kTablePosition, form_.firstTablePosition);
  DDX_Text(exchange, kSliceDistance, form_.sliceDistance);
  DDX_Text(exchange, kPixelSize, form_.pixelSize);
  DDX_Text(exchange, kGantryTilt, form_.gantryTilt);
  // The member is a list position, so reordering the combo's entries changes the meaning of stored
  // indices.
  DDX_CBIndex(exchange, kPixelType, form_.pixelTypeIndex);
  DDX_CBIndex(exchange, kSwap, form_.swapIndex);
  DDX_Text(exchange, kAddValue, form_.addValue);
  DDX_Text(exchange, kScaleValue, form_.scaleValue);
  DDX_Radio(exchange, kCompressionCt, form_.compression);
  ExchangeText(exchange, kPatient, form_.patient);
  ExchangeText(exchange, kInstitute, form_.institute);
  ExchangeText(exchange, kOrientation, form_.orientation);
}

BOOL CDlgManualConversion::OnInitDialog() {
  // Loaded before the base call so that the controls are first filled with the default template's
  // values. The base call also binds the control members used below.
  form_.LoadDefaultTemplate();
  CDialog::OnInitDialog();
  for (CImageButton* button : {&choose_, &save_}) {
    button->CreateImageList(kButtonBitmap, 16, kPictureMask);
    button->SetLayout(1);
    button->SetImages(kClosedPicture, kClosedPicture);
  }
  imagesSpin_.ModifyStyle(0, UDS_SETBUDDYINT);
  imagesSpin_.SetBuddy(GetDlgItem(kImages));
  // The range is set before the position, because a position outside the current range is clamped
  // and, with UDS_SETBUDDYINT, written into the edit.
  imagesSpin_.SetRange32(ManualConversionForm::kMinImagesPerFile,
                         ManualConversionForm::kMaxImagesPerFile);
  imagesSpin_.SetPos(form_.imagesPerFile);
  // Images per file can be edited for a single file only; the sorting choice matters only when
  // several files were chosen.
  const bool one = !form_.severalFiles;
  for (int id : {kImagesLabel, kImages, kImagesSpin}) Enable(id, one);
  for (int id : {kNumerical, kAlphabetical}) Enable(id, !one);
  if (!preview_.Create(this)) return FALSE;
  // Created once and kept hidden; OnShowPreview merely toggles its visibility.
  preview_.ShowWindow(SW_HIDE);
  SetDlgItemText(kTemplateName, form_.TemplateName());
  UpdateData(FALSE);
  EnableDependentControls();
  return TRUE;
}

void CDlgManualConversion::Enable(int id, bool enable) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

// The first pair depends on the images per file, the second on the pixel type; their change
// handlers repeat the matching half.
void CDlgManualConversion::EnableDependentControls() {
  for (int id : {kInterHeaderLabel, kInterHeaderSize}) Enable(id, form_.InterHeaderApplies());
  for (int id : {kScaleLabel, kScaleValue}) Enable(id, form_.ScaleApplies());
}

void CDlgManualConversion::SetFromTemplate(const MReaderTemplate& source) {
  form_.SetFromTemplate(source);
  if (!IsWindow()) return;
  UpdateData(FALSE);
  // The spin's position is not part of the value exchange and is set separately.
  imagesSpin_.SetPos(form_.imagesPerFile);
  EnableDependentControls();
}

// `target` is written last, so a failed exchange or check leaves it untouched.
bool CDlgManualConversion::GetToTemplate(MReaderTemplate& target, bool validate) {
  if (IsWindow() && !UpdateData(TRUE)) return false;
  if (validate && !Validate()) return false;
  form_.GetToTemplate(target);
  return true;
}

// Checks the form's values, not the controls' text, so a caller with an open window exchanges
// first, as GetToTemplate does.
bool CDlgManualConversion::Validate() {
  ManualConversionForm::Problem problem;
  if (form_.Validate(&problem)) return true;
  MessageBoxF(MB_OK | problem.icon, "%s", problem.message.c_str());
  const int control = ControlOf(problem.field);
  if (IsWindow() && control != 0) GotoDlgCtrl(GetDlgItem(control));
  return false;
}

// Can be called for each file after the dialog has closed; the exchange is then skipped. Unlike
// Validate, a refusal moves no focus.
bool CDlgManualConversion::FillMultiImageReader(MReaderMultiImage& reader, uint16_t& compression,
                                                const char* path) {
  if (IsWindow() && !UpdateData(TRUE)) return false;
  ManualConversionForm::Problem problem;
  if (form_.FillMultiImageReader(reader, compression, path, &problem)) return true;
  MessageBoxF(MB_OK | problem.icon, "%s", problem.message.c_str());
  return false;
}

bool CDlgManualConversion::SaveTemplate() {
  if (IsWindow() && !UpdateData(TRUE)) return false;
  MString error;
  if (form_.SaveTemplate(&error)) return true;
  WarningBox("%s", error.c_str());
  return false;
}

// Does not read the controls, so OnCancel can use it even while an edit holds unusable text.
bool CDlgManualConversion::SaveDefaultTemplate() {
  MString error;
  if (form_.SaveDefaultTemplate(&error)) return true;
  WarningBox("%s", error.c_str());
  return false;
}

void CDlgManualConversion::OnOK() {
  // The order matters: unusable input stops before anything is written. If only SaveTemplate
  // fails, the default is already recorded and the dialog stays open.
  if (!UpdateData(TRUE) || !SaveDefaultTemplate() || !SaveTemplate()) return;
  EndDialog(IDOK);
}

void CDlgManualConversion::OnCancel() {
  // The result is ignored: a failed write is shown, but the dialog still closes.
  SaveDefaultTemplate();
  EndDialog(IDCANCEL);
}

void CDlgManualConversion::OnDestroy() {
  // The window may be absent if its creation failed.
  if (preview_.IsWindow()) preview_.DestroyWindow();
  CDialog::OnDestroy();
}

void CDlgManualConversion::OnImagesChanged() {
  CWnd* edit = GetDlgItem(kImages);
  if (edit == nullptr) return;
  char text[10] = {};
  GetDlgItemText(kImages, text, sizeof text);
  // The leading digits as a number; nine digits always fit.
  int32_t value = 0;
  // "12a" goes 1, 12 and stops; an empty edit gives 0.
  for (const char* c = text; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
  // Stored without a range check, so 0 or 70000 can stand here while typing; the next
  // UpdateData(TRUE) applies the limits.
  form_.imagesPerFile = value;
  for (int id : {kInterHeaderLabel, kInterHeaderSize}) Enable(id, form_.InterHeaderApplies());
}

void CDlgManualConversion::OnTypeChanged() {
  const int index = pixelType_.GetCurSel();
  // A negative index means nothing is selected; the form keeps its previous type.
  if (index < 0) return;
  form_.pixelTypeIndex = index;
  for (int id : {kScaleLabel, kScaleValue}) Enable(id, form_.ScaleApplies());
}

void CDlgManualConversion::OnShowPreview() {
  if (!preview_.IsWindow()) return;
  if (preview_.IsWindowVisible()) {
    preview_.ShowWindow(SW_HIDE);
    return;
  }
  preview_.ShowWindow(SW_SHOW);
  // Refreshed on every showing, since values may have changed while it was hidden.
  preview_.Update();
}

void CDlgManualConversion::OnChooseTemplate() {
  MReaderTemplate chosen;
  CDlgConversionTemplates templates(form_.GetProgramDirectory().c_str(), this);
  choose_.SetImages(kOpenPicture, kClosedPicture);
  const intptr_t result = templates.DoModal(chosen, form_.templatePath);
  // Restored before the result is tested, so that cancelling also resets the picture.
  choose_.SetImages(kClosedPicture, kClosedPicture);
  if (result != IDOK) return;
  SetFromTemplate(chosen);
  SetDlgItemText(kTemplateName, form_.TemplateName());
}

void CDlgManualConversion::OnSaveTemplate() { SaveTemplate(); }

void CDlgManualConversion::OnHelp() { OpenHelpPage("dlg_unformatted.htm"); }
