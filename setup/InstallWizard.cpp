/*
 * Drives the installer from script to finished run. The script's steps become a list of pointers
 * to the wizard's own page objects, and index_ walks that list. Entering an auto-run page starts
 * the run, which commits the pages already passed, then checks and commits the rest. The Copy
 * page's commit does the work: it checks the queued paths, opens the uninstall log, then processes
 * folders, directories, backups, files, registry values and INI entries in that order, stopping at
 * the first failure. Init must come first, since it fills the shared context and the page list.
 */
#include "setup/InstallWizard.h"

#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MessagePump.h"
#include "platform/FileSystem.h"
#include "setup/SetupMonitor.h"
#include "setup/SetupPaths.h"

namespace vx::setup {
namespace {

// Cuts blanks only, not tabs: "  Copy " has its first other character at 2 and its last at 5, so 4
// characters are kept. An all-blank text must return early, because npos is no valid start for
// substr.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Traces "[Pre-]Processing <kind> commando <index>" as failed → false.
bool Fail(bool pre, const char* kind, size_t index) {
  MONITOR_ADD_REPORT(false, "%sProcessing %s commando %zu", pre ? "Pre-" : "", kind, index);
  return false;
}

}  // namespace

CInstallWizard::CInstallWizard() = default;

bool CInstallWizard::Init() {
  MONITOR_ADD_TRACE("Working directory retrieved [%s]", context_.sourceDir.c_str());
  context_.ClearCommands();
  context_.productName = context_.Script("General", "Name");
  char backup[32];
  // Seconds since the epoch, padded to ten digits, name the backup folder: 1700000000 yields
  // "Qorbck 1700000000". Even a 20-digit value needs just 28 bytes with the terminator, so the
  // buffer can't cut it.
  std::snprintf(backup, sizeof backup, "Qorbck %010" PRIu64,
                static_cast<uint64_t>(std::time(nullptr)));
  context_.backupFolderName = backup;
  context_.programsDir = ProgramsDirectory(false);
  context_.desktopDir = DesktopDirectory(false);
  BuildPages();
  if (active_.empty()) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "The installation profile '%s' lists no installation step.",
                context_.scriptPath.c_str());
    return false;
  }
  return true;
}

std::string CInstallWizard::Title() const {
  return "Install - " + context_.productName + (context_.debug ? " - DEBUG MODE" : "");
}

std::string CInstallWizard::PicturePath() const {
  const std::string bitmap = context_.Script("General", "Bitmap");
  if (bitmap.empty() || !IsRelativePart(bitmap)) return {};
  return JoinPath(context_.sourceDir, NativePart(bitmap));
}

// active_ keeps the addresses of these members, so a wizard must stay where it is once its pages
// are built; a copy would point into the old object.
CWizardPage* CInstallWizard::FindPage(const std::string& name) {
  CWizardPage* pages[] = {&intro,  &mainDir,  &dataDir,  &copy,
                          &folder, &extro, &userInfo, &registerPage};
  for (CWizardPage* page : pages)
    if (strcasecmp(page->name.c_str(), name.c_str()) == 0) return page;
  return nullptr;
}

void CInstallWizard::BuildPages() {
  active_.clear();
  // A step with an unknown name doesn't end the list; a gap in the numbers does. With Step1 and
  // Step3 given, Step3 is not read.
  for (uint32_t n = 1;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "Step%" PRIu32, n);
    std::string value = context_.Script("General", key);
    if (value.empty()) break;
    // Splits "Copy, , x" into "Copy", "" and "x": Back stays hidden and Next shows, since a field
    // of blanks counts as empty. The third field takes the rest of the value, commas included.
    std::string fields[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      size_t comma = i < 2 ? value.find(',', start) : std::string::npos;
      fields[i] = Trim(value.substr(std::min(start, value.size()),
                                    comma == std::string::npos ? std::string::npos
                                                               : comma - start));
      if (comma == std::string::npos) {
        start = value.size();
      } else {
        start = comma + 1;
      }
    }
    CWizardPage* page = FindPage(fields[0]);
    if (!page) continue;
    page->backAllowed = !fields[1].empty();
    page->nextAllowed = !fields[2].empty();
    bool known = false;
    // A page may be listed twice; its Init runs just for the first listing.
    for (CWizardPage* active : active_) known = known || active == page;
    if (!known) page->Init(context_);
    active_.push_back(page);
  }
  intro.steps.clear();
  for (CWizardPage* page : active_) intro.AddStep(page->description);
  index_ = 0;
  for (size_t i = 0; i < active_.size(); ++i) Show(*active_[i], i == 0);
  ButtonsChanged();
}

