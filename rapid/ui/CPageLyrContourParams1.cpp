/*
 * Lets the user set slice range, cubic, label and direction options, and a colour flag for each
 * output file. Activating the page calls Open when the request's outputs differ from those last
 * loaded, which copies the request into values_ and the controls. Next goes the other way:
 * controls to values_, then through FormatNext into the request. The ints cubic_, labels_ and
 * direction_ stand between the buttons and values_, so they must be converted on both ways.
 */
#include "rapid/ui/CPageLyrContourParams1.h"

#include "app/ui/HelpLauncher.h"
#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "rapid/ui/CPageLyrContourParams2.h"

namespace {

constexpr int kDecimals = 4;
// The check images of the "Color" column.
constexpr UINT kCheckBitmap = 169;
constexpr COLORREF kCheckMask = RGB(255, 0, 255);
constexpr int kCheckOff = 0, kCheckOn = 1;

}  // namespace

IMPLEMENT_DYNAMIC(CPageLyrContourParams1, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLyrContourParams1, CPropertyPage)
ON_BN_CLICKED(CPageLyrContourParams1::kReset, OnReset)
ON_BN_CLICKED(CPageLyrContourParams1::kHelp, OnHelp)
END_MESSAGE_MAP()

CPageLyrContourParams1::CPageLyrContourParams1(MConversionRequest& conversion)
    : CPropertyPage(kTemplate), conversion_(conversion) {}

void CPageLyrContourParams1::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, kOutputs, outputs_);
  DDX_FloatEdit(exchange, kFirst, values_.firstSlice, kDecimals);
  DDX_FloatEdit(exchange, kLast, values_.lastSlice, kDecimals);
  DDX_Check(exchange, kCubic, cubic_);
  // A negative label mode means that the label buttons are hidden, so they are left out of the
  // exchange.
  if (values_.labelMode >= 0) DDX_Radio(exchange, kNoLabels, labels_);
  DDX_Radio(exchange, kAscending, direction_);
}

BOOL CPageLyrContourParams1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const bool icons = checks_.Create(kCheckBitmap, 16, 0, kCheckMask) != FALSE;
  // Without the bitmap the list is still set up, just without check images.
  outputs_.SetReportStyle(icons ? &checks_ : nullptr);
  outputs_.InsertCheckColumn("Color", 50, true, kCheckOff, kCheckOn);
  outputs_.InsertColumn("Output Files", 280, false);
  return TRUE;
}

BOOL CPageLyrContourParams1::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  MLyrFormatParams& set = conversion_.format;
  std::vector<std::string> outputs;
  for (const MFileName& output : set.outputs) outputs.push_back(output.GetPath());
  // With the same outputs the page is left as it is, so entries survive a return to it. New
  // outputs, or a row count that does not fit them, load everything afresh.
  if (outputs != openedFor_ || outputs_.GetItemCount() != int(outputs.size())) Open();
  return CPropertyPage::OnSetActive();
}

void CPageLyrContourParams1::Open() {
  MLyrFormatParams& set = conversion_.format;
  values_ = MLyrParamPages::OpenFormatPage(set);
  openedFor_.clear();
  for (const MFileName& output : set.outputs) openedFor_.push_back(output.GetPath());
  cubic_ = values_.cubic ? 1 : 0;
  // A mode of -1 becomes 0 to give the radio group a valid index; OnWizardNext does not copy it
  // back, so values_.labelMode stays -1.
  labels_ = values_.labelMode < 0 ? 0 : values_.labelMode;
  direction_ = values_.descending ? 1 : 0;
  SetDlgItemText(kHeading, set.title.c_str());
  const bool labels = values_.labelMode >= 0;
  for (int id : {kNoLabels, kColourLabels, kPunchedLabels}) {
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(labels ? SW_SHOW : SW_HIDE);
  }
  if (CWnd* none = GetDlgItem(kNoLabelsPresent)) none->ShowWindow(labels ? SW_HIDE : SW_SHOW);
  outputs_.DeleteAllItems();
  for (size_t i = 0; i < set.outputs.size(); ++i) {
    CEditListRow* row = outputs_.InsertRow(uint32_t(i));
    row->AddCheckCell(false);
    row->AddCell(set.outputs[i].GetPath());
  }
  // Comes last, since it moves the values set above into the controls.
  UpdateData(FALSE);
}

void CPageLyrContourParams1::OnReset() {
  // Reads the page first so that the other edits are not overwritten by the older values when
  // everything is written back. If a field cannot be read, nothing is reset.
  if (!UpdateData(TRUE)) return;
  values_.firstSlice = conversion_.format.minSlice;
  values_.lastSlice = conversion_.format.maxSlice;
  UpdateData(FALSE);
}

void CPageLyrContourParams1::OnHelp() { OpenHelpPage("page_lyr_params1.htm"); }

LRESULT CPageLyrContourParams1::OnWizardNext() {
  // Returning -1 keeps the wizard on this page, here for an unreadable field and below when
  // FormatNext refuses the values.
  if (!UpdateData(TRUE)) return -1;
  values_.cubic = cubic_ != 0;
  values_.descending = direction_ == 1;
  if (values_.labelMode >= 0) values_.labelMode = labels_;
  // One flag per row, all off to begin with, so a row whose cell cannot be fetched counts as
  // unchecked.
  values_.colourFlags.assign(size_t(outputs_.GetItemCount()), 0);
  for (int item = 0; item < outputs_.GetItemCount(); ++item) {
    const CEditListRow* row = outputs_.GetRow(item);
    const CEditListCell* cell = outputs_.GetCell(item, 0);
    if (row != nullptr && cell != nullptr && row->GetData() < values_.colourFlags.size()) {
      // The index is the row's own data and not its place in the list; the size test above keeps
      // the write inside the vector.
      values_.colourFlags[row->GetData()] = cell->checked_ ? 1 : 0;
    }
  }
  if (!MLyrParamPages::FormatNext(values_, conversion_.format)) return -1;
  // A template id sends the wizard to that page by name rather than to whichever page follows.
  return LRESULT(CPageLyrContourParams2::kTemplate);
}
