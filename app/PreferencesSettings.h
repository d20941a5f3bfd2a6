#pragma once
// What the Preferences dialog reads and writes, without its window: the "WorkingDirectory" and
// "Unload2D" settings of section "Vexora" of the program's settings file.
#include "foundation/MString.h"

// The working directory the dialog shows: the "WorkingDirectory" setting of the settings file at
// `settingsFile`, or GetWorkingDirectory when the setting is absent or empty.
MString ReadPreferencesDirectory(const char* settingsFile);

// Writes "WorkingDirectory" = `directory` and "Unload2D" = "Yes" or "No" into section "Vexora" of
// the settings file at `settingsFile` → false with `error` naming the file and what failed when
// either cannot be written (a key written before the failure stays written).
bool WritePreferences(const char* settingsFile, const char* directory, bool unload2D,
                      MString* error);
