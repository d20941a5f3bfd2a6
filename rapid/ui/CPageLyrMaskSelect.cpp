/*
 * Lets the user choose project masks to convert, name their outputs and set the output directory
 * and format. Two lists work together: masks_ offers the choices and carries mask numbers as row
 * data, while rows_ mirrors the wizard state's rows and carries their indices. Names typed into
 * rows_ are taken into the state before the rows change or are checked. The user can also leave
 * for the file page, which sets a bypass in the state that the Next handler looks at first.
 */
#include "rapid/ui/CPageLyrMaskSelect.h"

#include <vector>

#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "rapid/ui/OutputPageControls.h"
#include "rapid/ui/CPageLyrFileSelect.h"
#include "rapid/ui/CPageLyrContourParams1.h"
#include "rapid/ui/CPageLyrSTLParams.h"

namespace {

// Has to match the order of the InsertColumn calls for rows_: the mask name is column 0, and the
// editable output name is column 1.
constexpr int kOutputColumn = 1;

}  // namespace

IMPLEMENT_DYNAMIC(CPageLyrMaskSelect, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLyrMaskSelect, CPropertyPage)
ON_BN_CLICKED(CPageLyrMaskSelect::kAdd, OnAdd)
ON_BN_CLICKED(CPageLyrMaskSelect::kRemove, OnRemove)
ON_BN_CLICKED(CPageLyrMaskSelect::kBrowse, OnBrowse)
ON_BN_CLICKED(CPageLyrMaskSelect::kFromFiles, OnFromFiles)
ON_BN_CLICKED(CPageLyrMaskSelect::kHelp, OnHelp)
END_MESSAGE_MAP()

CPageLyrMaskSelect::CPageLyrMaskSelect(MBatchWizard& state)
    : CPropertyPage(kTemplate), state_(state) {}

void CPageLyrMaskSelect::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, kMasks, masks_);
  DDX_Control(exchange, kRows, rows_);
  DDX_Control(exchange, kFormat, format_);
}

BOOL CPageLyrMaskSelect::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  masks_.SetReportStyle(nullptr);
  masks_.InsertColumn("Name", 120, false);
  masks_.InsertColumn("Lower Threshold", 120, false);
  masks_.InsertColumn("Higher Threshold", 120, false);
  const std::vector<MBatchWizard::MaskChoice> choices = state_.MaskChoices();
  for (size_t i = 0; i < choices.size(); ++i) {
    // The row data is the mask's own number and not its position in the list, because OnAdd passes
    // it straight on to AddMasks.
    CEditListRow* row = masks_.InsertRow(choices[i].mask);
    CEditList::SetCellColor(row->AddCell(choices[i].name.c_str()), choices[i].colour.GetColorRef());
    row->AddCell(choices[i].low.c_str());
    row->AddCell(choices[i].high.c_str());
    // Selection goes by list position, so this relies on choice i standing at item i, as the
    // insertion order gives.
    if (choices[i].preselected) masks_.SetItemState(int(i), LVIS_SELECTED, LVIS_SELECTED);
  }
  rows_.SetReportStyle(nullptr);
  rows_.InsertColumn("Mask", 120, false);
  rows_.InsertColumn("Output Filename", 250, true);
  for (uint32_t kind = 0; kind < MBatchWizard::kKinds; ++kind) {
    format_.AddString(MBatchWizard::KindEntry(kind));
  }
  format_.SetCurSel(0);
  // This page has no folder tree, so there is none to pass along.
  StartOutputDirectory(state_.OutputDirectory(), nullptr);
  state_.OpenMaskPage();
  // The directory is shown last, after both calls that prepare the state, so the text reflects
  // what they leave behind.
  ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  return TRUE;
}

BOOL CPageLyrMaskSelect::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CPageLyrMaskSelect::ShowRows() {
  rows_.DeleteAllItems();
  const std::vector<MBatchWizard::MaskRow>& rows = state_.MaskRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Here the data is the index in the state's rows, which OnRemove hands back, unlike the mask
    // numbers carried by the other list.
    CEditListRow* row = rows_.InsertRow(uint32_t(i));
    CEditList::SetCellColor(row->AddCell(rows[i].name.c_str()), rows[i].colour.GetColorRef());
    row->AddCell(rows[i].output.c_str());
  }
}

void CPageLyrMaskSelect::OnAdd() {
  TakeOutputNames(rows_, kOutputColumn, state_.MaskRows());
  std::vector<uint32_t> selected;
  // The selection must be read before the loop below clears it; in the other order no masks would
  // be added.
  masks_.GetSelectedData(selected);
  for (int item = masks_.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = masks_.GetNextItem(item, LVNI_SELECTED)) {
    masks_.SetItemState(item, 0, LVIS_SELECTED);
  }
  // Row data is 32 bits wide but AddMasks takes 16-bit numbers, so the copy narrows: 5 stays 5,
  // while 65536 would become 0.
  std::vector<uint16_t> slots(selected.begin(), selected.end());
  state_.AddMasks(slots);
  ShowRows();
}

void CPageLyrMaskSelect::OnRemove() {
  // Removal shifts the later rows, so the typed names are stored while list rows and state rows
  // still correspond.
  TakeOutputNames(rows_, kOutputColumn, state_.MaskRows());
  std::vector<uint32_t> data;
  rows_.GetSelectedData(data);
  if (state_.RemoveMaskRows(std::vector<int>(data.begin(), data.end()))) ShowRows();
}

void CPageLyrMaskSelect::OnBrowse() {
  if (BrowseOutputDirectory(*this, state_.OutputDirectory())) {
    ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  }
}

void CPageLyrMaskSelect::OnFromFiles() {
  // The bypass must be set before Next is pressed, since the OnWizardNext call that follows reads
  // it to pick the file page.
  state_.BypassMasks();
  ShowRows();
  if (GetSheet() != nullptr) GetSheet()->PressButton(PSBTN_NEXT);
}

void CPageLyrMaskSelect::OnHelp() { OpenHelpPage("page_lyr_masks.htm"); }

LRESULT CPageLyrMaskSelect::OnWizardNext() {
  // Checked first, so that going to the file page needs neither a mask row nor a chosen format.
  if (state_.MasksBypassed()) return LRESULT(CPageLyrFileSelect::kTemplate);
  TakeOutputNames(rows_, kOutputColumn, state_.MaskRows());
  const int kind = format_.GetCurSel();
  // No selection, -1, is passed as kKinds, one past the last valid kind. The cast in the next
  // statement relies on MaskNext returning false for it.
  if (!state_.MaskNext(kind < 0 ? MBatchWizard::kKinds : uint32_t(kind))) return -1;
  return MBatchWizard::PageAfterInput(uint32_t(kind)) == MBatchWizard::Page::kMesh
             ? LRESULT(CPageLyrSTLParams::kTemplate)
             : LRESULT(CPageLyrContourParams1::kTemplate);
}