WizardButtons CInstallWizard::UpdateButtons() const {
  WizardButtons buttons;
  if (active_.empty()) {
    buttons.cancelCaption = "&Exit";
    buttons.cancelImages[0] = 13;
    buttons.cancelImages[1] = 12;
    buttons.cancelFocus = true;
    return buttons;
  }
  const CWizardPage* p = active_[index_];
  const CWizardPage* q = index_ + 1 < active_.size() ? active_[index_ + 1] : nullptr;
  buttons.backShown = p->backAllowed;
  buttons.nextShown = p->nextAllowed;
  // Install appears one page ahead: if the next page shows no Next button, this press is the
  // user's last step before it. A directory page followed by a Copy step with an empty third field
  // therefore shows "&Install".
  if (q && q->nextAllowed) {
    buttons.nextCaption = "&Next";
    buttons.nextImages[0] = 5;
    buttons.nextImages[1] = 1;
  } else {
    buttons.nextCaption = "&Install";
    buttons.nextImages[0] = 11;
    buttons.nextImages[1] = 10;
  }
  buttons.cancelFocus = !p->nextAllowed;
  // While the run pumps messages, Back and Next would move the index the run uses.
  buttons.backEnabled = !running_ && index_ > 0;
  buttons.nextEnabled = !running_ && index_ + 1 < active_.size();
  if (IsLastPage()) {
    buttons.cancelCaption = "&Exit";
    buttons.cancelImages[0] = 13;
    buttons.cancelImages[1] = 12;
  } else {
    buttons.cancelCaption = "&Cancel";
  }
  return buttons;
}

void CInstallWizard::Show(CWizardPage& page, bool show) {
  if (view_) view_->ShowPage(page, show);
}

void CInstallWizard::ButtonsChanged() {
  if (view_) view_->ButtonsChanged();
}

bool CInstallWizard::Next() {
  if (running_ || active_.empty() || IsLastPage()) return false;
  if (!active_[index_]->CheckPage(context_)) return false;
  Show(*active_[index_], false);
  ++index_;
  Show(*active_[index_], true);
  ButtonsChanged();
  // The run happens inside this call, after the page is shown and the buttons are updated. Next
  // returns true even if the run fails; Installed and ErrorShown tell the outcome.
  if (active_[index_]->autoRun) RunInstall();
  return true;
}

bool CInstallWizard::Back() {
  if (running_ || active_.empty() || index_ == 0) return false;
  Show(*active_[index_], false);
  --index_;
  Show(*active_[index_], true);
  ButtonsChanged();
  return true;
}

CInstallWizard::CancelAction CInstallWizard::Cancel() const {
  if (!IsLastPage()) return CancelAction::kConfirmExit;
  return context_.rebootNeeded ? CancelAction::kAskReboot : CancelAction::kClose;
}

void CInstallWizard::QueueIniCommands() {
  for (uint32_t n = 1;; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "Add%" PRIu32, n);
    std::string value = context_.Script("INI", key);
    if (value.empty()) return;
    CIniCommand ini;
    // CIniCommand::Process ignores commands with another mode. Each call of this method appends,
    // so a second one before ClearCommands would queue the entries twice.
    ini.mode = 1;
    ini.ParseFields(value);
    context_.inis.push_back(ini);
  }
}

bool CInstallWizard::RunInstall() {
  // Set before the first commit, because the copy loops pump messages and a click on Next or Back
  // could otherwise start a second run or move index_.
  running_ = true;
  ButtonsChanged();
  // s is kept because index_ moves with the run. If Copy is page 2 of 4, counting from 0, pages 0
  // and 1 are committed first, and pages 2 and 3 are then checked and committed.
  const size_t s = index_;
  QueueIniCommands();
  for (size_t i = 0; i < s; ++i) active_[i]->CommitPage(context_);
  bool ok = true;
  for (size_t i = s; i < active_.size(); ++i) {
    index_ = i;
    CWizardPage& page = *active_[i];
    Show(page, true);
    ok = page.CheckPage(context_) && page.CommitPage(context_);
    if (i + 1 < active_.size()) Show(page, false);
    if (!ok) break;
    ButtonsChanged();
  }
  // Jumps to the last page even after a failure: IsLastPage then holds, so the button reads
  // "&Exit" and Next stays disabled. Next starts the run with a non-empty list, so the subtraction
  // can't wrap.
  index_ = active_.size() - 1;
  running_ = false;
  installed_ = ok;
  if (!ok) {
    errorShown_ = true;
    if (view_) view_->ShowErrorPanel();
  }
  ButtonsChanged();
  return ok;
}

// --- the engine -----------------------------------------------------------------------------

CPageCopy::CPageCopy() {
  name = "Copy";
  description = "Copying all the required files to your system.";
  autoRun = true;
}

