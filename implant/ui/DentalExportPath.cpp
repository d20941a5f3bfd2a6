#include "implant/ui/DentalExportPath.h"

#include "foundation/MessagePump.h"
#include "platform/ui/CommonDialogs.h"

std::string AskDentalExportPath(const char* fileName, CWnd* owner) {
  CFileDialog dialog(FALSE, "txt", fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Text Files (*.txt)|*.txt||", owner);
  if (dialog.DoModal() != IDOK) return {};
  // The dialog's window goes before the file is written.
  PumpMessages();
  return dialog.GetPathName().GetString();
}
