/*
 * Loads and stores preference keys in a settings file; reading falls back to GetWorkingDirectory,
 * and writing reports failure through an optional message.
 */
#include "app/PreferencesSettings.h"

#include "app/AppSettings.h"
#include "foundation/MFileName.h"
#include "platform/PrivateProfile.h"

MString ReadPreferencesDirectory(const char* settingsFile) {
  MString value;
  // A null or empty path skips the lookup, and an empty stored value counts as absent, so each of
  // these reaches the fallback below.
  if (settingsFile != nullptr && *settingsFile != '\0' &&
      value.ReadProfileString(settingsFile, kSettingsSection, "WorkingDirectory") &&
      value.GetLength() > 0) {
    return value;
  }
  MFileName directory;
  GetWorkingDirectory(directory);
  value = directory.GetDirectoryPath(true);
  return value;
}

bool WritePreferences(const char* settingsFile, const char* directory, bool unload2D,
                      MString* error) {
  const char* file = settingsFile != nullptr ? settingsFile : "";
  // The second key is written only after the first succeeds, so a failed directory write leaves
  // Unload2D untouched.
  if (vx::platform::WritePrivateProfileString(file, kSettingsSection, "WorkingDirectory",
                                              directory != nullptr ? directory : "") &&
      vx::platform::WritePrivateProfileString(file, kSettingsSection, "Unload2D",
                                              unload2D ? "Yes" : "No")) {
    return true;
  }
  if (error != nullptr) error->Format("The preferences could not be written to %s.", file);
  return false;
}
