/*
 * Lets the user collect 3DD files, name their outputs and choose the output directory and format.
 * The rows belong to the wizard state; the list control is a redrawn picture of them whose output
 * cells can be edited. Every handler that changes or checks the rows therefore first takes the
 * typed names from the list into the state, then calls the state, and the add and remove handlers
 * redraw if it reports success. Next leaves through one of two parameter pages, chosen by the
 * output format.
 */
#include "rapid/ui/CPageLyrFileSelect.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "rapid/ui/OutputPageControls.h"
#include "rapid/ui/CPageLyrContourParams1.h"
#include "rapid/ui/CPageLyrSTLParams.h"

namespace {

// Has to match the order of the InsertColumn calls for rows_: input is column 0, and the editable
// output name is column 1.
constexpr int kOutputColumn = 1;

}  // namespace

IMPLEMENT_DYNAMIC(CPageLyrFileSelect, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLyrFileSelect, CPropertyPage)
ON_NOTIFY(TVN_SELCHANGED, CPageLyrFileSelect::kTree, OnTreeSelection)
ON_BN_CLICKED(CPageLyrFileSelect::kBrowse, OnBrowse)
ON_BN_CLICKED(CPageLyrFileSelect::kAdd, OnAdd)
ON_BN_CLICKED(CPageLyrFileSelect::kRemove, OnRemove)
ON_BN_CLICKED(CPageLyrFileSelect::kHelp, OnHelp)
END_MESSAGE_MAP()

CPageLyrFileSelect::CPageLyrFileSelect(MBatchWizard& state)
    : CPropertyPage(kTemplate), state_(state) {}

void CPageLyrFileSelect::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Control(exchange, kTree, tree_);
  DDX_Control(exchange, kFiles, files_);
  DDX_Control(exchange, kFormat, format_);
  DDX_Control(exchange, kRows, rows_);
}

BOOL CPageLyrFileSelect::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The combo index is later used directly as the output kind, so the entries have to stay in kind
  // order.
  for (uint32_t kind = 0; kind < MBatchWizard::kKinds; ++kind) {
    format_.AddString(MBatchWizard::KindEntry(kind));
  }
  const uint32_t kind = state_.Request().outputKind;
  // A stored kind outside the list falls back to the first entry, so the page does not open
  // without a selection.
  format_.SetCurSel(kind < MBatchWizard::kKinds ? int(kind) : 0);
  state_.OpenFilePage();
  files_.Init();
  files_.SetFilter(".3dd");
  tree_.Init();
  tree_.SetFileList(&files_);
  rows_.SetReportStyle(nullptr);
  rows_.InsertColumn("Input Files", 340, false);
  rows_.InsertColumn("Output Filename", 140, true);
  StartOutputDirectory(state_.OutputDirectory(), &tree_);
  ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  return TRUE;
}

BOOL CPageLyrFileSelect::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CPageLyrFileSelect::ShowRows() {
  rows_.DeleteAllItems();
  const std::vector<MBatchWizard::FileRow>& rows = state_.FileRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row's data is its index in the state's rows. OnRemove passes these numbers back, so they
    // hold only while list and state are in step.
    CEditListRow* row = rows_.InsertRow(uint32_t(i));
    row->AddCell(rows[i].input.c_str());
    row->AddCell(rows[i].output.c_str());
  }
}

void CPageLyrFileSelect::OnTreeSelection(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  state_.OutputDirectory().FollowTree(tree_.GetPath().c_str());
  ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
}

void CPageLyrFileSelect::OnBrowse() {
  if (BrowseOutputDirectory(*this, state_.OutputDirectory())) {
    ShowOutputDirectory(*this, kDirectory, state_.OutputDirectory(), kShownDirectory);
  }
}

void CPageLyrFileSelect::OnAdd() {
  // Typed names are saved first, because ShowRows rebuilds the list from the state and would
  // otherwise lose them.
  TakeOutputNames(rows_, kOutputColumn, state_.FileRows());
  std::vector<std::string> paths;
  // The search continues after the item just handled, so clearing that item's selection inside the
  // loop does not upset it.
  for (int item = files_.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = files_.GetNextItem(item, LVNI_SELECTED)) {
    files_.SetItemState(item, 0, LVIS_SELECTED);
    MString name;
    if (files_.GetItemPath(item, name)) {
      // The folder is the tree's current one. The path operator adds the separator if needed, but
      // an absolute name would replace the folder altogether.
      paths.push_back((std::filesystem::path(tree_.GetPath().c_str()) / name.c_str()).string());
    }
  }
  if (state_.AddFiles(paths)) ShowRows();
}

void CPageLyrFileSelect::OnRemove() {
  TakeOutputNames(rows_, kOutputColumn, state_.FileRows());
  std::vector<uint32_t> data;
  rows_.GetSelectedData(data);
  if (state_.RemoveFileRows(std::vector<int>(data.begin(), data.end()))) ShowRows();
}

void CPageLyrFileSelect::OnHelp() { OpenHelpPage("page_lyr_files.htm"); }

LRESULT CPageLyrFileSelect::OnWizardNext() {
  // The names have to reach the state before FileNext, or it would work with the names from before
  // the last edits.
  TakeOutputNames(rows_, kOutputColumn, state_.FileRows());
  const int kind = format_.GetCurSel();
  // No selection gives -1, which is passed as kKinds, one past the last valid kind. The page
  // choice below casts kind unchanged, so it depends on FileNext returning false for that value.
  if (!state_.FileNext(kind < 0 ? MBatchWizard::kKinds : uint32_t(kind))) return -1;
  // A wizard page returns -1 to stay and a template number to jump to that page, which is how the
  // parameter page that does not fit the format is skipped.
  return MBatchWizard::PageAfterInput(uint32_t(kind)) == MBatchWizard::Page::kMesh
             ? LRESULT(CPageLyrSTLParams::kTemplate)
             : LRESULT(CPageLyrContourParams1::kTemplate);
}
