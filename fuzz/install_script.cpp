// The installer's reading of its script "Install.ini": the steps and the pages' values
// (CInstallWizard::Init), the fields of every File, Dir, Backup and INI value the pages queue
// when they are committed, and the pre-pass over the paths those name. Nothing is installed
// (the run would copy whatever the script names): a script the pre-pass lets through must
// name only places below the directories chosen, and that is checked here.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "setup/InstallWizard.h"
#include "setup/SetupCommand.h"
#include "setup/SetupPaths.h"

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("install.ini",
            "[General]\nName=Vexora\nDebug=No\nUnInstall=Yes\nColors=256\nStep1=Intro,,1\n"
            "Step2=MainDir,1,1\nStep3=DataDir,1,1\nStep4=Folder,1,1\nStep5=OmbrixUserInfo,1,1\n"
            "Step6=Copy,,\nStep7=OmbrixRegister,,\nStep8=Extro,,\n"
            "[MainDir]\nDefault=$HOME/vexora\nSpace=200\n"
            "File1=bin\\vexora, Vexora workstation, Vexora, Vexora, Yes\n"
            "File2=\"a, b.txt\", Data\n"
            "Dir1=share\\vexora\\resources, share\\vexora\\resources, Resources\n"
            "[DataDir]\nDefault=~/vexora-data\nDemoData=Yes\nDir1=demo,,Demo data\n"
            "[Folder]\nDefault=Vexora\\Tools\nDesktop=No\n"
            "[OmbrixUserInfo]\nForce=Yes\n"
            "[OmbrixRegister]\nIntelInf=x.inf\nBackup1=%main%\\%main%.log\n"
            "[INI]\nAdd1=%main%\\vexora.ini, Paths, Data, %data%\n"
            "[Extro]\nAddress1=Vexora support\\nPhone 0\nAddress2=Second\n");
  seeds.Add("climbing.ini",
            "[General]\nName=X\nStep1=MainDir,,1\nStep2=Folder,1,1\nStep3=Copy,,\n"
            "[MainDir]\nDefault=/opt/x\nFile1=..\\..\\etc\\passwd\nDir1=a,\"..\\b\"\n"
            "[Folder]\nDefault=..\\..\\..\\.config\\autostart\n");
}

namespace {

// A place the pre-pass let through that lies outside every root.
void CheckBelow(const std::string& path, const std::string& root) {
  if (!vx::setup::IsAtOrBelow(path, root)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::InputFile input(data, size, ".ini");
  if (!input.IsReady()) return 0;
  vx::setup::CInstallWizard wizard;
  vx::setup::SetupContext& context = wizard.Context();
  // A source directory that does not exist: nothing the script names is read.
  context.sourceDir = vx::fuzz::ScratchPath("install-source");
  context.scriptPath = input.Path();
  if (!wizard.Init()) return 0;
  std::string steps;
  for (vx::setup::CWizardPage* page : wizard.ActivePages()) steps += page->name;
  (void)wizard.UpdateButtons();

  // The pages committed as the run commits them, with the directories the user chose.
  const std::string main = "/nonexistent/fuzz-main", dataDir = "/nonexistent/fuzz-data";
  wizard.mainDir.path = main;
  wizard.dataDir.path = dataDir;
  wizard.mainDir.CommitPage(context);
  wizard.dataDir.CommitPage(context);
  wizard.folder.CommitPage(context);
  wizard.userInfo.CommitPage(context);
  wizard.QueueIniCommands();

  std::string refused;
  if (!vx::setup::CheckCommandPaths(context, &refused)) return 0;
  for (size_t i = 0; i < context.files.size(); ++i) {
    vx::setup::CFileCommand& file = context.files[i];
    file.PreProcess(context, static_cast<uint32_t>(i));
    CheckBelow(file.target, context.TargetRoot(file.targetKind));
    if (!file.folderLink.empty())
      (void)vx::setup::DesktopEntryText(file.folderLink, file.text, file.target);
  }
  for (const vx::setup::CDirCommand& dir : context.dirs)
    CheckBelow(vx::setup::JoinPath(context.TargetRoot(dir.targetKind), dir.targetPart),
               context.TargetRoot(dir.targetKind));
  for (const vx::setup::CFolderCommand& folder : context.folders)
    CheckBelow(vx::setup::NormalizePath(folder.path), context.programsDir);
  for (const vx::setup::CIniCommand& ini : context.inis) {
    std::string file = vx::setup::NormalizePath(
        vx::setup::NativePart(vx::setup::ExpandPlaceholders(context, ini.file)));
    if (!vx::setup::IsAtOrBelow(file, main) && !vx::setup::IsAtOrBelow(file, dataDir))
      std::abort();
  }
  return 0;
}
