#pragma once
// The program's settings file and the directories its file dialogs start in.
//
// Every setting of the program's own lives in "quorvand.ini" in the program's directory (the
// directory of the running executable); GetSettingsFilePath is the one look-up of that
// directory for every reader and writer of the file. Three directories are kept:
//   - the start directory: the current directory when the program started;
//   - the working directory: section "Vexora", key "WorkingDirectory" of the settings file, used
//     only when the program was started from its own directory;
//   - the project directory: the directory of the open project, empty when none is open.
//
// Also kept here is the Unload2D flag (section "Vexora", key "Unload2D"): whether image data
// is unloaded when a view switches to 3D. It is true at program load.
//
// Single-threaded: the values are the program's, set during start-up and by the document.
#include "foundation/MFileName.h"
#include "foundation/MString.h"

// The settings file's name and its section of the program's own settings.
inline constexpr const char* kSettingsFileName = "quorvand.ini";
inline constexpr const char* kSettingsSection = "Vexora";

// Sets `path` to the program's directory with no file name → false, `path` empty, when the
// program's own path cannot be found. Callers set the file name ("quorvand.ini").
bool GetSettingsFilePath(MFileName& path);
// The full path of the file `name` in the program's directory; empty when that directory
// cannot be found or the path would be too long.
MString GetSettingsFile(const char* name = kSettingsFileName);

// The start directory becomes `path` (a directory), or the process's current directory when
// null.
void SetStartDirectory(const char* path);
// The project directory becomes `path`; null clears it.
void SetProjectDirectory(const char* path);

// The "WorkingDirectory" setting as a directory, or a copy of the start directory when the
// setting is absent or empty.
void ReadWorkingDirectory(MFileName& directory);
// ReadWorkingDirectory when the start directory is the program's directory (one trailing
// separator aside), else the start directory.
void GetWorkingDirectory(MFileName& directory);
// The project directory when one is set, else GetWorkingDirectory.
void GetDialogDirectory(MFileName& directory);

// The Unload2D flag.
bool GetUnload2D();
void SetUnload2D(bool unload);
// The start-up reading of the flag from the settings file at `settingsFile`: a non-empty value
// sets it to whether the value is "Yes" in any case; a missing or empty value leaves it.
void ReadUnload2DAtStart(const char* settingsFile);
