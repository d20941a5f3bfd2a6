/*
 * Parses the commands of an installation and carries them out. ParseFields cuts a script value
 * into fields and hands each to the command's SetField; later PreProcess works out full paths and
 * Process does the writing. A directory command copies no files itself but appends a file command
 * for each regular file it finds, so directories have to be processed before files. Target paths
 * are checked against the directories allowed for them, and what gets created is recorded in the
 * context's uninstall log. CheckCommandPaths goes over the queues beforehand, so a bad path is
 * refused before anything is written.
 */
#include "setup/SetupCommand.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "platform/FileSystem.h"
#include "platform/PrivateProfile.h"
#include "platform/ReplacingFile.h"
#include "setup/SetupContext.h"
#include "setup/SetupMonitor.h"
#include "setup/SetupPaths.h"

namespace vx::setup {
namespace {

constexpr size_t kCopyBlock = 64 * 1024;

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Returns false so that callers can return its result directly; an entry that can't be logged ends
// the run.
bool LogFailed(const SetupContext& context) {
  MessageBoxF(MB_OK | MB_ICONSTOP, "Could not write the uninstall log '%s'.",
              context.logPath.c_str());
  MONITOR_ADD_REPORT(false, "Writing the uninstall log [%s]", context.logPath.c_str());
  return false;
}

// Logs the levels `created` that lie at or below one of `roots` as directories, or strictly
// below the programs directory as folders (the programs directory is the desktop's, not ours).
bool LogCreated(SetupContext& context, const std::vector<std::string>& created,
                const std::vector<std::string>& roots, bool folders) {
  // With root /opt/app and new levels /opt, /opt/app and /opt/app/bin, /opt is passed over and the
  // other two are logged. With folders set, the root itself is left out too, so just /opt/app/bin
  // remains.
  for (const std::string& level : created) {
    bool below = false;
    for (const std::string& root : roots)
      below = below || (!root.empty() && IsAtOrBelow(level, root) &&
                        !(folders && NormalizePath(level) == NormalizePath(root)));
    if (!below) continue;
    if (!(folders ? context.log.AddFolder(level) : context.log.AddDir(level)))
      return LogFailed(context);
  }
  return true;
}

// Creates the directory `dir` of a target, logging the levels made below the write roots.
bool CreateTargetDirectory(SetupContext& context, const std::string& dir, bool log) {
  std::vector<std::string> created;
  if (!CreateDirectories(dir, created)) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "Could not create the directory '%s'.", dir.c_str());
    return false;
  }
  return !log || LogCreated(context, created, context.WriteRoots(), false);
}

bool Outside(const char* what, const std::string& path) {
  MessageBoxF(MB_OK | MB_ICONSTOP,
              "The %s '%s' lies outside the directories chosen for the installation.", what,
              path.c_str());
  MONITOR_ADD_REPORT(false, "Confining %s [%s]", what, path.c_str());
  return false;
}

// Copies `from` (open) into the replacing file `to` (open) → true when every byte was moved.
bool CopyStream(std::FILE* from, std::FILE* to) {
  // Not filled first: every file of a tree copy takes a block.
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kCopyBlock);
  // A short read means end of file or an error, and ferror tells them apart. A file of exactly 128
  // KiB fills two blocks; the third read returns 0, nothing is written and the loop ends.
  while (true) {
    size_t n = std::fread(block.get(), 1, kCopyBlock, from);
    if (n && std::fwrite(block.get(), 1, n, to) != n) return false;
    if (n < kCopyBlock) return !std::ferror(from);
  }
}

// utimensat expects the access time first, then the modification time. A failure is only traced,
// since the contents are already in place.
void SetTimes(const std::string& path, const struct stat& source) {
  struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    MONITOR_ADD_REPORT(false, "Setting file time");
}

}  // namespace

// Ignores case but wants the whole word: "YES" counts, while "y" or "yes " with a blank doesn't.
bool IsYes(const std::string& text) { return strcasecmp(text.c_str(), "yes") == 0; }

// Reads the script file anew for each value. Callers take an empty result as a missing entry,
// which is how the numbered lists find their end.
std::string SetupContext::Script(const char* section, const std::string& key) const {
  MString value;
  value.ReadProfileString(scriptPath.c_str(), section, key.c_str());
  return value.c_str();
}

