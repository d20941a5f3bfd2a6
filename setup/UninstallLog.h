#pragma once
// The uninstall log "UnInstall.ini": what the installer created, for the uninstaller.
//
// Format (an INI file the profile functions read): [Target] Name (the product), MainDir and
// DataDir (the two directories the removal is confined to); [Components] File<n>, Dir<n>,
// Folder<n>, Link<n> (full paths) and INIAdd<n> ("value, key, section, file"); [Registry]
// Item<n> ("root, key, value name, Yes|No"); [Backup] Item<n> ("file, copy"); n counts from 0
// per family. Path values are written in double quotes, so the reader gives them back whole
// (blanks at either end included). A hand-added [General] Debug is kept.
//
// Writing: Open writes the whole log once through the replacing file — the entries of an
// earlier log in the same place that still exist and lie where the uninstaller removes
// anything, renumbered densely, then the new [Target] — and every later entry is appended and
// flushed at once (a section header is repeated when the section changes; the profile reader
// joins repeated sections), so each entry costs its own line only. A path logged before (in
// the earlier log or in this run) is not logged twice. An entry that cannot be written leaves
// its counter unchanged and returns false: the caller fails, so no gap can end the
// uninstaller's reading early.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"

namespace vx::setup {

inline constexpr const char* kUninstallLogName = "UnInstall.ini";
// The uninstaller's wizard picture, installed beside it.
inline constexpr const char* kUninstallPictureName = "UnInstall.bmp";

// The families of a log, as the uninstaller reads them.
struct UninstallLogContents {
  std::string name, mainDir, dataDir;
  bool debug = false;
  std::vector<std::string> files, dirs, folders, links;
  std::vector<std::string> inis, registry, backups;
};

// Reads the log at `path` → false when it cannot be read. Each family is read from 0 upwards
// until the first missing number.
bool ReadUninstallLog(const std::string& path, UninstallLogContents& contents);

class UninstallLog {
 public:
  UninstallLog() = default;
  ~UninstallLog();
  UninstallLog(const UninstallLog&) = delete;
  UninstallLog& operator=(const UninstallLog&) = delete;

  // All counters to 0, the file closed; nothing is written.
  void Reset();

  // Starts the log at `path` for `product` installing to `mainDir` and `dataDir`, merging an
  // earlier log there (see above; entries outside `mainDir`, `dataDir` and `linkPlaces` are
  // dropped). False, with `error` set and nothing written, when the earlier log names another
  // product or the file cannot be written.
  bool Open(const std::string& path, const std::string& product, const std::string& mainDir,
            const std::string& dataDir, const std::vector<std::string>& linkPlaces,
            std::string* error);
  bool IsOpen() const { return stream_ != nullptr; }
  const std::string& Path() const { return path_; }

  bool AddFile(const std::string& path);
  bool AddDir(const std::string& path);
  bool AddFolder(const std::string& path);
  bool AddLink(const std::string& path);
  bool AddIni(const char* mode, const std::string& value, const std::string& key,
              const std::string& section, const std::string& file);
  // Only the six named roots are logged; another root writes nothing and returns true.
  bool AddRegistry(RegistryRoot root, const std::string& key, const std::string& valueName,
                   bool removeFlag);
  bool AddBackup(const std::string& file, const std::string& copy);

  // True when the earlier log at Open listed `path` as a File or Link.
  bool WasInstalledBefore(const std::string& path) const { return before_.count(path) != 0; }

  uint32_t Files() const { return counts_[kFiles]; }
  uint32_t Dirs() const { return counts_[kDirs]; }

 private:
  enum Family { kDirs, kLinks, kFiles, kFolders, kBackups, kRegistry, kIni, kFamilies };
  bool Append(const char* section, const std::string& key, const std::string& value);
  bool AddPath(Family family, const char* prefix, const std::string& path);

  std::FILE* stream_ = nullptr;
  std::string path_;
  std::string section_;  // the section the last line belongs to
  uint32_t counts_[kFamilies] = {};
  std::set<std::string> logged_;  // "<family>:<path>" of File, Dir, Folder and Link entries
  std::set<std::string> before_;
};

}  // namespace vx::setup
