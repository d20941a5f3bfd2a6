/*
 * Makes and runs the import dialogs with three stored paths. The constructor turns a null path
 * into an empty string, and OrNull turns it back into null for the dialogs. OnInteractiveStart and
 * RunAdvancedScsi pass on the same programDirectory_.
 */
#include "import/ui/ImportFrameDialogs.h"

#include "import/MAspiLayer.h"
#include "import/MScsiDeviceSettings.h"
#include "import/ui/CDlgAdvancedScsi.h"
#include "import/ui/CDlgImport.h"

namespace {

// A std::string must not be built from a null pointer, so null becomes the empty string.
std::string PathOrEmpty(const char* path) { return path != nullptr ? path : ""; }

}  // namespace

ImportFrameDialogs::ImportFrameDialogs(const char* homeFolder, const char* targetDirectory,
                                       const char* programDirectory)
    : homeFolder_(PathOrEmpty(homeFolder)),
      targetDirectory_(PathOrEmpty(targetDirectory)),
      programDirectory_(PathOrEmpty(programDirectory)) {}

std::unique_ptr<CDialog> ImportFrameDialogs::MakeImportDialog(CWnd* parent) {
  return std::make_unique<CDlgImport>(parent, OrNull(homeFolder_), OrNull(targetDirectory_),
                                      OrNull(programDirectory_));
}

void ImportFrameDialogs::RunAdvancedScsi(CWnd* parent) {
  CDlgAdvancedScsi dialog(MAspiLayer::GetDeviceEntries(), OrNull(programDirectory_), parent);
  dialog.DoModal();
}

void ImportFrameDialogs::OnInteractiveStart() {
  MScsiDeviceSettings::LoadAtStart(OrNull(programDirectory_));
}