void SetupContext::ClearCommands() {
  folders.clear();
  dirs.clear();
  backups.clear();
  files.clear();
  registry.clear();
  inis.clear();
  log.Reset();
}

// --- fields ---------------------------------------------------------------------------------

bool CSetupCommand::ParseFields(const std::string& value) {
  if (value.empty()) return false;
  uint32_t index = 0;
  size_t position = 0;
  // Commas are skipped without using up an index, so in "a,,b" the b is field 1, not 2. A field is
  // left empty with a blank or a pair of quotes: "a, ,b" gives "a", "" and "b". Each ParseField
  // call moves forward by at least one character, so the loop ends.
  while (position < value.size()) {
    if (value[position] == ',') {
      ++position;
      continue;
    }
    position = ParseField(value, index++, position);
  }
  return true;
}

// Reads one field and returns the position of the comma after it, or the length of the value when
// none follows. Quotes let a field hold commas, and anything between the closing quote and the
// next comma is dropped.
size_t CSetupCommand::ParseField(const std::string& value, uint32_t index, size_t position) {
  while (position < value.size() && value[position] == ' ') ++position;
  std::string text;
  size_t next;
  if (position < value.size() && value[position] == '"') {
    size_t close = value.find('"', position + 1);
    if (close == std::string::npos) {
      // Without a closing quote the field runs to the end of the value, commas included.
      text = value.substr(position + 1);
      next = value.size();
    } else {
      text = TrimTrailingBlanks(value.substr(position + 1, close - position - 1));
      next = value.find(',', close + 1);
      if (next == std::string::npos) next = value.size();
    }
  } else {
    size_t comma = value.find(',', position);
    if (comma == std::string::npos) {
      text = value.substr(position);
      next = value.size();
    } else {
      text = TrimTrailingBlanks(value.substr(position, comma - position));
      next = comma;
    }
  }
  SetField(index, text);
  return next;
}

bool CSetupCommand::PreProcess(SetupContext&, uint32_t) { return true; }
void CSetupCommand::SetField(uint32_t, const std::string&) {}

// --- file -----------------------------------------------------------------------------------

void CFileCommand::SetField(uint32_t index, const std::string& value) {
  switch (index) {
    // The file keeps its relative path: the same part is joined to the source directory and to the
    // target root.
    case 0: sourcePart = targetPart = value; break;
    case 1: text = value; break;
    case 2: folderLink = value; break;
    case 3: desktopLink = value; break;
    case 4: flag = IsYes(value) ? 1 : 0; break;
    default: break;
  }
}

bool CFileCommand::PreProcess(SetupContext& context, uint32_t) {
  // Commands made by ExpandTree carry finished paths, which joining would overwrite.
  if (!fullPaths) {
    source = JoinPath(context.sourceDir, sourcePart);
    target = JoinPath(context.TargetRoot(targetKind), targetPart);
  }
  return true;
}

bool CFileCommand::Process(SetupContext& context, uint32_t) {
  if (!CopyFile(context)) return false;
  // A file of the user's that was kept gets no links of ours.
  if (!copied_) return true;
  return CreateFolderLink(context) && CreateDesktopLink(context);
}

