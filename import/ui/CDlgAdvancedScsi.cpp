/*
 * Lets the user tick which SCSI device names may be opened, try one out and save the choice. Fill
 * puts one item per entry into the check list and stores the entry's address as item data, which
 * leads OnTest and OnOK back from an item to its entry. Ticks live in the list until one of these
 * two copies them into the entry. The mode and the selection together decide, in UpdateControls,
 * what can be operated.
 */
#include "import/ui/CDlgAdvancedScsi.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "import/MScsiDeviceSettings.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgAdvancedScsi, CDialog)
ON_BN_CLICKED(CDlgAdvancedScsi::kProgramDecides, OnProgramDecides)
ON_BN_CLICKED(CDlgAdvancedScsi::kUserDecides, OnUserDecides)
ON_LBN_SELCHANGE(CDlgAdvancedScsi::kDevices, OnSelectionChange)
ON_BN_CLICKED(CDlgAdvancedScsi::kTest, OnTest)
ON_BN_CLICKED(CDlgAdvancedScsi::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgAdvancedScsi::CDlgAdvancedScsi(std::vector<MScsiDeviceEntry>& entries,
                                   const char* settingsDirectory, CWnd* parent)
    : CDialog(kTemplate, parent), entries_(entries), hasDirectory_(settingsDirectory != nullptr) {
  // The flag keeps a null directory apart from an empty one, since the string alone could not tell
  // them apart in OnOK.
  if (hasDirectory_) settingsDirectory_ = settingsDirectory;
}

void CDlgAdvancedScsi::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kDevices, list_);
}

BOOL CDlgAdvancedScsi::OnInitDialog() {
  // The base call runs the data exchange that attaches list_ to its control, so it has to come
  // before Fill.
  CDialog::OnInitDialog();
  mode_ = 0;
  CheckRadioButton(kProgramDecides, kUserDecides, kProgramDecides);
  Fill();
  UpdateControls();
  return TRUE;
}

void CDlgAdvancedScsi::Fill() {
  list_.ResetContent();
  for (MScsiDeviceEntry& entry : entries_) {
    const int item = list_.AddString(entry.name.c_str());
    list_.SetCheck(item, entry.access != 0 ? 1 : 0);
    list_.Enable(item, entry.enable != 0);
    // The address is valid only while entries_ is neither resized nor reordered, so the vector
    // must stay as it is while the dialog is open.
    list_.SetItemData(item, reinterpret_cast<uintptr_t>(&entry));
  }
}

void CDlgAdvancedScsi::UpdateControls() {
  list_.EnableWindow(mode_ == 1);
  GetDlgItem(kTest)->EnableWindow(mode_ == 1 && list_.GetCurSel() >= 0);
}

MScsiDeviceEntry* CDlgAdvancedScsi::SelectedEntry() {
  const int item = list_.GetCurSel();
  if (item < 0) return nullptr;
  return reinterpret_cast<MScsiDeviceEntry*>(list_.GetItemData(item));
}

void CDlgAdvancedScsi::OnProgramDecides() {
  mode_ = 0;
  UpdateControls();
}

void CDlgAdvancedScsi::OnUserDecides() {
  // A click on the button that is already chosen does not repeat the warning.
  if (mode_ != 1)
    MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "%s",
                "Changes to the device list can, in some cases, cause your system to hang !");
  mode_ = 1;
  UpdateControls();
}

void CDlgAdvancedScsi::OnSelectionChange() { UpdateControls(); }

void CDlgAdvancedScsi::OnTest() {
  MScsiDeviceEntry* entry = SelectedEntry();
  if (entry == nullptr) return;
  // "No" is the default button, so pressing Enter does not start the test.
  if (MessageBoxF(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "%s",
                  "This operation can, in some cases, cause your system to hang.\nAre you sure "
                  "you want to continue ?") != IDYES)
    return;
  const int item = list_.GetCurSel();
  // The entry takes the current tick first, so the test gets the entry as the list shows it. The
  // result goes back into the tick, and OnOK carries it to the entry.
  entry->access = list_.GetCheck(item) == 1 ? 1 : 0;
  MString reason;
  const bool usable = MScsiDeviceSettings::TestDeviceName(*entry, &reason);
  if (usable)
    MessageBoxF(MB_OK | MB_ICONINFORMATION, "The device '%s' can be used to access a scsi device.",
                entry->name.c_str());
  else
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "The device '%s' cannot be used to access a scsi device !!!\n(%s)",
                entry->name.c_str(), reason.c_str());
  list_.SetCheck(item, usable ? 1 : 0);
}

void CDlgAdvancedScsi::OnOK() {
  for (int item = 0; item < list_.GetCount(); ++item) {
    auto* entry = reinterpret_cast<MScsiDeviceEntry*>(list_.GetItemData(item));
    // Any check state other than 1 counts as no access.
    entry->access = list_.GetCheck(item) == 1 ? 1 : 0;
  }
  MString error;
  if (!MScsiDeviceSettings::SaveDeviceList(entries_, &error,
                                           hasDirectory_ ? settingsDirectory_.c_str() : nullptr)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s", error.c_str());
    return;
  }
  EndDialog(IDOK);
}

void CDlgAdvancedScsi::OnHelp() { OpenHelpPage("dlg_pref_scsi.htm"); }
