/*
 * Edits two settings through data exchange and writes them to the settings file on OK. The check
 * box travels both ways between control and member, while the directory is changed only by the
 * browse dialog and merely displayed here.
 */
#include "app/ui/CDlgPreferences.h"

#include "app/PreferencesSettings.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgPreferences, CDialog)
ON_BN_CLICKED(CDlgPreferences::kBrowse, OnBrowse)
ON_BN_CLICKED(CDlgPreferences::kHelp, OnHelp)
END_MESSAGE_MAP()

namespace {

// The browse button's pictures: 0 while the directory choice is open, 1 otherwise.
constexpr int32_t kOpenPicture = 0;
constexpr int32_t kClosedPicture = 1;

}  // namespace

CDlgPreferences::CDlgPreferences(const char* settingsFile, CWnd* parent)
    : CDialog(kTemplate, parent) {
  settingsFile_ = settingsFile;
}

void CDlgPreferences::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kBrowse, browse_);
  DDX_Check(exchange, kUnload, unload_);
  // The directory text is only ever written to the control, so directory_ stays the one source of
  // the path.
  if (!exchange->m_bSaveAndValidate) SetDlgItemText(kDirectoryText, directory_.c_str());
}

BOOL CDlgPreferences::OnInitDialog() {
  // This must precede the base call, whose data exchange puts directory_ on screen.
  directory_ = ReadPreferencesDirectory(settingsFile_.c_str());
  CDialog::OnInitDialog();
  browse_.CreateImageList(kBrowseBitmap, 16, RGB(0, 128, 0));
  browse_.SetLayout(1);
  browse_.SetImages(kClosedPicture, kClosedPicture);
  return TRUE;
}

void CDlgPreferences::OnBrowse() {
  // The check box is saved first; otherwise the UpdateData(FALSE) at the end would set it back to
  // the old value.
  if (!UpdateData(TRUE)) return;
  browse_.SetImages(kOpenPicture, kClosedPicture);
  CDlgBrowseDirectory choice(directory_.c_str(), this);
  // Only OK takes the chosen path, because the browse dialog's GetPath follows the selection even
  // when it is cancelled.
  if (choice.DoModal() == IDOK) directory_ = choice.GetPath();
  browse_.SetImages(kClosedPicture, kClosedPicture);
  UpdateData(FALSE);
}

void CDlgPreferences::OnHelp() { OpenHelpPage("dlg_preferences.htm"); }

void CDlgPreferences::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  if (!WritePreferences(settingsFile_.c_str(), directory_.c_str(), unload_ != FALSE, &error)) {
    MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "%s", error.c_str());
    // Returning without EndDialog keeps the dialog and the entered values, so the user can try
    // again or cancel.
    return;
  }
  EndDialog(IDOK);
}