// Copies source to target and sets copied_ once the new file is in place and logged. It also
// returns true without copying when the user keeps an existing file, or when showErrors is off and
// a file can't be opened, so callers must look at copied_ to know what happened.
bool CFileCommand::CopyFile(SetupContext& context) {
  copied_ = false;
  if (target.empty() || !IsEntryConfined(target, context.WriteRoots()))
    return Outside("target file", target.empty() ? targetPart : target);
  std::string dir = ParentPath(target);
  if (!vx::platform::IsDirectory(dir.c_str()) && !CreateTargetDirectory(context, dir, log))
    return false;
  // The first check may have run before the parent directory existed, so it's repeated on the path
  // as it now is on disk.
  if (!IsEntryConfined(target, context.WriteRoots())) return Outside("target file", target);

  struct stat existing;
  const bool replacing = lstat(target.c_str(), &existing) == 0;
  if (replacing) {
    if (S_ISDIR(existing.st_mode)) {
      WarningBox("Could not open the target file '%s'.\nPlease verify whether the target "
                 "directory is valid.", target.c_str());
      return false;
    }
    // Files recorded by an earlier installation are replaced without asking. For others the preset
    // button is No, and keeping the file counts as success, so the run goes on.
    if (!context.log.WasInstalledBefore(target) &&
        MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                    "The file '%s' already exists.\nDo you want to overwrite this file ?",
                    target.c_str()) != IDYES) {
      MONITOR_ADD_REPORT(true, "Keeping the existing file [%s]", target.c_str());
      return true;
    }
    if (S_ISLNK(existing.st_mode)) {
      // The replacing file would write where the link points: the link itself goes.
      if (unlink(target.c_str()) != 0) {
        WarningBox("Could not open the target file '%s'.\nPlease verify whether the target "
                   "directory is valid.", target.c_str());
        return false;
      }
    } else if (!(existing.st_mode & S_IWUSR)) {
      if (MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                      "The file '%s' already exists and is marked as read-only.\nDo you want "
                      "to overwrite this file ?", target.c_str()) != IDYES)
        return false;
      // Adds the owner's write bit and leaves the other permissions: 0444 becomes 0644.
      if (chmod(target.c_str(), (existing.st_mode & 07777) | S_IWUSR) != 0) {
        MessageBoxF(MB_OK | MB_ICONSTOP, "Could not reset the read-only flag of file '%s' !",
                    target.c_str());
        return false;
      }
    }
  }

  struct stat info;
  bool haveInfo = stat(source.c_str(), &info) == 0;
  if (!haveInfo) MONITOR_ADD_REPORT(false, "Requesting file time");
  std::FILE* in = vx::platform::IsRegularFile(source.c_str())
                      ? vx::platform::OpenFile(source.c_str(), "rb")
                      : nullptr;
  if (!in) {
    if (!showErrors) return true;
    WarningBox("Could not open the source file '%s'.\nPlease verify whether the source "
               "directory is valid.", source.c_str());
    return false;
  }
  mode_t mode = haveInfo ? (info.st_mode & 07777) : 0644;
  vx::platform::ReplacingFile out;
  if (!out.Open(target.c_str(), true, mode, vx::platform::ReplacingFile::SpecialTarget::kRefuse)) {
    std::fclose(in);
    if (!showErrors) return true;
    WarningBox("Could not open the target file '%s'.\nPlease verify whether the target "
               "directory is valid.", target.c_str());
    return false;
  }
  // A new file has no earlier version to protect: the run syncs all of them together at its
  // end (CPageCopy::CommitPage). A replaced file is synced before it takes the old one's place.
  if (!replacing) out.DeferSync();
  // Permissions are set on the open stream before Commit, so the finished file has them from the
  // start.
  bool ok = CopyStream(in, out.Stream()) && fchmod(fileno(out.Stream()), mode) == 0;
  std::fclose(in);
  // A copy that broke off must not reach Commit, so the output is abandoned and ok stays false.
  ok = ok ? out.Commit() : (out.Abandon(), false);
  MONITOR_ADD_REPORT(ok, "Copy file from [%s] to [%s]", source.c_str(), target.c_str());
  if (!ok) return false;
  // Comes after the commit because writing would change the times again.
  if (haveInfo) SetTimes(target, info);
  if (log && !context.log.AddFile(target)) return LogFailed(context);
  copied_ = true;
  return true;
}

namespace {

void TraceLink(bool ok, bool desktop, const std::string& path) {
  if (desktop)
    MONITOR_ADD_REPORT(ok, "Link [%s] on desktop created.", path.c_str());
  else
    MONITOR_ADD_REPORT(ok, "Link [%s] created.", path.c_str());
}

}  // namespace

