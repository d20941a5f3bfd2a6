/*
 * Fills, validates and commits the wizard's pages against one shared SetupContext. Init turns
 * script entries into page values, CheckPage tests what the user left in them, and CommitPage
 * stores paths in the context or queues file, directory, folder and registry commands there for
 * the install run. The order of commits matters: the main directory page sets the programs
 * directory that the folder page then builds on. In the same way the user information page's check
 * sets the force flag that the registration page reads when it commits. Numbered script entries
 * all pass through one list reader, and product names are put into the texts by one helper.
 */
#include "setup/InstallPages.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MessagePump.h"
#include "platform/RegistryStore.h"
#include "setup/SetupContext.h"
#include "setup/SetupMonitor.h"
#include "setup/SetupPaths.h"

namespace vx::setup {
namespace {

// `format` with its one "%s" replaced by the product name.
std::string WithProduct(const char* format, const std::string& product) {
  // Plain text substitution, not printf: a product name that itself holds "%s" is inserted as it
  // is and not scanned again, and a format without "%s" comes back unchanged.
  std::string text = format;
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, product);
  return text;
}

// Builds one script key, such as "File" and 3 giving "File3". The 32 bytes hold a prefix of up to
// 21 characters beside the longest 32-bit number (10 digits) and the terminator; a longer prefix
// would be cut off.
std::string Numbered(const char* prefix, uint32_t n) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%" PRIu32, prefix, n);
  return key;
}

// Reads [section] <prefix>1, <prefix>2, … until the first missing key.
std::vector<std::string> ScriptList(const SetupContext& context, const char* section,
                                    const char* prefix) {
  // Numbering must start at 1 and have no gaps: with File1, File2 and File4 the list ends after
  // two values. A key that is present but empty ends it too, so the returned values are never
  // empty strings.
  std::vector<std::string> values;
  for (uint32_t n = 1;; ++n) {
    std::string value = context.Script(section, Numbered(prefix, n));
    if (value.empty()) return values;
    values.push_back(value);
  }
}

// Compares device and inode instead of the text, so two spellings of one directory, or a symbolic
// link to it, count as the same. If either path cannot be examined the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

}  // namespace

void CWizardPage::Init(SetupContext&) {}
bool CWizardPage::CheckPage(SetupContext&) { return true; }
bool CWizardPage::CommitPage(SetupContext&) { return true; }
// The page does not own the view and works without one, so pages may call this before a window is
// attached.
void CWizardPage::Changed() const {
  if (view) view->PageChanged();
}

std::string UninstallKey(const std::string& product) {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
}

std::string ContactAddresses(const std::string& scriptPath) {
  // A fresh context that carries just the script path is enough for ScriptList, so the addresses
  // can be read without a running installation.
  SetupContext script;
  script.scriptPath = scriptPath;
  std::string text;
  bool first = true;
  for (const std::string& address : ScriptList(script, "Extro", "Address")) {
    if (!first) text += "\n\n";
    first = false;
    for (size_t i = 0; i < address.size(); ++i) {
      // The script holds a backslash followed by the letter n, not a real line break. Both
      // characters are consumed: "Street\nTown" becomes two lines. The bounds test keeps a
      // backslash at the very end as an ordinary character.
      if (address[i] == '\\' && i + 1 < address.size() && address[i + 1] == 'n') {
        text += '\n';
        ++i;
      } else {
        text += address[i];
      }
    }
  }
  return text;
}

std::string SetupErrorText(const std::string& product) {
  return WithProduct("An error has occurred during the installation of %s !", product);
}

// --- Intro ----------------------------------------------------------------------------------

void CPageIntro::Init(SetupContext& context) {
  welcome = WithProduct(
      "Welcome to the Quorvandeel Install program.\nThis program will install %s on your "
      "computer.", context.productName);
  std::string colors = context.Script("General", "Colors");
  const char* names[] = {"16", "256", "HiColor", "TrueColor"};
  // A missing or unknown Colors value leaves the requirement at 0. The comparison ignores case, so
  // "hicolor" gives 2.
  colorRequirement = 0;
  for (int32_t i = 0; i < 4; ++i)
    if (strcasecmp(colors.c_str(), names[i]) == 0) colorRequirement = i;
}

