#include "app/core/AppProfile.h"

#include "platform/RegistryStore.h"

namespace {

MString& ProfileKey() {
  static MString key;
  return key;
}

// The key of `section` below the profile key; empty without a profile key or section.
MString SectionKey(const char* section) {
  MString key;
  if (ProfileKey().GetLength() == 0 || section == nullptr || *section == '\0') return key;
  key = ProfileKey();
  key += "\\";
  key += section;
  return key;
}

}  // namespace

void SetRegistryKey(const char* company) {
  MString name;
  name.LoadString(kAppNameStringId);
  MString& key = ProfileKey();
  key = "Software\\";
  key += company ? company : "";
  key += "\\";
  key += name;
}

const char* GetProfileKey() { return ProfileKey().c_str(); }

MString GetProfileString(const char* section, const char* entry, const char* fallback) {
  MString value;
  value = fallback ? fallback : "";
  const MString key = SectionKey(section);
  if (key.GetLength() > 0) value.ReadRegistryValue(HKEY_CURRENT_USER, key.c_str(), entry);
  return value;
}

bool WriteProfileString(const char* section, const char* entry, const char* value) {
  const MString key = SectionKey(section);
  if (key.GetLength() == 0) return false;
  return vx::platform::WriteRegistryValue(HKEY_CURRENT_USER, key.c_str(), entry, value);
}