// The order of the queues matters: directories add their files to the file queue, and backups must
// save the old contents before the file phase overwrites them. A failure returns at once, and
// RunInstall then shows the error panel.
bool CPageCopy::CommitPage(SetupContext& context) {
  auto phase = [&](const char* text, size_t count) {
    status = text;
    rangeEnd = static_cast<uint32_t>(count);
    position = 0;
    Changed();
  };
  auto at = [&](size_t i) {
    position = static_cast<uint32_t>(i);
    Changed();
  };
  auto paths = [&](const std::string& from, const std::string& to) {
    MString shortened;
    shortened.SetShortPath(from.c_str(), 40);
    sourceText = shortened.c_str();
    shortened.SetShortPath(to.c_str(), 40);
    targetText = shortened.c_str();
  };

  if (context.mainDir.empty()) {
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "The installation profile '%s' chooses no main directory before its Copy step.",
                context.scriptPath.c_str());
    return false;
  }
  std::string refused;
  // Comes before the first write, so a refused path leaves the disk untouched. Files found later
  // by expanding directories are confined in ExpandTree and CopyFile instead.
  if (!CheckCommandPaths(context, &refused)) {
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "The installation names '%s', which leads outside the directories chosen for "
                "the installation.\nNothing was installed.", refused.c_str());
    MONITOR_ADD_REPORT(false, "Checking the paths of the installation [%s]", refused.c_str());
    return false;
  }
  std::vector<std::string> created;
  if (!CreateDirectories(context.mainDir, created)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "Could not create the directory '%s'.",
                context.mainDir.c_str());
    return false;
  }
  std::string error;
  if (!context.log.Open(context.logPath, context.productName, context.mainDir, context.dataDir,
                        context.LinkPlaces(), &error)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s", error.c_str());
    return false;
  }
  // Levels above the main directory aren't logged: if /opt/acme and /opt/acme/app are both new and
  // the latter is the main directory, /opt/acme isn't recorded.
  for (const std::string& level : created)
    if (IsAtOrBelow(level, context.mainDir) && !context.log.AddDir(level)) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "Could not write the uninstall log '%s'.",
                  context.logPath.c_str());
      return false;
    }

  if (IsYes(context.Script("General", "UnInstall"))) {
    for (const char* file : {"UnInstall", kUninstallPictureName}) {
      CFileCommand command;
      command.sourcePart = command.targetPart = file;
      command.text = "UnInstallation Program";
      context.files.push_back(command);
    }
    const std::string key = UninstallKey(context.productName);
    CRegistryCommand name;
    name.key = key;
    name.valueName = "DisplayName";
    name.data = context.productName;
    CRegistryCommand string = name;
    string.valueName = "UninstallString";
    string.data = context.mainDir + "/UnInstall";
    context.registry.push_back(name);
    context.registry.push_back(string);
  }

  phase("Creating target Folders", context.folders.size());
  for (size_t i = 0; i < context.folders.size(); ++i) {
    at(i);
    if (!context.folders[i].Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "folder", i);
  }
  // Each directory command walks its source tree and appends to context.files, so this phase has
  // to end before the file count is taken for the progress range.
  phase("Creating target Directories", context.dirs.size());
  for (size_t i = 0; i < context.dirs.size(); ++i) {
    at(i);
    if (!context.dirs[i].Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "directory", i);
  }
  phase("Making File Backup", context.backups.size());
  for (size_t i = 0; i < context.backups.size(); ++i) {
    CBackupCommand& backup = context.backups[i];
    if (!backup.PreProcess(context, static_cast<uint32_t>(i)))
      return Fail(true, "backup", i);
    paths(backup.source, backup.target);
    at(i);
    if (!backup.Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "backup", i);
    // Keeps the window alive between files; this is where button clicks can arrive in the middle
    // of the run.
    PumpMessages();
  }
  phase("", context.files.size());
  for (size_t i = 0; i < context.files.size(); ++i) {
    // Processing may not queue more files, but the list is indexed anew each time.
    if (!context.files[i].PreProcess(context, static_cast<uint32_t>(i)))
      return Fail(true, "file", i);
    CFileCommand& file = context.files[i];
    status = "Copying " + file.text;
    paths(file.source, file.target);
    at(i);
    if (!file.Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "file", i);
    PumpMessages();
  }
  status = "Cleaning Up";
  Changed();
  for (size_t i = 0; i < context.registry.size(); ++i)
    if (!context.registry[i].Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "registry", i);
  for (size_t i = 0; i < context.inis.size(); ++i)
    if (!context.inis[i].Process(context, static_cast<uint32_t>(i)))
      return Fail(false, "INI", i);
  // The new files were written without a sync each; they last once their file systems have
  // been synced, and the run succeeds only then.
  for (const std::string& root : context.WriteRoots()) {
    std::string error;
    if (root.empty() || !vx::platform::IsDirectory(root.c_str())) continue;
    if (!SyncFileSystem(root, &error)) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "Could not write the installed files in '%s' to disk (%s).",
                  root.c_str(), error.c_str());
      MONITOR_ADD_REPORT(false, "Syncing the installed files [%s]", root.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace vx::setup
