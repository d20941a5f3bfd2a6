/*
 * Loads the yes/no flags of SCSI device names from two profile files and saves the user's choices
 * back. At start the device list is filled first, then Apply overlays the defaults file, the user
 * file and the enable flags in that order. Saving works on a temporary copy that replaces the user
 * file by a rename, so a failed save leaves the old file in place.
 */
#include "import/MScsiDeviceSettings.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/AppSettings.h"
#include "foundation/MFileName.h"
#include "platform/FileSystem.h"
#include "platform/PrivateProfile.h"

namespace {

// The value of a name's key: 1 for "Yes", 0 for anything else, -1 when missing or empty.
int ReadFlag(const MString& path, const char* section, const char* key) {
  // An unknown settings path counts as a missing value, so the flag in the entry stays as it was.
  if (path.GetLength() == 0) return -1;
  char value[vx::platform::kProfileValueBufferSize];
  if (vx::platform::ReadPrivateProfileString(path.c_str(), section, key, "", value,
                                             sizeof value) == 0)
    return -1;
  return strcasecmp(value, "Yes") == 0 ? 1 : 0;
}

}  // namespace

MString MScsiDeviceSettings::FilePath(const char* name, const char* directory) {
  if (directory == nullptr) return GetSettingsFile(name);
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  MString text;
  text = path.c_str();
  return text;
}

bool MScsiDeviceSettings::TestDeviceName(const MScsiDeviceEntry& entry, MString* reason) {
  vx::platform::ScsiAddress address;
  // Cleared first, because an errno left by an earlier call would otherwise be reported as the
  // reason.
  errno = 0;
  if (MAspiLayer::OpenDosDevice(entry, address, true)) return true;
  // A name the system does not know as a SCSI device leaves no error of its own.
  const int error = errno != 0 ? errno : ENODEV;
  if (reason != nullptr) *reason = std::strerror(error);
  return false;
}

void MScsiDeviceSettings::LoadAtStart(const char* directory) {
  MAspiLayer::ScanDosDevices(false);
  Apply(MAspiLayer::GetDeviceEntries(), directory);
}

void MScsiDeviceSettings::Apply(std::vector<MScsiDeviceEntry>& entries, const char* directory) {
  const MString defaults = FilePath(kDefaultsFile, directory);
  const MString user = FilePath(kUserFile, directory);
  // The order decides the result: defaults access "No", user "Yes" and enable "No" set access to
  // 0, then 1, and SetEnable clears it again at the end.
  for (MScsiDeviceEntry& entry : entries) {
    const int access = ReadFlag(defaults, kAccessSection, entry.name.c_str());
    if (access >= 0) entry.access = uint8_t(access);
    const int chosen = ReadFlag(user, kAccessSection, entry.name.c_str());
    if (chosen >= 0) entry.access = uint8_t(chosen);
    const int enable = ReadFlag(defaults, kEnableSection, entry.name.c_str());
    if (enable >= 0) entry.SetEnable(uint8_t(enable));
  }
}

bool MScsiDeviceSettings::SaveDeviceList(const std::vector<MScsiDeviceEntry>& entries,
                                         MString* error, const char* directory) {
  const MString path = FilePath(kUserFile, directory);
  // The keys are written into a copy beside the file, which takes the file's place only once
  // it holds them all.
  MFileName copy;
  bool written = false;
  if (path.GetLength() > 0) {
    const MFileName target(path.c_str());
    copy.MakeTempName(target.GetDirectoryPath(true), "~scsi", ".ini", MFileName::kSharedCounter);
    const bool haveCopy = copy.GetPath()[0] != '\0' && vx::platform::PathExists(copy.GetPath());
    // On the first save there is nothing to copy and the fresh file is used. The null key removes
    // the whole section, so names no longer in the list do not linger.
    written = haveCopy && (!target.Exists() || copy.CopyFrom(target)) &&
              vx::platform::WritePrivateProfileString(copy.GetPath(), kAccessSection, nullptr,
                                                      nullptr);
    for (size_t i = 0; written && i < entries.size(); ++i) {
      written = vx::platform::WritePrivateProfileString(copy.GetPath(), kAccessSection,
                                                        entries[i].name.c_str(),
                                                        entries[i].access != 0 ? "Yes" : "No");
    }
    written = written && vx::platform::RenameFile(copy.GetPath(), path.c_str());
    // Each step runs only if those before it succeeded; after a failure the copy is removed.
    if (!written && haveCopy) vx::platform::RemoveFile(copy.GetPath());
  }
  if (!written && error != nullptr)
    error->Format("The SCSI device list could not be saved to %s.", path.c_str());
  return written;
}