// A link is an extra: a refused path, a kept entry or a failed write is traced and the method
// still returns true. Just a link that was written but couldn't be logged stops the run.
bool CFileCommand::CreateLink(SetupContext& context, const std::string& folder,
                              const std::string& name, bool desktop) {
  std::string path = folder.empty() ? std::string() : folder + "/" + name + ".desktop";
  // The name becomes a file name, so it must be a single component; folder /menu and name Tool
  // give /menu/Tool.desktop.
  if (path.empty() || !IsSingleComponent(name) ||
      !IsEntryConfined(path, context.LinkPlaces())) {
    TraceLink(false, desktop, path.empty() ? name : path);
    return true;
  }
  struct stat existing;
  if (lstat(path.c_str(), &existing) == 0) {
    // An entry from elsewhere is left alone, and so is a directory, even if the log knows its
    // path.
    if (!context.log.WasInstalledBefore(path) || S_ISDIR(existing.st_mode)) {
      MONITOR_ADD_REPORT(false, "Keeping the existing link [%s]", path.c_str());
      return true;
    }
    if (S_ISLNK(existing.st_mode)) unlink(path.c_str());
  }
  std::string text = DesktopEntryText(name, text, target);
  vx::platform::ReplacingFile out;
  bool ok = out.Open(path.c_str(), false, 0644,
                     vx::platform::ReplacingFile::SpecialTarget::kRefuse) &&
            std::fwrite(text.data(), 1, text.size(), out.Stream()) == text.size() &&
            out.Commit();
  TraceLink(ok, desktop, path);
  if (ok && log && !context.log.AddLink(path)) return LogFailed(context);
  return true;
}

bool CFileCommand::CreateFolderLink(SetupContext& context) {
  if (folderLink.empty()) return true;
  return CreateLink(context, context.programFolder, folderLink, false);
}

bool CFileCommand::CreateDesktopLink(SetupContext& context) {
  if (!context.desktopIcons || desktopLink.empty()) return true;
  return CreateLink(context, context.desktopDir, desktopLink, true);
}

// --- directory ------------------------------------------------------------------------------

void CDirCommand::SetField(uint32_t index, const std::string& value) {
  switch (index) {
    // Falls through so that a field also presets the later texts: "docs" alone sets source, target
    // and text to docs, while "docs,manual" keeps the source and changes target and text to
    // manual.
    case 0: sourcePart = value; [[fallthrough]];
    case 1: targetPart = value; [[fallthrough]];
    case 2: text = value; break;
    case 3: flag = IsYes(value) ? 1 : 0; break;
    default: break;
  }
}

bool CDirCommand::Process(SetupContext& context, uint32_t) {
  const std::string source = JoinPath(context.sourceDir, sourcePart);
  const std::string target = JoinPath(context.TargetRoot(targetKind), targetPart);
  // A copy into its own tree would find every level it made and copy it again, without end.
  if (!source.empty() && !target.empty() &&
      IsAtOrBelow(ResolvePath(target), ResolvePath(source))) {
    WarningBox("The target directory '%s' lies inside the source directory '%s'.",
               target.c_str(), source.c_str());
    MONITOR_ADD_REPORT(false, "Reading directory [%s]", source.c_str());
    return false;
  }
  return ExpandTree(context, source, target);
}

