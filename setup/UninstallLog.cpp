/*
 * Turns the uninstall log into lists of entry texts for the uninstaller and writes the same file
 * while an install runs. Open builds the merged text of an earlier log in memory, commits it and
 * then reopens the file for appending, so the Add methods succeed only after a successful Open.
 * They share one counter per family, the section of the last line and the set of logged paths. A
 * counter moves only after its line was written and flushed, which keeps the numbers dense for the
 * reader.
 */
#include "setup/UninstallLog.h"

#include <sys/stat.h>

#include <cinttypes>
#include <map>

#include "platform/PrivateProfile.h"
#include "platform/ReplacingFile.h"
#include "setup/SetupPaths.h"

namespace vx::setup {
namespace {

using Section = std::map<std::string, std::string>;  // lower-case key -> value

// Folds the ASCII letters only, without the locale, so bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// emplace leaves an existing key alone, so of two keys that differ only in case or are repeated,
// the first one read wins.
bool ReadSection(const std::string& path, const char* name, Section& section) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (!vx::platform::ReadPrivateProfileSection(path.c_str(), name, entries)) return false;
  for (auto& [key, value] : entries) section.emplace(Lower(key), std::move(value));
  return true;
}

// A missing key and an empty value both give an empty text; Family relies on this to find its end.
std::string Get(const Section& section, const std::string& key) {
  auto it = section.find(Lower(key));
  return it == section.end() ? std::string() : it->second;
}

// Counts up until the first number that is missing or empty: with File0, File1 and File3 the
// result holds two values and File3 is not reached. This is why writers must number without gaps.
std::vector<std::string> Family(const Section& section, const char* prefix) {
  std::vector<std::string> values;
  for (uint32_t n = 0;; ++n) {
    std::string value = Get(section, prefix + std::to_string(n));
    if (value.empty()) return values;
    values.push_back(value);
  }
}

// A line break inside a value would end its line, and the rest would be read as a key or section
// of its own.
bool Writable(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

std::string Line(const std::string& key, const std::string& value) {
  return key + "=\"" + value + "\"\n";
}

// lstat does not follow links, so a link to a directory is no directory here and counts as a file
// entry instead.
bool IsDirectoryEntry(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFileEntry(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

bool ReadUninstallLog(const std::string& path, UninstallLogContents& contents) {
  Section target, general, components, registry, backup;
  // Only [Target] decides whether this is a log. The results of the other sections are ignored, so
  // an absent one just leaves its families empty, and on failure the caller's contents stay as
  // they were.
  if (!ReadSection(path, "Target", target)) return false;
  ReadSection(path, "General", general);
  ReadSection(path, "Components", components);
  ReadSection(path, "Registry", registry);
  ReadSection(path, "Backup", backup);
  contents = {};
  contents.name = Get(target, "Name");
  contents.mainDir = Get(target, "MainDir");
  contents.dataDir = Get(target, "DataDir");
  contents.debug = Lower(Get(general, "Debug")) == "yes";
  contents.files = Family(components, "File");
  contents.dirs = Family(components, "Dir");
  contents.folders = Family(components, "Folder");
  contents.links = Family(components, "Link");
  contents.inis = Family(components, "INIAdd");
  contents.registry = Family(registry, "Item");
  contents.backups = Family(backup, "Item");
  return true;
}

UninstallLog::~UninstallLog() { Reset(); }

// With stream_ null again, Append refuses every entry, so after an Open that failed nothing more
// can be logged.
void UninstallLog::Reset() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  path_.clear();
  section_.clear();
  for (uint32_t& count : counts_) count = 0;
  logged_.clear();
  before_.clear();
}

bool UninstallLog::Open(const std::string& path, const std::string& product,
                        const std::string& mainDir, const std::string& dataDir,
                        const std::vector<std::string>& linkPlaces, std::string* error) {
  Reset();
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (!Writable(product) || !Writable(mainDir) || !Writable(dataDir))
    return fail("The uninstall log cannot hold a line break.");
  UninstallLogContents old;
  bool hadLog = ReadUninstallLog(path, old);
  // The names are compared without ASCII case, and an earlier log without a name is taken over by
  // the new product.
  if (hadLog && !old.name.empty() && Lower(old.name) != Lower(product))
    return fail("The directory '" + ParentPath(path) + "' holds the installation of " + old.name +
                ".\nPlease select a different target path.");

  std::string text;
  if (old.debug) text += "[General]\nDebug=Yes\n";
  text += "[Target]\n" + Line("Name", product) + Line("MainDir", mainDir) +
          Line("DataDir", dataDir);
  std::vector<std::string> roots = {mainDir, dataDir};
  std::string components;
  // Carries over the entries that are confined, still exist with the right kind and are not
  // repeated. The counter rises only for those: if the file of File1 is gone, the old File0,
  // File1, File2 become File0 and File1.
  auto keep = [&](Family family, const char* prefix, const std::vector<std::string>& values,
                  bool directory, const std::vector<std::string>& places) {
    for (const std::string& value : values) {
      if (!Writable(value) || !IsEntryConfined(value, places)) continue;
      if (directory ? !IsDirectoryEntry(value) : !IsFileEntry(value)) continue;
      if (!logged_.insert(std::to_string(family) + ":" + value).second) continue;
      // Files and links alone feed WasInstalledBefore; directories are merged without being
      // remembered there.
      if (!directory) before_.insert(value);
      components += Line(prefix + std::to_string(counts_[family]++), value);
    }
  };
  if (hadLog) {
    keep(kFiles, "File", old.files, false, roots);
    keep(kDirs, "Dir", old.dirs, true, roots);
    keep(kFolders, "Folder", old.folders, true, linkPlaces);
    keep(kLinks, "Link", old.links, false, linkPlaces);
    // INI entries are no paths, so they are carried over without the existence and confinement
    // tests.
    for (const std::string& value : old.inis)
      components += Line("INIAdd" + std::to_string(counts_[kIni]++), value);
  }
  text += "[Components]\n" + components;
  section_ = "Components";
  // An empty family writes no header and leaves section_ alone, so section_ names the header that
  // really stands last in the text. Append depends on that to know whether it must write one.
  auto items = [&](const char* section, Family family, const std::vector<std::string>& values) {
    if (values.empty()) return;
    text += std::string("[") + section + "]\n";
    for (const std::string& value : values)
      text += Line("Item" + std::to_string(counts_[family]++), value);
    section_ = section;
  };
  items("Registry", kRegistry, old.registry);
  items("Backup", kBackups, old.backups);

  vx::platform::ReplacingFile file;
  if (!file.Open(path.c_str(), false) ||
      std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() || !file.Commit())
    return fail("Could not write the uninstall log '" + path + "' (" + file.SystemError() + ").");
  stream_ = std::fopen(path.c_str(), "a");
  if (!stream_) return fail("Could not open the uninstall log '" + path + "'.");
  path_ = path;
  return true;
}

// Header and entry go out in one write. section_ changes only after success, so after a failure
// the next call writes the header again. With Registry last, a new file entry is preceded by a
// [Components] line.
bool UninstallLog::Append(const char* section, const std::string& key, const std::string& value) {
  if (!stream_ || !Writable(value)) return false;
  std::string text;
  if (section_ != section) text = std::string("[") + section + "]\n";
  text += Line(key, value);
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() ||
      std::fflush(stream_) != 0) {
    std::clearerr(stream_);
    return false;
  }
  section_ = section;
  return true;
}

// The family is part of the id, so one path may stand both as a File and as a Link. A path already
// logged counts as success without a new line; paths are compared as given, not normalised.
bool UninstallLog::AddPath(Family family, const char* prefix, const std::string& path) {
  std::string id = std::to_string(family) + ":" + path;
  if (logged_.count(id)) return true;
  if (!Append("Components", prefix + std::to_string(counts_[family]), path)) return false;
  ++counts_[family];
  logged_.insert(id);
  return true;
}

bool UninstallLog::AddFile(const std::string& path) { return AddPath(kFiles, "File", path); }
bool UninstallLog::AddDir(const std::string& path) { return AddPath(kDirs, "Dir", path); }
bool UninstallLog::AddFolder(const std::string& path) { return AddPath(kFolders, "Folder", path); }
bool UninstallLog::AddLink(const std::string& path) { return AddPath(kLinks, "Link", path); }

// With the mode "Add" the keys become INIAdd0, INIAdd1 and so on, the prefix ReadUninstallLog
// collects.
bool UninstallLog::AddIni(const char* mode, const std::string& value, const std::string& key,
                          const std::string& section, const std::string& file) {
  if (!Append("Components", std::string("INI") + mode + std::to_string(counts_[kIni]),
              value + ", " + key + ", " + section + ", " + file))
    return false;
  ++counts_[kIni];
  return true;
}

bool UninstallLog::AddRegistry(RegistryRoot root, const std::string& key,
                               const std::string& valueName, bool removeFlag) {
  const char* rootName = vx::platform::RegistryRootName(root);
  if (!rootName || root == HKEY_PERFORMANCE_DATA) return true;
  char name[32];
  std::snprintf(name, sizeof name, "Item%" PRIu32, counts_[kRegistry]);
  if (!Append("Registry", name,
              std::string(rootName) + ", " + key + ", " + valueName + ", " +
                  (removeFlag ? "Yes" : "No")))
    return false;
  ++counts_[kRegistry];
  return true;
}

// Registry and Backup both use the key Item, but in different sections and with separate counters,
// so both start at Item0.
bool UninstallLog::AddBackup(const std::string& file, const std::string& copy) {
  char name[32];
  std::snprintf(name, sizeof name, "Item%" PRIu32, counts_[kBackups]);
  if (!Append("Backup", name, file + ", " + copy)) return false;
  ++counts_[kBackups];
  return true;
}

}  // namespace vx::setup