void CPageIntro::AddStep(const std::string& stepDescription) {
  if (stepDescription.empty()) return;
  // The blank line goes before each later step and not after each one, so the text has no trailing
  // gap: two steps give "- A", a blank line, "- B".
  if (!steps.empty()) steps += "\n\n";
  steps += "- " + stepDescription;
  Changed();
}

// Tests the rights by really writing the value, under the key that UninstallKey builds, instead of
// asking for the user's identity. A failed write keeps the user on the page; the colour test below
// it just warns.
bool CPageIntro::CheckPage(SetupContext& context) {
  bool ok = vx::platform::WriteRegistryValue(HKEY_LOCAL_MACHINE,
                                             UninstallKey(context.productName).c_str(),
                                             "DisplayName", context.productName.c_str());
  MONITOR_ADD_REPORT(ok, "Testing administrator rights");
  if (!ok) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "%s",
                "You need to be administrator or have administrator rights to complete this "
                "installation !");
    return false;
  }
  // Requirement 2 on a display of class 1 warns and names 65535 colors. Requirement 3 warns
  // whatever the display class is. The user may still go on, because the setting has to be right
  // when the application runs, not during setup.
  if (colorRequirement > displayColorClass || colorRequirement == 3) {
    const char* colors[] = {"", "256", "65535", "16K"};
    MessageBoxF(MB_OK | MB_ICONSTOP,
                "The application you are about to install requires a video resolution capable "
                "of displaying at least %s colors.\nPlease change the video settings to meet "
                "this requirement, before running the application.",
                colors[colorRequirement]);
  }
  return true;
}

// --- directories ----------------------------------------------------------------------------

CPageDirectory::CPageDirectory(int32_t which) : instance(which) {
  // The name doubles as the script section, so the two instances share this code but read their
  // own Default, Space, File and Dir entries.
  name = instance == 0 ? "MainDir" : "DataDir";
  description = instance == 0 ? "Selection of the main program directory."
                              : "Selection of the demo, data or working directory.";
}

void CPageDirectory::Init(SetupContext& context) {
  text = WithProduct(instance == 0
                         ? "The installation program will install all the components of %s in "
                           "the following directory."
                         : "The installation program will install data / demo files for %s in "
                           "the following directory.",
                     context.productName);
  path = NativePart(context.Script(name.c_str(), "Default"));
  // A default below the user's home may be written "$HOME/..." or "~/...".
  for (const char* home : {"$HOME/", "~/"})
    if (path.compare(0, std::strlen(home), home) == 0 && !HomeDirectory().empty())
      path = HomeDirectory() + path.substr(std::strlen(home) - 1);
  std::string space = context.Script(name.c_str(), "Space");
  char* end = nullptr;
  unsigned long value = std::strtoul(space.c_str(), &end, 10);
  // Digits at the front are enough, so "120 MB" gives 120. Text without a leading number and
  // values beyond 32 bits, such as 5000000000, count as 0, which asks for no space.
  requiredSpace = space.empty() || end == space.c_str() || value > UINT32_MAX
                      ? 0
                      : static_cast<uint32_t>(value);
  MString shown;
  shown.Format("Space required: %" PRIu32 " MB", requiredSpace);
  spaceText = shown.c_str();
  if (instance == 1) {
    std::string demo = context.Script("DataDir", "DemoData");
    // Demo data is on unless the script gives a value that IsYes refuses; a missing entry means
    // yes.
    demoData = demo.empty() || IsYes(demo);
    forceDemoData = IsYes(context.Script("DataDir", "ForceDemoData"));
  }
  // Must come after the script values are read, because a forced installation overrides
  // DemoData=no. The main instance sets the flag as well, since its files do not depend on the
  // demo box.
  if (instance == 0 || forceDemoData) demoData = true;
}