// Calls itself for each subdirectory and queues the regular files it finds. Empty directories are
// created as well, since the target is made before the source is read.
bool CDirCommand::ExpandTree(SetupContext& context, const std::string& source,
                             const std::string& target) {
  const std::vector<std::string> roots = context.WriteRoots();
  if (target.empty() || !IsConfined(target, roots)) return Outside("target directory", target);
  if (!CreateTargetDirectory(context, target, log)) return false;
  if (!IsConfined(target, roots)) return Outside("target directory", target);
  DIR* dir = source.empty() ? nullptr : opendir(source.c_str());
  if (!dir) {
    WarningBox("Could not read the source directory '%s'.\nPlease verify whether the source "
               "directory is valid.", source.c_str());
    MONITOR_ADD_REPORT(false, "Reading directory [%s]", source.c_str());
    return false;
  }
  // The names are read and the directory closed before going deeper, so a deep tree doesn't hold
  // one open directory per level.
  std::vector<std::string> names;
  while (const struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir returns entries in no fixed order; sorting makes the copy order the same on each run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string from = source + "/" + name, to = target + "/" + name;
    struct stat info;
    if (lstat(from.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      MONITOR_ADD_REPORT(false, "Skipping the symbolic link [%s]", from.c_str());
    } else if (S_ISDIR(info.st_mode)) {
      if (!ExpandTree(context, from, to)) return false;
    } else if (S_ISREG(info.st_mode)) {
      CFileCommand file;
      file.targetKind = targetKind;
      file.source = from;
      file.target = to;
      // Tells PreProcess to keep the two paths set above. The text and the log setting come from
      // the directory command, so its files are shown and logged alike.
      file.fullPaths = true;
      file.text = text;
      file.log = log;
      context.files.push_back(std::move(file));
    } else {
      MONITOR_ADD_REPORT(false, "Skipping the special file [%s]", from.c_str());
    }
  }
  return true;
}

// --- backup ---------------------------------------------------------------------------------

std::string CBackupCommand::ResolvedSource(const SetupContext& context) const {
  return NormalizePath(NativePart(ExpandPlaceholders(context, sourcePart)));
}

bool CBackupCommand::PreProcess(SetupContext& context, uint32_t) {
  source = ResolvedSource(context);
  // The copy goes into the backup folder next to the original: /opt/app/a.ini becomes
  // /opt/app/Qorbck 1700000000/a.ini. An empty source gives an empty target.
  target = source.empty() ? std::string()
                          : ParentPath(source) + "/" + context.backupFolderName + "/" +
                                LastComponent(source);
  return true;
}

// An original that is missing, unreadable or can't be copied isn't an error and returns true. The
// run stops just for a path outside the roots, a directory that can't be made or a failed log
// entry.
bool CBackupCommand::Process(SetupContext& context, uint32_t) {
  const std::vector<std::string> roots = context.WriteRoots();
  if (!IsEntryConfined(source, roots)) return Outside("backup file", source);
  if (!IsEntryConfined(target, roots)) return Outside("backup copy", target);
  std::string dir = ParentPath(target);
  if (!vx::platform::IsDirectory(dir.c_str()) && !CreateTargetDirectory(context, dir, log))
    return false;
  // The first backup wins: if the same file is listed twice, the second command leaves the copy
  // alone.
  if (vx::platform::PathExists(target.c_str())) {
    MONITOR_ADD_REPORT(false, "Keeping the existing file [%s]", target.c_str());
    return true;
  }
  struct stat info;
  if (!vx::platform::IsRegularFile(source.c_str()) || stat(source.c_str(), &info) != 0)
    return true;
  std::FILE* in = vx::platform::OpenFile(source.c_str(), "rb");
  if (!in) return true;
  vx::platform::ReplacingFile out;
  if (!out.Open(target.c_str(), true, info.st_mode & 07777,
                vx::platform::ReplacingFile::SpecialTarget::kRefuse)) {
    std::fclose(in);
    return true;
  }
  bool ok = CopyStream(in, out.Stream());
  std::fclose(in);
  ok = ok ? out.Commit() : (out.Abandon(), false);
  MONITOR_ADD_REPORT(ok, "Copy file from [%s] to [%s]", source.c_str(), target.c_str());
  if (!ok) return true;
  SetTimes(target, info);
  if (!context.log.AddBackup(source, target)) return LogFailed(context);
  return true;
}

// --- folder ---------------------------------------------------------------------------------

bool CFolderCommand::Process(SetupContext& context, uint32_t) {
  // Menu folders have the programs directory as their sole root, not the write roots used for
  // files.
  if (path.empty() || !IsConfined(path, {context.programsDir}))
    return Outside("program folder", path);
  std::vector<std::string> created;
  bool existed = vx::platform::IsDirectory(path.c_str());
  bool ok = CreateDirectories(path, created);
  if (!existed) MONITOR_ADD_REPORT(ok, "Folder [%s] created.", path.c_str());
  if (!ok) {
    MessageBoxF(MB_OK | MB_ICONSTOP, "Could not create the program folder '%s'.", path.c_str());
    return false;
  }
  return !log || LogCreated(context, created, {context.programsDir}, true);
}

// --- INI ------------------------------------------------------------------------------------

void CIniCommand::SetField(uint32_t index, const std::string& text) {
  switch (index) {
    case 0: file = text; break;
    case 1: section = text; break;
    case 2: key = text; break;
    case 3: value = text; break;
    default: break;
  }
}

// Replaces the first occurrence of each placeholder, in table order. With main directory
// /opt/app/, "%main%/a.ini" becomes /opt/app/a.ini: the trailing slash goes, so the one in the
// text isn't doubled.
std::string ExpandPlaceholders(const SetupContext& context, const std::string& text) {
  const std::pair<const char*, const std::string*> places[] = {
      {"%main%", &context.mainDir},     {"%data%", &context.dataDir},
      {"%sys%", &context.systemDir},    {"%win%", &context.windowsDir},
      {"%prog%", &context.programFilesDir}};
  std::string result = text;
  for (const auto& [name, dir] : places) {
    size_t at = result.find(name);
    if (at == std::string::npos) continue;
    // A lone "/" stays as it is, because the loop below stops at one character.
    std::string value = *dir;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    result.replace(at, std::strlen(name), value);
  }
  return result;
}

bool CIniCommand::Process(SetupContext& context, uint32_t) {
  if (mode != 1) return true;
  // The file name alone is turned into a native path and confined; section, key and value are
  // written as plain text.
  std::string f = NativePart(ExpandPlaceholders(context, file));
  std::string s = ExpandPlaceholders(context, section), k = ExpandPlaceholders(context, key),
              v = ExpandPlaceholders(context, value);
  if (!IsEntryConfined(f, context.WriteRoots())) return Outside("INI file", f);
  bool ok = vx::platform::WritePrivateProfileString(f.c_str(), s.c_str(), k.c_str(), v.c_str());
  MONITOR_ADD_REPORT(ok, "Adding ini value [%s] to item [%s] under chapter [%s] to file [%s]",
                     v.c_str(), k.c_str(), s.c_str(), f.c_str());
  if (log && !context.log.AddIni("Add", v, k, s, f)) return LogFailed(context);
  return true;
}

// --- registry -------------------------------------------------------------------------------

bool CRegistryCommand::Process(SetupContext& context, uint32_t) {
  bool ok = vx::platform::WriteRegistryValue(root, key.c_str(), valueName.c_str(), data.c_str());
  MONITOR_ADD_REPORT(ok, "Adding registration item [%s] to [%s]", valueName.c_str(), key.c_str());
  if (!context.log.AddRegistry(root, key, valueName, removeFlag != 0)) return LogFailed(context);
  return ok;
}

// --- pre-pass -------------------------------------------------------------------------------

bool CheckCommandPaths(const SetupContext& context, std::string* refused) {
  // The first bad entry is handed to the caller, who names it to the user; refused may be null
  // when just the verdict matters.
  auto refuse = [&](const std::string& what) {
    if (refused) *refused = what;
    return false;
  };
  const std::vector<std::string> roots = context.WriteRoots();
  // The main directory must be absolute, as a relative one would depend on the current directory
  // of the process.
  if (context.mainDir.empty() || context.mainDir[0] != '/') return refuse(context.mainDir);
  for (const CFileCommand& file : context.files) {
    // Files with full paths come from ExpandTree, which has already confined their target
    // directory.
    if (file.fullPaths) continue;
    if (!IsRelativePart(file.sourcePart)) return refuse(file.sourcePart);
    if (!IsRelativePart(file.targetPart)) return refuse(file.targetPart);
    if (context.TargetRoot(file.targetKind).empty()) return refuse(file.targetPart);
    if (!file.folderLink.empty() && !IsSingleComponent(file.folderLink))
      return refuse(file.folderLink);
    if (!file.desktopLink.empty() && !IsSingleComponent(file.desktopLink))
      return refuse(file.desktopLink);
  }
  for (const CDirCommand& dir : context.dirs) {
    if (!IsRelativePart(dir.sourcePart)) return refuse(dir.sourcePart);
    if (!IsRelativePart(dir.targetPart)) return refuse(dir.targetPart);
    if (context.TargetRoot(dir.targetKind).empty()) return refuse(dir.targetPart);
  }
  // For /menu/Tools below /menu, the part after the root and its slash is "Tools" and must be a
  // relative part. The min keeps substr from throwing when the path is the programs directory
  // itself.
  for (const CFolderCommand& folder : context.folders)
    if (context.programsDir.empty() || !IsAtOrBelow(folder.path, context.programsDir) ||
        !IsRelativePart(folder.path.substr(std::min(folder.path.size(),
                                                    context.programsDir.size() + 1))))
      return refuse(folder.path);
  // Resolved by the same method as later in PreProcess, so the check and the copy agree on the
  // path; the refusal names the text from the script.
  for (const CBackupCommand& backup : context.backups)
    if (!IsEntryConfined(backup.ResolvedSource(context), roots)) return refuse(backup.sourcePart);
  for (const CIniCommand& ini : context.inis) {
    // The script may use placeholders, so the file is judged by the path that Process will write
    // to.
    std::string file = NativePart(ExpandPlaceholders(context, ini.file));
    if (!IsEntryConfined(file, roots)) return refuse(ini.file);
  }
  return true;
}

}  // namespace vx::setup
