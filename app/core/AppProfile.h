#pragma once
// The program's profile in the registry store: the per-user values the program keeps for
// itself (the recent files, window places), under HKEY_CURRENT_USER in the key
// "Software\<company>\<application name>", the application name being string resource 57344
// ("Vexora"). Until SetRegistryKey has run there is no profile key and every value counts as
// absent.
#include <cstdint>

#include "foundation/MString.h"

// String resource of the application's name.
inline constexpr uint32_t kAppNameStringId = 57344;

// The profile key becomes "Software\<company>\<application name>".
void SetRegistryKey(const char* company);
// The profile key; empty before SetRegistryKey.
const char* GetProfileKey();

// The text of `entry` in `section` of the profile, or `fallback` (null: "") when it is absent
// or there is no profile key.
MString GetProfileString(const char* section, const char* entry, const char* fallback);
// Sets `entry` in `section` of the profile to `value` → false when there is no profile key or
// the registry store cannot be written.
bool WriteProfileString(const char* section, const char* entry, const char* value);