// The name itself is dropped; what counts is that the lookup works.
bool CPageDirectory::GetCurrentUser() const {
  std::string user;
  if (CurrentUserName(user)) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP, "%s", "Cannot retrieve the current user information.");
  return false;
}

bool CPageDirectory::ValidatePath(const SetupContext& context) const {
  // Looks at the text as typed, before NormalizePath, so the user gets the message about
  // characters first.
  if (path.find_first_of("<>*?|\"") != std::string::npos) {
    WarningBox("%s", "You did not enter a valid path.\nA valid path cannot contain < > * ? \" |");
    return false;
  }
  std::string dir = NormalizePath(path);
  if (dir.empty()) {
    WarningBox("%s", "You did not enter a valid path.\nPlease enter the full path of the "
                     "directory, starting with '/'.");
    return false;
  }
  struct stat info;
  // A directory still to be created has no contents to test, so the write, source and log checks
  // below are skipped for it.
  if (stat(dir.c_str(), &info) != 0) return true;
  if (!S_ISDIR(info.st_mode)) {
    WarningBox("%s", "You did not enter a valid path.\nThe path names a file, not a directory.");
    return false;
  }
  std::string probe = dir + "/.vexora-setup-XXXXXX";
  // mkstemp replaces the X characters inside probe with the name it chose, so the unlink below
  // removes exactly the file created here. Creating a real file also catches cases the permission
  // bits do not show, such as a read-only file system.
  int fd = mkstemp(probe.data());
  if (fd < 0) {
    WarningBox("%s", "You do not have write permission in the selected directory.\n Please "
                     "verify the given path or select a different directory.");
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  if (!context.sourceDir.empty() && SameFile(dir, context.sourceDir)) {
    WarningBox("%s", "The target path equals the source path, please select a different target "
                     "path.");
    return false;
  }
  // Installing the same product again over itself passes, with the names compared without regard
  // to case. A directory without a readable log, or whose log has no name, passes too.
  if (instance == 0) {
    UninstallLogContents log;
    if (ReadUninstallLog(dir + "/" + kUninstallLogName, log) && !log.name.empty() &&
        strcasecmp(log.name.c_str(), context.productName.c_str()) != 0) {
      WarningBox("The directory holds the installation of %s.\nPlease select a different "
                 "target path.", log.name.c_str());
      return false;
    }
  }
  return true;
}

bool CPageDirectory::CheckFreeSpace() const {
  uint64_t megabytes = 0;
  std::string dir = NormalizePath(path);
  bool ok = FreeSpaceMegabytes(dir, megabytes);
  MONITOR_ADD_REPORT(ok, "Retrieving free disk space on [%s]", dir.c_str());
  if (!ok) {
    WarningBox("%s", "Cannot retrieve the free disk space of the given path.\nPlease verify the "
                     "given path.");
    return false;
  }
  // Exactly enough is accepted: with 100 MB required, 100 MB free passes and 99 MB fails.
  if (megabytes < requiredSpace) {
    WarningBox("%s", "There is not enough free space on the selected drive.\nPlease make sure "
                     "there is enough free space available or select another drive and try "
                     "again.");
    return false;
  }
  return true;
}

bool CPageDirectory::CheckPage(SetupContext& context) {
  if (!GetCurrentUser()) return false;
  // Without demo data nothing is queued for this directory, so its path and space are not tested.
  if (instance == 1 && !demoData) return true;
  return ValidatePath(context) && CheckFreeSpace();
}

bool CPageDirectory::CommitPage(SetupContext& context) {
  std::string dir = NormalizePath(path);
  if (instance == 0) {
    context.mainDir = dir;
    // An empty directory gives an empty log path; joining the name anyway would point at the file
    // system root.
    context.logPath = dir.empty() ? std::string() : dir + "/" + kUninstallLogName;
    // Root installing outside its home puts the menu entries where every user sees them.
    bool systemWide = IsSystemWideInstall(dir);
    context.programsDir = ProgramsDirectory(systemWide);
    context.desktopDir = DesktopDirectory(systemWide);
  } else {
    // The data directory is recorded even when demo data is declined; just the File and Dir
    // commands are left out.
    context.dataDir = dir;
    if (!demoData) return true;
  }
  for (const std::string& value : ScriptList(context, name.c_str(), "File")) {
    CFileCommand file;
    file.ParseFields(value);
    // The instance number travels with each command as its target kind: 0 for the main directory,
    // 1 for the data directory. The Dir loop below does the same.
    file.targetKind = instance;
    context.files.push_back(std::move(file));
  }
  for (const std::string& value : ScriptList(context, name.c_str(), "Dir")) {
    CDirCommand dirCommand;
    dirCommand.ParseFields(value);
    dirCommand.targetKind = instance;
    context.dirs.push_back(std::move(dirCommand));
  }
  return true;
}

// --- program folder -------------------------------------------------------------------------

CPageFolder::CPageFolder() {
  name = "Folder";
  description = "Selection of the main program folder.";
}

void CPageFolder::Init(SetupContext& context) {
  folderName = context.Script("Folder", "Default");
  if (folderName.empty()) folderName = "Quorvandeel";
  std::string desktop = context.Script("Folder", "Desktop");
  desktopIcons = desktop.empty() || IsYes(desktop);
  ListStartMenuFolders(context);
}

void CPageFolder::ListStartMenuFolders(SetupContext& context) {
  programsPath = context.programsDir;
  // Clearing first keeps a repeated call from listing folders twice. If the programs directory is
  // unset or cannot be opened, the list stays empty and the user can still type a name.
  existingFolders.clear();
  DIR* dir = programsPath.empty() ? nullptr : opendir(programsPath.c_str());
  if (!dir) return;
  while (const struct dirent* entry = readdir(dir)) {
    std::string folder = entry->d_name;
    struct stat info;
    if (folder == "." || folder == ".." ||
        lstat((programsPath + "/" + folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      continue;
    existingFolders.push_back(folder);
  }
  closedir(dir);
  std::sort(existingFolders.begin(), existingFolders.end());
}

bool CPageFolder::CheckPage(SetupContext& context) {
  if (folderName.find_first_of("<>|\"") != std::string::npos) {
    WarningBox("%s", "You did not enter a valid folder name.\nA valid folder name cannot contain "
                     "< > \" |");
    return false;
  }
  // CommitPage joins this name to the programs directory, so a name that could leave that
  // directory has to be refused here.
  if (!IsRelativePart(folderName)) {
    WarningBox("%s", "You did not enter a valid folder name.\nA folder name lies below the "
                     "program folders: it cannot start with '/' or climb with \"..\".");
    return false;
  }
  // The user's choice stays in the page; the context gets true just when there is also a desktop
  // directory to put icons in.
  context.desktopIcons = desktopIcons && !context.desktopDir.empty();
  return true;
}

bool CPageFolder::CommitPage(SetupContext& context) {
  // Uses the context's programs directory as it is now and not programsPath, which was copied when
  // the list was filled and may differ once the main directory is committed.
  std::string raw = context.programsDir + "/" + NativePart(folderName);
  CFolderCommand folder;
  folder.SetPath(raw);
  context.folders.push_back(folder);
  context.programFolder = NormalizePath(raw);
  return true;
}

// --- user information -----------------------------------------------------------------------

namespace {
constexpr const char* kProductKey = "SOFTWARE\\Quorvandeel\\Ombrix";
}

CPageUserInfo::CPageUserInfo() {
  name = "OmbrixUserInfo";
  description = "Entry of your personal information.";
}

void CPageUserInfo::Init(SetupContext& context) {
  const char* acme = "SOFTWARE\\Microsoft\\MS Setup (ACME)\\User Info";
  std::string value;
  // The || stops at the first hit: the current user's setup information wins, and the product key
  // is asked next. CommitPage queues its values under that same key path and the same value names.
  // If both reads fail the field keeps its present value.
  if (vx::platform::ReadRegistryValue(HKEY_CURRENT_USER, acme, "DefName", value) ||
      vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProductKey, "UserName", value))
    userName = value;
  value.clear();
  if (vx::platform::ReadRegistryValue(HKEY_CURRENT_USER, acme, "DefCompany", value) ||
      vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProductKey, "CompanyName", value))
    organisation = value;
  force = context.forceModules || IsYes(context.Script("OmbrixUserInfo", "Force"));
}

bool CPageUserInfo::CheckPage(SetupContext& context) {
  // Five characters at most also keep the number small enough that atol cannot overflow.
  if (dealerId.size() > 5) {
    WarningBox("%s", "Please enter no more than 5 characters.");
    return false;
  }
  if (dealerId.empty()) {
    WarningBox("%s", "Please enter your Dealer ID number.");
    return false;
  }
  // atol gives 0 for text without a leading number, so "abc" falls below 1 and is refused, while
  // "00042" gives 42 and passes.
  long number = std::atol(dealerId.c_str());
  if (number < 1 || number > 99999) {
    WarningBox("%s", "Please enter a Dealer ID between 1 and 99999.");
    return false;
  }
  // Set after all checks have passed; CPageRegister reads it in CommitPage, so this page must be
  // left before the install run reaches that one.
  context.forceModules = force;
  return true;
}

bool CPageUserInfo::CommitPage(SetupContext& context) {
  const std::pair<const char*, const std::string*> values[] = {
      {"UserName", &userName}, {"CompanyName", &organisation}, {"DealerID", &dealerId}};
  // Each command takes its own copy of the text, so later changes to the page do not reach the
  // queue. The dealer ID is stored as typed, leading zeros included.
  for (const auto& [valueName, data] : values) {
    CRegistryCommand command;
    command.key = kProductKey;
    command.valueName = valueName;
    command.data = *data;
    context.registry.push_back(command);
  }
  return true;
}

// --- registration ---------------------------------------------------------------------------

CPageRegister::CPageRegister() {
  name = "OmbrixRegister";
  description = "Registration of the Ombrix components.";
}

void CPageRegister::Init(SetupContext& context) {
  std::string inf = context.Script("OmbrixRegister", "IntelInf");
  // The script names the file relative to the installation source. An empty entry stays empty
  // instead of turning into the source directory itself.
  infPath = inf.empty() ? std::string() : JoinPath(context.sourceDir, inf);
  for (const std::string& value : ScriptList(context, "OmbrixRegister", "Backup")) {
    CBackupCommand backup;
    backup.sourcePart = value;
    // Queued here and not in CommitPage, so the backups are known before the install run begins.
    // Each call of Init appends the list again, so it must run once per context.
    context.backups.push_back(backup);
  }
}

bool CPageRegister::CommitPage(SetupContext& context) {
  done[0] = true;
  Changed();
  // The install run holds this thread, so messages are pumped after each change to let the window
  // draw the new check mark before the next task starts.
  PumpMessages();
  if (context.forceModules)
    MONITOR_ADD_TRACE("Installing the modules of [%s]: not supported on this platform",
                      infPath.c_str());
  done[1] = true;
  Changed();
  PumpMessages();
  MONITOR_ADD_TRACE("Registering the control of [%s]: not supported on this platform",
                    context.mainDir.c_str());
  done[2] = true;
  Changed();
  PumpMessages();
  return true;
}

// --- Extro ----------------------------------------------------------------------------------

void CPageExtro::Init(SetupContext& context) {
  text = WithProduct("The %s application has been succesfully installed on your computer !",
                     context.productName);
  step1 = WithProduct("1. Go to the %s program folder.", context.productName);
  step2 = WithProduct("2. Double click the %s program icon.", context.productName);
  // Goes back to the script by its path, through the same function that serves callers without a
  // page.
  contacts = ContactAddresses(context.scriptPath);
}

}  // namespace vx::setup
