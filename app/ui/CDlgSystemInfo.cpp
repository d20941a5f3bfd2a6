/*
 * Fills the system information dialog once, when it opens. The program title comes from the string
 * table, the version from the program's constants and the remaining lines from info_. Nothing
 * refreshes them later, so the memory figures are those of the moment info_ was filled.
 */
#include "app/ui/CDlgSystemInfo.h"

#include "app/ui/ProgramVersion.h"
#include "resources/StringTable.h"

namespace {

constexpr uint32_t kAppTitleStringId = 57344;

MString Megabytes(uint64_t bytes) {
  // The cast makes the argument match %lu, since a 64-bit value would not fit that format where
  // long has 32 bits.
  return MString("%lu MB", static_cast<unsigned long>(MSystemInfo::ToMegabytes(bytes)));
}

}  // namespace

CDlgSystemInfo::CDlgSystemInfo(CWnd* parent) : CDialog(kTemplate, parent) {}

CDlgSystemInfo::CDlgSystemInfo(const MSystemInfo& info, CWnd* parent)
    : CDialog(kTemplate, parent), info_(info) {}

MString CDlgSystemInfo::VersionText() {
  const auto& v = vx::app::kProgramVersion;
  // Each part is cast to int to match %d in a variable argument list.
  return MString("V%d.%d.%d.%d", int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

BOOL CDlgSystemInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  const char* title = vx::resources::FindString(kAppTitleStringId);
  MString appTitle;
  // A missing title string becomes empty, so the caption is then just "About " and the version
  // line starts with a space.
  appTitle = title != nullptr ? title : "";

  MString caption("About ");
  caption += appTitle;
  SetWindowText(caption);

  MString version = appTitle;
  version += " ";
  version += VersionText();
  // This text is fixed and does not depend on the processor found, which has its own line below.
  version += " for Intel X86 (486+)";
  SetDlgItemText(int(kVersion), version);

  MString system = info_.GetOSName();
  system += " - ";
  system += info_.GetServicePack();
  SetDlgItemText(int(kOperatingSystem), system);

  MString processor = info_.GetProcessorFamilyName();
  processor += " ";
  processor += info_.GetProcessorModelName();
  SetDlgItemText(int(kProcessor), processor);

  // The three memory lines share one format, so a change to Megabytes affects them all.
  SetDlgItemText(int(kTotalRam), Megabytes(info_.GetTotalPhysicalMemory()));
  SetDlgItemText(int(kFreeRam), Megabytes(info_.GetAvailablePhysicalMemory()));
  SetDlgItemText(int(kFreeVirtual), Megabytes(info_.GetAvailableVirtualMemory()));
  return TRUE;
}
