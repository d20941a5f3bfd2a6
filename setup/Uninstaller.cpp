/*
 * Takes an installed product off the system by working through its uninstall log. Load must come
 * first, since it fills the log and the directories that the removal steps are confined to;
 * Continue then tests the registry store and runs the whole removal in one call. Files and links
 * go before the directories that hold them, because rmdir takes only empty ones. A failed entry is
 * counted and the run goes on, and FinalText words its result from that count.
 */
#include "setup/Uninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "platform/RegistryStore.h"
#include "setup/SetupMonitor.h"
#include "setup/SetupPaths.h"

namespace vx::setup {
namespace {

constexpr const char* kDummyKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\__Dummy__";
constexpr const char* kUninstallParent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace

bool CUninstaller::Load(const std::string& programDir, std::string* error) {
  programDir_ = NormalizePath(programDir);
  logPath_ = programDir_.empty() ? std::string() : programDir_ + "/" + kUninstallLogName;
  // A relative or empty program directory normalises to an empty text and fails here before the
  // disk is read.
  if (logPath_.empty() || !ReadUninstallLog(logPath_, log_)) {
    if (error) {
      MString text;
      text.Format("Could not find the installation profile '%s'.", logPath_.c_str());
      *error = text.c_str();
    }
    return false;
  }
  SetMonitorDebug(log_.debug);
  // The main directory is where the log lies; the log only adds the data directory.
  mainDir_ = programDir_;
  dataDir_ = NormalizePath(log_.dataDir);
  bool systemWide = IsSystemWideInstall(mainDir_);
  // The link places are worked out anew from the present user and environment, not read from the
  // log, so a log cannot widen where links are removed.
  programsDir_ = ProgramsDirectory(systemWide);
  desktopDir_ = DesktopDirectory(systemWide);
  // Stored normalised because RemoveDirectoryAndParents looks up parents by their exact text.
  for (const std::string& dir : log_.dirs) loggedDirs_.insert(NormalizePath(dir));
  return true;
}

std::string CUninstaller::Title() const {
  return "UnInstall - " + log_.name + (log_.debug ? " - DEBUG MODE" : "");
}

std::string CUninstaller::WelcomeText() const {
  return "This program will remove all the components of\n" + log_.name + " from your system. ";
}

std::string CUninstaller::PicturePath() const { return JoinPath(programDir_, kUninstallPictureName); }

// Only the write decides the result; a dummy value that cannot be deleted is reported but does not
// stop the removal.
bool CUninstaller::CheckWelcome() {
  bool ok = vx::platform::WriteRegistryValue(HKEY_LOCAL_MACHINE, kDummyKey, "___DUMMY___", "#####");
  MONITOR_ADD_REPORT(ok, "Testing administrator rights");
  if (!ok) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s",
                "You need to be administrator or you need to have administrator rights to "
                "complete this de-installation.");
    return false;
  }
  bool removed = vx::platform::DeleteRegistryValue(HKEY_LOCAL_MACHINE, kDummyKey, "___DUMMY___");
  MONITOR_ADD_REPORT(removed, "Removing dummy key");
  return true;
}

bool CUninstaller::Continue() {
  if (index_ > 0) return false;
  if (!CheckWelcome()) return false;
  // Set before the removal starts, so that a Continue called from the view during the run returns
  // false and an exit asks for confirmation.
  index_ = 1;
  RunRemoval();
  index_ = 2;
  return true;
}

void CUninstaller::Changed() const {
  if (view) view->PageChanged();
}

void CUninstaller::Range(size_t count) {
  rangeEnd = static_cast<uint32_t>(count);
  position = 0;
  Changed();
}

void CUninstaller::Advance() {
  ++position;
  Changed();
}

// The confinement test comes before any access to the entry. An entry that is already gone counts
// as removed, while a directory leaves ok false and is counted as a failure, since only files and
// links belong here.
void CUninstaller::RemoveEntry(const std::string& path, const std::vector<std::string>& roots,
                               const char* trace) {
  bool ok = false;
  struct stat info;
  if (!IsEntryConfined(path, roots)) {
    MONITOR_ADD_REPORT(false, "%s %s: outside the installation", trace, path.c_str());
    ++failures_;
    return;
  }
  if (lstat(path.c_str(), &info) != 0) {
    ok = errno == ENOENT;  // gone already
  } else if (!S_ISDIR(info.st_mode)) {
    ok = unlink(path.c_str()) == 0;
  }
  MONITOR_ADD_REPORT(ok, "%s %s", trace, path.c_str());
  if (!ok) ++failures_;
}

void CUninstaller::RemoveFiles() {
  Range(log_.files.size());
  const std::string self = mainDir_ + "/UnInstall";
  for (const std::string& file : log_.files) {
    // The uninstaller's own program is passed over here and left to RemoveUninstaller, but it
    // still advances the progress so that position reaches rangeEnd.
    if (NormalizePath(file) != self) RemoveEntry(file, {mainDir_, dataDir_}, "Removing file");
    Advance();
  }
}

