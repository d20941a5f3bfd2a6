/*
 * Takes each setup program from its arguments to its exit status. Both entry points register their
 * layouts and start the windows through one helper, find the working directory, load the script or
 * the removal data from it, and run a dialog modally while a monitor serves as the sink. The
 * wizard objects live in an inner block, so they are destroyed before the windows stop. The
 * program's resources are withdrawn after that, while the layouts they point to still exist.
 */
#include "setup/ui/SetupPrograms.h"

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/MessageBoxes.h"
#include "platform/FileSystem.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "setup/InstallWizard.h"
#include "setup/SetupCommand.h"
#include "setup/SetupPaths.h"
#include "setup/Uninstaller.h"
#include "setup/ui/CDlgInstallWizard.h"
#include "setup/ui/CDlgMonitor.h"
#include "setup/ui/CDlgUnInstallWizard.h"
#include "setup/ui/SetupLayouts.h"

namespace vx::setup::ui {
namespace {

// The program's path; empty when it cannot be read.
std::string ProgramPath() {
  char path[4096];
  return vx::platform::GetProgramPath(path, sizeof path) ? path : "";
}

// The first argument as a directory, else the running program's directory.
std::string WorkingDirectory(int argc, char** argv) {
  // An empty first argument counts as none. A relative one is joined to the current directory:
  // "disk" given in /home/a becomes /home/a/disk. If the current directory cannot be read, it
  // stays relative.
  if (argc > 1 && argv[1][0]) {
    std::string dir = argv[1];
    if (dir[0] != '/') {
      char current[4096];
      if (vx::platform::GetCurrentDirectory(current, sizeof current))
        dir = std::string(current) + "/" + dir;
    }
    return NormalizePath(dir);
  }
  return ParentPath(ProgramPath());
}

// Starts the windows with the program's layouts → false, with a line on stderr, without.
bool StartSetupWindows(int argc, char** argv, SetupLayouts::Program program,
                       std::unique_ptr<vx::ui::ResourceFolder>& folder,
                       std::unique_ptr<SetupLayouts>& layouts) {
  std::string found = vx::ui::FindResourceFolder(ProgramPath());
  if (!found.empty()) folder = std::make_unique<vx::ui::ResourceFolder>(found);
  // The layouts keep a bare pointer to the folder, null when none was found. Callers therefore
  // declare the folder before the layouts, so that it is destroyed after them.
  layouts = std::make_unique<SetupLayouts>(program, folder.get());
  vx::platform::SetProgramResources(layouts.get());
  std::string message;
  if (!vx::ui::StartWindows(argc, argv, &message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunInstallProgram(int argc, char** argv) {
  std::unique_ptr<vx::ui::ResourceFolder> folder;
  std::unique_ptr<SetupLayouts> layouts;
  if (!StartSetupWindows(argc, argv, SetupLayouts::Program::kInstall, folder, layouts)) return 1;
  // Stays 1 when the script is missing or Init fails.
  int status = 1;
  {
    CInstallWizard wizard;
    SetupContext& context = wizard.Context();
    context.sourceDir = WorkingDirectory(argc, argv);
    context.scriptPath = context.sourceDir + "/Install.ini";
    if (!vx::platform::IsRegularFile(context.scriptPath.c_str())) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "Could not find the installation profile '%s'.",
                  context.scriptPath.c_str());
    } else {
      context.debug = IsYes(context.Script("General", "Debug"));
      SetMonitorDebug(context.debug);
      CDlgMonitor monitor;
      MonitorSink* previous = SetMonitorSink(&monitor);
      if (wizard.Init()) {
        CDlgInstallWizard dialog(wizard);
        dialog.DoModal();
        // The wizard's state decides, not the dialog's result: leaving by Cancel gives 0 once the
        // installation is done.
        status = wizard.Installed() ? 0 : 1;
      }
      // The sink must be put back before the monitor goes out of scope just below.
      SetMonitorSink(previous);
    }
  }
  vx::ui::StopWindows();
  vx::platform::SetProgramResources(nullptr);
  return status;
}

int RunUninstallProgram(int argc, char** argv) {
  std::unique_ptr<vx::ui::ResourceFolder> folder;
  std::unique_ptr<SetupLayouts> layouts;
  if (!StartSetupWindows(argc, argv, SetupLayouts::Program::kUninstall, folder, layouts))
    return 1;
  int status = 1;
  {
    CUninstaller uninstaller;
    std::string error;
    if (!uninstaller.Load(WorkingDirectory(argc, argv), &error)) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "%s", error.c_str());
    } else {
      CDlgMonitor monitor;
      MonitorSink* previous = SetMonitorSink(&monitor);
      CDlgUnInstallWizard dialog(uninstaller);
      dialog.DoModal();
      // Index 2 is reached once the removal has run; a single failure during it still makes the
      // status 1.
      status = uninstaller.Index() == 2 && uninstaller.Failures() == 0 ? 0 : 1;
      SetMonitorSink(previous);
    }
  }
  vx::ui::StopWindows();
  vx::platform::SetProgramResources(nullptr);
  return status;
}

}  // namespace vx::setup::ui
