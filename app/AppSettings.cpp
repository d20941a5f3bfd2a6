/*
 * Builds paths beside the running program and keeps the directories and the Unload2D flag in one
 * shared Directories object. A dialog's directory is found by falling through: the project
 * directory, then the WorkingDirectory setting, then the start directory. The start directory is
 * the last resort, so SetStartDirectory has to run before the first query.
 */
#include "app/AppSettings.h"

#include <strings.h>

#include <string>

namespace {

struct Directories {
  MFileName start;
  MFileName project;
  bool unload2D = true;
};

// The function-local static is built on first use, so callers do not depend on the initialization
// order of globals.
Directories& Values() {
  static Directories values;
  return values;
}

}  // namespace

bool GetSettingsFilePath(MFileName& path) {
  MFileName program;
  if (!program.SetFromProgramPath() || !path.SetPath(program.GetDirectoryPath(true), true)) {
    path.Free();
    return false;
  }
  return true;
}

MString GetSettingsFile(const char* name) {
  MFileName path;
  MString text;
  if (name == nullptr || !GetSettingsFilePath(path)) return text;
  std::string full = path.GetDirectoryPath(true);
  if (full.empty()) return text;
  // The separator is added only when missing: "/opt/app" and "a.ini" give "/opt/app/a.ini", and so
  // does "/opt/app/".
  if (full.back() != '/') full += '/';
  full += name;
  if (full.size() > static_cast<size_t>(MFileName::kMaxPath)) return text;
  text = full.c_str();
  return text;
}

void SetStartDirectory(const char* path) {
  MFileName& start = Values().start;
  if (path != nullptr) {
    start.SetPath(path, true);
  } else if (!start.SetFromCurrentDirectory()) {
    start.Free();
  }
}

void SetProjectDirectory(const char* path) {
  MFileName& project = Values().project;
  // A refused path also clears the project, so dialogs fall back to the working directory rather
  // than to the previous project's.
  if (path == nullptr || !project.SetPath(path, true)) project.Free();
}

void ReadWorkingDirectory(MFileName& directory) {
  MString value;
  const MString settings = GetSettingsFile();
  if (settings.GetLength() > 0 &&
      value.ReadProfileString(settings.c_str(), kSettingsSection, "WorkingDirectory") &&
      directory.SetPath(value.c_str(), true)) {
    return;
  }
  directory = Values().start;
}

void GetWorkingDirectory(MFileName& directory) {
  MFileName program;
  // Only drive and directory take part in the match, with case significant.
  if (GetSettingsFilePath(program) &&
      program.Compare(Values().start,
                      MFileName::kDrive | MFileName::kDirectory | MFileName::kCaseSensitive)) {
    ReadWorkingDirectory(directory);
    return;
  }
  directory = Values().start;
}

void GetDialogDirectory(MFileName& directory) {
  if (!Values().project.IsEmpty()) {
    directory = Values().project;
    return;
  }
  GetWorkingDirectory(directory);
}

bool GetUnload2D() { return Values().unload2D; }

void SetUnload2D(bool unload) { Values().unload2D = unload; }

void ReadUnload2DAtStart(const char* settingsFile) {
  MString value;
  if (settingsFile == nullptr ||
      !value.ReadProfileString(settingsFile, kSettingsSection, "Unload2D")) {
    return;
  }
  // Any other non-empty value, such as "1" or "true", turns the flag off.
  Values().unload2D = strcasecmp(value.c_str(), "Yes") == 0;
}