// The links go first because they lie in the folders, and rmdir would refuse a folder that still
// holds one.
void CUninstaller::RemoveLinksAndFolders() {
  Range(log_.links.size());
  for (const std::string& link : log_.links) {
    RemoveEntry(link, {programsDir_, desktopDir_}, "Removing link");
    Advance();
  }
  Range(log_.folders.size());
  // Folders were logged from the top down: the deepest goes first.
  for (auto it = log_.folders.rbegin(); it != log_.folders.rend(); ++it) {
    bool ok = false;
    struct stat info;
    if (IsEntryConfined(*it, {programsDir_})) {
      if (lstat(it->c_str(), &info) == 0)
        ok = S_ISDIR(info.st_mode) && rmdir(it->c_str()) == 0;
      else
        ok = errno == ENOENT;
    }
    MONITOR_ADD_REPORT(ok, "Removing folder %s", it->c_str());
    if (!ok) ++failures_;
    Advance();
  }
}

// A program file that is already missing is no failure. The registry results go to the report only
// and do not raise failures_.
void CUninstaller::RemoveUninstaller() {
  Range(2);
  const std::string self = mainDir_ + "/UnInstall";
  struct stat info;
  if (lstat(self.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && unlink(self.c_str()) != 0)
    ++failures_;
  Advance();
  const std::string key = UninstallKey(log_.name);
  for (const char* value : {"DisplayName", "UninstallString"}) {
    bool ok = vx::platform::DeleteRegistryValue(HKEY_LOCAL_MACHINE, key.c_str(), value);
    MONITOR_ADD_REPORT(ok, "Removing registry key [%s] at [%s]", value, key.c_str());
  }
  if (!log_.name.empty()) {
    bool ok = vx::platform::DeleteRegistryKey(HKEY_LOCAL_MACHINE, key.c_str());
    MONITOR_ADD_REPORT(ok, "Removing registry key [%s] at [%s]", log_.name.c_str(),
                       kUninstallParent);
  }
  Advance();
}

bool CUninstaller::RemoveDirectoryAndParents(const std::string& path) {
  std::string dir = NormalizePath(path);
  std::vector<std::string> roots = {mainDir_, dataDir_};
  // IsEntryConfined accepts only what lies below a root, so the data directory itself needs the
  // second test. The main directory gets no such exception, as RunRemoval removes it last.
  bool confined = IsEntryConfined(dir, roots) || (!dataDir_.empty() && dir == dataDir_ &&
                                                  IsConfined(dir, {dataDir_}));
  if (!confined) return false;
  struct stat info;
  if (lstat(dir.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode) || rmdir(dir.c_str()) != 0) return false;
  // Climbs while the parent is logged, confined and not the main directory. With share and
  // share/vexora logged, removing the second also tries share and then stops. A parent that is not
  // empty ends the climb without failing the call, because it has its own entry in the log.
  for (std::string parent = ParentPath(dir); loggedDirs_.count(parent) && parent != mainDir_ &&
                                             IsEntryConfined(parent, roots);
       parent = ParentPath(parent))
    if (rmdir(parent.c_str()) != 0) break;
  return true;
}

void CUninstaller::RemoveDirectories() {
  Range(log_.dirs.size());
  // Backwards, so that levels logged from the top down go deepest first. A parent already removed
  // by the climb is then found missing, which counts as success.
  for (auto it = log_.dirs.rbegin(); it != log_.dirs.rend(); ++it) {
    if (NormalizePath(*it) != mainDir_) {
      bool ok = RemoveDirectoryAndParents(*it);
      MONITOR_ADD_REPORT(ok, "Deleting directory %s", it->c_str());
      if (!ok) ++failures_;
    }
    Advance();
  }
}

void CUninstaller::RunRemoval() {
  failures_ = 0;
  auto step = [&](int i) {
    done[i] = true;
    Changed();
  };
  RemoveFiles();
  step(0);
  RemoveLinksAndFolders();
  step(1);
  RemoveUninstaller();
  step(2);
  RemoveDirectories();
  step(3);
  // The log lies in the main directory, so it has to go before the rmdir below can succeed.
  bool logRemoved = unlink(logPath_.c_str()) == 0;
  MONITOR_ADD_REPORT(logRemoved, "Removing file %s", logPath_.c_str());
  if (!logRemoved) ++failures_;
  // A file the user added keeps the directory in place; that alone makes failures_ 1 and FinalText
  // a warning.
  bool mainRemoved = rmdir(mainDir_.c_str()) == 0;
  MONITOR_ADD_REPORT(mainRemoved, "Deleting directory %s", mainDir_.c_str());
  if (!mainRemoved) ++failures_;
  finished = true;
  Changed();
}

std::string CUninstaller::FinalText() const {
  MString text;
  if (failures_ == 0)
    text.Format("The %s application has been succesfully removed from your computer !",
                log_.name.c_str());
  else
    text.Format("The %s application has been removed from your computer, but %" PRIu32
                " of its entries could not be removed.", log_.name.c_str(), failures_);
  return text.c_str();
}

}  // namespace vx::setup
