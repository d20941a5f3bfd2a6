/*
 * Gathers layer files for the support wizard, with an input format that filters the file list, an
 * output format, an output directory and editable output names. The wizard state owns the rows and
 * the page redraws its list from them. Typed names are therefore taken into the state before rows
 * are added, removed or checked. Choosing an input format also moves the output format to the same
 * index where one exists. Next passes both format choices to the state, which decides whether the
 * wizard may go on.
 */
#include "rapid/ui/CPagePyloFileSelect.h"

#include <string>
#include <vector>

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "rapid/ui/OutputPageControls.h"

namespace {

// The output name is the first column in this list, so the number has to change along with the
// InsertColumn and AddCell order.
constexpr int kOutputColumn = 0;

}  // namespace

IMPLEMENT_DYNAMIC(CPagePyloFileSelect, CPropertyPage)

BEGIN_MESSAGE_MAP(CPagePyloFileSelect, CPropertyPage)
ON_CBN_SELCHANGE(CPagePyloFileSelect::kInputFormat, OnInputFormat)
ON_NOTIFY(TVN_SELCHANGED, CPagePyloFileSelect::kTree, OnTreeSelection)
ON_BN_CLICKED(CPagePyloFileSelect::kBrowse, OnBrowse)
ON_BN_CLICKED(CPagePyloFileSelect::kAdd, OnAdd)
ON_BN_CLICKED(CPagePyloFileSelect::kRemove, OnRemove)
ON_BN_CLICKED(CPagePyloFileSelect::kHelp, OnHelp)
END_MESSAGE_MAP()

CPagePyloFileSelect::CPagePyloFileSelect(MPyloWizard& state, MPyloParams& params)
    : CPropertyPage(kTemplate), state_(state), params_(params) {}

void CPagePyloFileSelect::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, kTree, tree_);
  DDX_Control(exchange, kFiles, files_);
  DDX_Control(exchange, kInputFormat, inputFormat_);
  DDX_Control(exchange, kOutputFormat, outputFormat_);
  DDX_Control(exchange, kSelected, selected_);
}

BOOL CPagePyloFileSelect::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // One loop fills both combos from the same entries, with the output list stopping at
  // kOutputFormats. An index below that limit thus means the same format in both, which the
  // selection code relies on.
  for (uint32_t i = 0; i < MPyloWizard::kInputFormats; ++i) {
    inputFormat_.AddString(MPyloWizard::FormatEntry(i));
    if (i < MPyloWizard::kOutputFormats) outputFormat_.AddString(MPyloWizard::FormatEntry(i));
  }
  // A stored type outside the list becomes 0, so the combo, the file filter and the output choice
  // all start from a valid index.
  const uint32_t input = params_.inputType < MPyloWizard::kInputFormats ? params_.inputType : 0;
  inputFormat_.SetCurSel(int(input));
  // An input format with no output counterpart leaves the output combo empty (-1), and the user
  // has to choose.
  outputFormat_.SetCurSel(input < MPyloWizard::kOutputFormats ? int(input) : -1);
  files_.Init();
  files_.SetFilter(MPyloWizard::InputExtension(input));
  tree_.Init();
  tree_.SetFileList(&files_);
  selected_.SetReportStyle(nullptr);
  selected_.InsertColumn("Outputfiles", 100, true);
  selected_.InsertColumn("Inputfiles", 300, false);
  StartOutputDirectory(state_.OutputDirectory(), &tree_);
  ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  // The state can already hold rows when the dialog is created, so they are drawn at once.
  ShowRows();
  return TRUE;
}

BOOL CPagePyloFileSelect::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CPagePyloFileSelect::ShowRows() {
  selected_.DeleteAllItems();
  const std::vector<MPyloWizard::Row>& rows = state_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The data is the row's index in the state, which OnRemove reads back through GetData.
    CEditListRow* row = selected_.InsertRow(uint32_t(i));
    row->AddCell(rows[i].output.c_str());
    row->AddCell(rows[i].input.c_str());
  }
}

void CPagePyloFileSelect::OnInputFormat() {
  const int index = inputFormat_.GetCurSel();
  // With no selection the index is -1 and the cast makes it 4294967295. The filter changes only if
  // an extension comes back, so a null result leaves the file list as it was.
  const char* extension = MPyloWizard::InputExtension(uint32_t(index));
  if (extension != nullptr) files_.SetFilter(extension);
  // The output follows the input on each change, replacing an earlier output choice. The index >=
  // 0 test comes before the cast, so -1 is never compared as a huge unsigned number.
  outputFormat_.SetCurSel(index >= 0 && uint32_t(index) < MPyloWizard::kOutputFormats ? index
                                                                                      : -1);
}

void CPagePyloFileSelect::OnTreeSelection(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  state_.OutputDirectory().FollowTree(tree_.GetPath().c_str());
  ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
}

void CPagePyloFileSelect::OnBrowse() {
  if (BrowseOutputDirectory(*this, state_.OutputDirectory())) {
    ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  }
}

void CPagePyloFileSelect::OnAdd() {
  // Tested before anything is touched, so an empty selection leaves names, rows and list
  // unchanged.
  if (files_.GetSelectedCount() == 0) {
    MessageBoxF(MB_ICONEXCLAMATION, "%s",
                "Please select some files and add them to the conversion list.");
    return;
  }
  // Must come before the first AddFile, while the list still shows the same rows as the state.
  TakeOutputNames(selected_, kOutputColumn, state_.Rows());
  for (int item = files_.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = files_.GetNextItem(item, LVNI_SELECTED)) {
    files_.SetItemState(item, 0, LVIS_SELECTED);
    MString name;
    // Files join the state one at a time and the list is redrawn once after the loop, so items
    // without a path are simply skipped.
    if (files_.GetItemPath(item, name)) state_.AddFile(tree_.GetPath().c_str(), name.c_str());
  }
  ShowRows();
}

void CPagePyloFileSelect::OnRemove() {
  TakeOutputNames(selected_, kOutputColumn, state_.Rows());
  std::vector<int> selected;
  for (int item = selected_.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = selected_.GetNextItem(item, LVNI_SELECTED)) {
    const CEditListRow* row = selected_.GetRow(item);
    // Collects state indices from the row data, not list positions, because RemoveRows works on
    // the state's rows.
    if (row != nullptr) selected.push_back(int(row->GetData()));
  }
  if (state_.RemoveRows(selected)) ShowRows();
}

void CPagePyloFileSelect::OnHelp() { OpenHelpPage("page_pylo_file.htm"); }

LRESULT CPagePyloFileSelect::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  TakeOutputNames(selected_, kOutputColumn, state_.Rows());
  const int input = inputFormat_.GetCurSel();
  const int output = outputFormat_.GetCurSel();
  // Missing choices are sent as values outside the normal index range: kAllFiles for the input,
  // and kOutputFormats, one past the last output index, for the output.
  if (!state_.FileNext(input < 0 ? MPyloWizard::kAllFiles : uint32_t(input),
                       output < 0 ? MPyloWizard::kOutputFormats : uint32_t(output))) {
    return -1;
  }
  // Zero moves to the next page in the sheet's order; -1 above keeps this page open.
  return 0;
}
