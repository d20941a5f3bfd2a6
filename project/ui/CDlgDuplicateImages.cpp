/*
 * Shows the images collected through AddImage in a list of two read-only columns. The rows are
 * built once, in OnInitDialog, so the images must be added before the dialog opens.
 */
#include "project/ui/CDlgDuplicateImages.h"

#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgDuplicateImages, CDialog)
ON_BN_CLICKED(CDlgDuplicateImages::kHelp, OnHelp)
END_MESSAGE_MAP()

void CDlgDuplicateImages::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kList, list_);
}

BOOL CDlgDuplicateImages::OnInitDialog() {
  // The base call binds list_ to its control through DoDataExchange, so it precedes the list
  // calls.
  CDialog::OnInitDialog();
  list_.SetReportStyle(nullptr);
  list_.InsertColumn("Position", 90, false);
  list_.InsertColumn("Filename", 120, false);
  for (uint32_t k = 0; k < images_.size(); ++k) {
    CEditListRow* row = list_.InsertRow(k);
    row->AddCell(DuplicatePositionText(images_[k].position).c_str());
    row->AddCell(images_[k].name.c_str());
  }
  return TRUE;
}

void CDlgDuplicateImages::OnHelp() { OpenHelpPage("dlg_dupl_images.htm"); }
