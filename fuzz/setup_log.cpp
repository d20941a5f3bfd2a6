// The uninstaller's readers of outside text: the uninstall log "UnInstall.ini" (every family
// read whole and walked) and the desktop folder of a user-dirs.dirs text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "setup/SetupPaths.h"
#include "setup/UninstallLog.h"

VX_FUZZ_SEEDS(seeds) {
  const std::string main = vx::fuzz::ScratchPath("setup-main");
  const std::string path = main + "-UnInstall.ini";
  {
    vx::setup::UninstallLog log;
    if (log.Open(path, "Vexora", main, main + "-data", {main + "-apps"}, nullptr)) {
      log.AddFile(main + "/bin/vexora");
      log.AddFile(main + "/a, b.txt");
      log.AddDir(main + "/share");
      log.AddLink(main + "-apps/V/Vexora.desktop");
      log.AddFolder(main + "-apps/V");
      log.AddRegistry(HKEY_LOCAL_MACHINE, "K", "DisplayName", false);
      log.AddIni("Add", "v", "k", "s", main + "/x.ini");
      log.AddBackup(main + "/f", main + "/Qorbck 1/f");
    }
  }
  seeds.AddFile("log.ini", path);
  std::remove(path.c_str());
  seeds.Add("user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"/m\"\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::InputFile input(data, size, ".ini");
  if (input.IsReady()) {
    vx::setup::UninstallLogContents contents;
    if (vx::setup::ReadUninstallLog(input.Path(), contents)) {
      size_t total = contents.name.size() + contents.mainDir.size() + contents.dataDir.size();
      for (const auto* family : {&contents.files, &contents.dirs, &contents.folders,
                                 &contents.links, &contents.inis, &contents.registry,
                                 &contents.backups})
        for (const std::string& value : *family) total += value.size();
      if (total > size) std::abort();
    }
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string dir = vx::setup::ParseDesktopDir(text, "/home/user");
  if (!dir.empty() && dir[0] != '/') std::abort();
  return 0;
}
