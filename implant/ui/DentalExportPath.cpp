/*
 * Joins the save dialog to a writing function that the caller supplies; the path passes between
 * the two steps as a string whose emptiness is the only sign of a cancel.
 */
#include "implant/ui/DentalExportPath.h"

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MessagePump.h"
#include "platform/ui/CommonDialogs.h"

std::string AskDentalExportPath(const char* fileName, CWnd* owner) {
  CFileDialog dialog(FALSE, "txt", fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Text Files (*.txt)|*.txt||", owner);
  if (dialog.DoModal() != IDOK) return {};
  // The dialog's window goes before the file is written.
  PumpMessages();
  // The text is copied into the returned std::string before the local dialog is destroyed.
  return dialog.GetPathName().GetString();
}

void RunDentalExport(const char* fileName, CWnd* owner,
                     const std::function<bool(const char* path, MString* error)>& write) {
  const std::string path = AskDentalExportPath(fileName, owner);
  if (path.empty()) return;
  MString error;
  if (!write(path.c_str(), &error)) WarningBox("%s", error.c_str());
}
