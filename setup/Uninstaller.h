#pragma once
// The uninstaller without its window: it reads the uninstall log of its own directory and
// removes exactly what the install made — the logged files and directories below the main and
// the data directory, the logged menu entries, program folders and desktop links in their two
// places, and its own uninstall entry in the registry store — and last the log and the then
// empty main directory. Nothing is followed through a symbolic link, nothing outside those
// places is touched (a tampered log's foreign entries are refused and counted), directories are
// removed only when empty, and their parents only while the log lists them.
//
// Pages: index 0 welcome, 1 removal (runs at once), 2 finished.
#include <cstdint>
#include <set>
#include <string>

#include "setup/InstallPages.h"
#include "setup/UninstallLog.h"

namespace vx::setup {

class CUninstaller {
 public:
  // Reads "<programDir>/UnInstall.ini" → false, with `error` set to the message to show, when
  // it cannot be read. Sets the debug flag of the monitor from [General] Debug.
  bool Load(const std::string& programDir, std::string* error);

  std::string Title() const;        // "UnInstall - " + product (+ " - DEBUG MODE")
  std::string WelcomeText() const;  // the purpose text with the product name
  // The wizard picture: "UnInstall.bmp" in the program directory.
  std::string PicturePath() const;

  // The welcome page's administrator test: writes and deletes a dummy value in the registry
  // store (its key stays) → false after a message when the store cannot be written.
  bool CheckWelcome();

  // Continue: at index 0 checks the welcome page and moves to the removal, which runs at once
  // and ends at index 2. False when nothing moved.
  bool Continue();
  // Exit: true when the exit must be confirmed first (index 1).
  bool ExitNeedsConfirmation() const { return index_ == 1; }
  uint16_t Index() const { return index_; }

  // The four steps and the removal of the log and the main directory; always completes.
  void RunRemoval();
  // The steps, each counting what could not be removed.
  void RemoveFiles();
  void RemoveLinksAndFolders();
  void RemoveUninstaller();
  void RemoveDirectories();
  // Removes the directory `path` and then its parents while they lie below the main or the data
  // directory and are logged → true when `path` is gone (also when it was gone before), false
  // when it stays or lies outside.
  bool RemoveDirectoryAndParents(const std::string& path);

  // Entries that could not be removed (refused, or still there).
  uint32_t Failures() const { return failures_; }
  // Success only when nothing failed, else a warning with the count.
  std::string FinalText() const;

  const UninstallLogContents& Log() const { return log_; }
  const std::string& MainDir() const { return mainDir_; }

  // Progress of the removal page.
  bool done[4] = {false, false, false, false};
  uint32_t rangeEnd = 0, position = 0;
  bool finished = false;
  PageView* view = nullptr;

 private:
  void Changed() const;
  void Range(size_t count);
  void Advance();
  // Removes one file or link entry (never following it) confined to `roots`.
  void RemoveEntry(const std::string& path, const std::vector<std::string>& roots,
                   const char* trace);

  std::string programDir_, logPath_, mainDir_, dataDir_, programsDir_, desktopDir_;
  UninstallLogContents log_;
  std::set<std::string> loggedDirs_;
  uint16_t index_ = 0;
  uint32_t failures_ = 0;
};

}  // namespace vx::setup
