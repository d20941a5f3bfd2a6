#pragma once
// The install commands: copy a file (with its menu entry and desktop link), copy a directory
// tree, back up a file, create the program folder, add an INI value, add a registry value.
// The pages build them from the script's values or the user's entries and queue them in the
// six lists of the installer state (SetupContext); the install run pre-processes and processes
// each list in a fixed order. Each command records what it created in the uninstall log and
// reports its outcome to the debug monitor.
//
// Every write lands below the main or the data directory (menu entries and links in their two
// places): the target's parent directory is resolved to its real path before anything is
// written, and file contents go through the replacing file.
#include <cstdint>
#include <string>

#include "platform/RegistryStore.h"

namespace vx::setup {

struct SetupContext;

class CSetupCommand {
 public:
  virtual ~CSetupCommand() = default;

  // Splits a script value into fields and hands each to SetField → false for an empty value.
  // A comma where a field would begin is skipped; blanks before a field are skipped; a field
  // starting with a double quote runs to the next one (commas allowed), anything else to the
  // next comma; blanks before the end are removed, and a field without an end keeps the rest of
  // the value unchanged. Text between a closing quote and the next comma is ignored.
  bool ParseFields(const std::string& value);

  // Resolves the paths; default true.
  virtual bool PreProcess(SetupContext& context, uint32_t index);
  // Carries the command out → false when it failed (the run stops).
  virtual bool Process(SetupContext& context, uint32_t index) = 0;
  // Stores field i of a parsed value; default ignores it.
  virtual void SetField(uint32_t index, const std::string& text);

  bool log = true;
  bool showErrors = true;
  int32_t targetKind = 0;  // 0: below the main directory; 1: below the data directory

 private:
  // Reads field `index` from `position` → the position after it.
  size_t ParseField(const std::string& value, uint32_t index, size_t position);
};

class CFileCommand : public CSetupCommand {
 public:
  bool PreProcess(SetupContext& context, uint32_t index) override;
  bool Process(SetupContext& context, uint32_t index) override;
  void SetField(uint32_t index, const std::string& text) override;

  // Copies source to target: creates the missing directories (logged), asks before replacing
  // a file the user owns (one the earlier log does not list) or a read-only one, writes through
  // the replacing file with the source's permission bits and times, logs the target. A new
  // target is not synced here: the run syncs the file system at its end; a replaced one is.
  bool CopyFile(SetupContext& context);
  // The menu entry "<program folder>/<folderLink>.desktop"; never fails the command unless its
  // log entry cannot be written.
  bool CreateFolderLink(SetupContext& context);
  // The desktop link "<desktop>/<desktopLink>.desktop" when desktop icons were chosen.
  bool CreateDesktopLink(SetupContext& context);

  uint8_t flag = 0;
  std::string text, folderLink, desktopLink;
  std::string sourcePart, targetPart;  // relative parts of the script (backslashes allowed)
  std::string source, target;          // full paths after PreProcess
  bool fullPaths = false;              // source and target are set (queued by a tree copy)

 private:
  bool CreateLink(SetupContext& context, const std::string& folder, const std::string& name,
                  bool desktop);

  bool copied_ = false;  // the last CopyFile wrote the target (false: the user's file kept)
};

class CDirCommand : public CSetupCommand {
 public:
  // Copies the tree of the source part to the target part → false when the target lies in
  // the source tree (the copy would never end) or ExpandTree fails.
  bool Process(SetupContext& context, uint32_t index) override;
  void SetField(uint32_t index, const std::string& text) override;
  // Creates `target` (the levels made are logged) and queues a file command for every regular
  // file of `source`, recursing into subdirectories; names are taken verbatim; symbolic links
  // are skipped and traced. False when the target cannot be created or confined or `source`
  // cannot be read.
  bool ExpandTree(SetupContext& context, const std::string& source, const std::string& target);

  int32_t mode = 3;
  uint8_t flag = 1;
  std::string text, sourcePart, targetPart;
};

class CBackupCommand : public CSetupCommand {
 public:
  CBackupCommand() { showErrors = false; }
  // source = the script's path with its placeholders expanded; target = source's directory +
  // backup folder name + source's name.
  bool PreProcess(SetupContext& context, uint32_t index) override;
  // The script's path with its placeholders expanded, normalised (empty when relative).
  std::string ResolvedSource(const SetupContext& context) const;
  // Copies silently; a missing source ends the command successfully; logs the pair.
  bool Process(SetupContext& context, uint32_t index) override;

  std::string sourcePart;  // as the script gives it ("%sys%\\x.so")
  std::string source, target;
};

class CFolderCommand : public CSetupCommand {
 public:
  void SetPath(const std::string& text) { path = text; }
  // Creates the program folder (each level made is logged) below the programs directory.
  bool Process(SetupContext& context, uint32_t index) override;

  std::string path;
};

class CIniCommand : public CSetupCommand {
 public:
  // Mode 1: expands the placeholders, writes the value, traces and logs it; a failed write is
  // only traced. Other modes do nothing.
  bool Process(SetupContext& context, uint32_t index) override;
  void SetField(uint32_t index, const std::string& text) override;

  int32_t mode = 1;
  std::string file, section, key, value;
};

class CRegistryCommand : public CSetupCommand {
 public:
  // Writes data as the string value, traces it and logs the item whatever the write gave; the
  // result is the write's (and the log's).
  bool Process(SetupContext& context, uint32_t index) override;

  RegistryRoot root = HKEY_LOCAL_MACHINE;
  std::string key, valueName, data;
  uint8_t removeFlag = 0;
};

// True when `text` is "Yes" in any case.
bool IsYes(const std::string& text);

// The pre-pass of the install run: false, with `refused` naming the part, when a command would
// write outside the places the user chose — a file or directory part that is absolute, has a
// drive or climbs with "..", a link name that is not one component, a program folder outside
// the programs directory, an INI file or a backup outside the main and data directories, or a
// command whose directory is empty. Nothing is written.
bool CheckCommandPaths(const SetupContext& context, std::string* refused);

// The first occurrence of "%main%", "%data%", "%sys%", "%win%" and "%prog%" in `text`, in that
// order, replaced by the directories of `context` (without trailing '/').
std::string ExpandPlaceholders(const SetupContext& context, const std::string& text);

}  // namespace vx::setup
