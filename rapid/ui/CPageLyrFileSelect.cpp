#include "rapid/ui/CPageLyrFileSelect.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "rapid/ui/CPageLyrContourParams1.h"
#include "rapid/ui/CPageLyrSTLParams.h"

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
  for (uint32_t kind = 0; kind < MBatchWizard::kKinds; ++kind) {
    format_.AddString(MBatchWizard::KindEntry(kind));
  }
  const uint32_t kind = state_.Request().outputKind;
  format_.SetCurSel(kind < MBatchWizard::kKinds ? int(kind) : 0);
  state_.OpenFilePage();
  files_.Init();
  files_.SetFilter(".3dd");
  tree_.Init();
  tree_.SetFileList(&files_);
  rows_.SetReportStyle(nullptr);
  rows_.InsertColumn("Input Files", 340, false);
  rows_.InsertColumn("Output Filename", 140, true);
  MFileName dialogDirectory;
  GetDialogDirectory(dialogDirectory);
  state_.OutputDirectory().Start(dialogDirectory.GetPath());
  tree_.SelectPath(state_.OutputDirectory().Path().c_str());
  // The tree's selection may have moved the output directory along: the start stays.
  state_.OutputDirectory().Start(dialogDirectory.GetPath());
  ShowDirectory();
  return TRUE;
}

BOOL CPageLyrFileSelect::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CPageLyrFileSelect::ShowDirectory() {
  MString shown;
  shown.SetShortPath(state_.OutputDirectory().Path().c_str(), kShownDirectory, true);
  SetDlgItemText(kDirectory, shown.c_str());
}

void CPageLyrFileSelect::ShowRows() {
  rows_.DeleteAllItems();
  const std::vector<MBatchWizard::FileRow>& rows = state_.FileRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    CEditListRow* row = rows_.InsertRow(uint32_t(i));
    row->AddCell(rows[i].input.c_str());
    row->AddCell(rows[i].output.c_str());
  }
}

void CPageLyrFileSelect::TakeOutputNames() {
  std::vector<MBatchWizard::FileRow>& rows = state_.FileRows();
  for (int item = 0; item < rows_.GetItemCount(); ++item) {
    const CEditListRow* row = rows_.GetRow(item);
    const CEditListCell* cell = rows_.GetCell(item, 1);
    if (row != nullptr && cell != nullptr && row->GetData() < rows.size()) {
      rows[row->GetData()].output = cell->text_.c_str();
    }
  }
}

void CPageLyrFileSelect::OnTreeSelection(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  state_.OutputDirectory().FollowTree(tree_.GetPath().c_str());
  ShowDirectory();
}

void CPageLyrFileSelect::OnBrowse() {
  CDlgBrowseDirectory browse(state_.OutputDirectory().Path().c_str(), this);
  if (browse.DoModal() != IDOK) return;
  state_.OutputDirectory().Choose(browse.GetPath());
  ShowDirectory();
}

void CPageLyrFileSelect::OnAdd() {
  TakeOutputNames();
  std::vector<std::string> paths;
  for (int item = files_.GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = files_.GetNextItem(item, LVNI_SELECTED)) {
    files_.SetItemState(item, 0, LVIS_SELECTED);
    MString name;
    if (files_.GetItemPath(item, name)) {
      paths.push_back((std::filesystem::path(tree_.GetPath().c_str()) / name.c_str()).string());
    }
  }
  if (state_.AddFiles(paths)) ShowRows();
}

void CPageLyrFileSelect::OnRemove() {
  TakeOutputNames();
  std::vector<uint32_t> data;
  rows_.GetSelectedData(data);
  if (state_.RemoveFileRows(std::vector<int>(data.begin(), data.end()))) ShowRows();
}

void CPageLyrFileSelect::OnHelp() { OpenHelpPage("page_lyr_files.htm"); }

LRESULT CPageLyrFileSelect::OnWizardNext() {
  TakeOutputNames();
  const int kind = format_.GetCurSel();
  if (!state_.FileNext(kind < 0 ? MBatchWizard::kKinds : uint32_t(kind))) return -1;
  return MBatchWizard::PageAfterInput(uint32_t(kind)) == MBatchWizard::Page::kMesh
             ? LRESULT(CPageLyrSTLParams::kTemplate)
             : LRESULT(CPageLyrContourParams1::kTemplate);
}
