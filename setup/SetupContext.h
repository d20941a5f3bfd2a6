#pragma once
// The installer state shared by the wizard, its pages, the commands and the install run: the
// directories the user chose, the places of menu entries and links, the product, the flags the
// pages set, the six command lists and the uninstall log.
#include <string>
#include <vector>

#include "setup/SetupCommand.h"
#include "setup/UninstallLog.h"

namespace vx::setup {

struct SetupContext {
  std::string sourceDir;   // where Install.ini and the files to copy are
  std::string scriptPath;  // sourceDir + "/Install.ini"
  std::string mainDir;     // set by the MainDir page's commit
  std::string dataDir;     // set by the DataDir page's commit
  std::string logPath;     // mainDir + "/UnInstall.ini"
  std::string programsDir;    // where program folders of menu entries go
  std::string programFolder;  // set by the Folder page's commit
  std::string desktopDir;     // empty: no desktop links
  // The values of "%win%", "%sys%" and "%prog%": the Linux places that stand for them.
  std::string windowsDir = "/etc", systemDir = "/usr/lib", programFilesDir = "/opt";
  std::string backupFolderName;  // "Qorbck %010lu" of the start time
  std::string productName;
  bool debug = false;
  bool desktopIcons = false;
  bool forceModules = false;
  bool rebootNeeded = false;

  std::vector<CFolderCommand> folders;
  std::vector<CDirCommand> dirs;
  std::vector<CBackupCommand> backups;
  std::vector<CFileCommand> files;
  std::vector<CRegistryCommand> registry;
  std::vector<CIniCommand> inis;
  UninstallLog log;

  // The directory a target kind lies below.
  const std::string& TargetRoot(int32_t kind) const { return kind == 1 ? dataDir : mainDir; }
  // The main and the data directory, where every file, directory and INI write must land.
  std::vector<std::string> WriteRoots() const { return {mainDir, dataDir}; }
  // The programs directory and the desktop, where menu entries and links land.
  std::vector<std::string> LinkPlaces() const { return {programsDir, desktopDir}; }
  // The value of `key` in `section` of the script (at most 511 characters; empty when missing).
  std::string Script(const char* section, const std::string& key) const;
  // Empties the six lists and resets the log.
  void ClearCommands();
};

}  // namespace vx::setup
