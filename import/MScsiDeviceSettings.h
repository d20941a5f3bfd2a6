#pragma once
// MScsiDeviceSettings: the settings files of the SCSI device-name list, both in the program's
// directory in the private-profile format. "qorscsi.ini" holds the defaults: section
// "SCSI-Access" whether a name may be opened, section "SCSI-Enable" whether the user may change
// that (a name not enabled is never opened). "userscsi.ini" holds the user's own choice in
// section "SCSI-Access", written by the Advanced SCSI Settings dialog. Keys are the device
// names; a value counts as set when it is "Yes" in any case, a missing or empty value leaves the
// flag as it was.
//
// Every call takes the directory of the files; null is the program's directory (tests pass
// one of their own).
#include <vector>

#include "foundation/MString.h"
#include "import/MAspiLayer.h"

class MScsiDeviceSettings {
 public:
  static constexpr const char* kDefaultsFile = "qorscsi.ini";
  static constexpr const char* kUserFile = "userscsi.ini";
  static constexpr const char* kAccessSection = "SCSI-Access";
  static constexpr const char* kEnableSection = "SCSI-Enable";

  // The start-up reading: fills the layer's device-name list when it is empty
  // (ScanDosDevices without force), then applies the files to it.
  static void LoadAtStart(const char* directory = nullptr);
  // For every entry in order: the defaults' access, then the user's access (the user's file
  // wins), then the defaults' enable (a cleared enable clears access, so the user's file cannot
  // reopen a name the defaults disabled).
  static void Apply(std::vector<MScsiDeviceEntry>& entries, const char* directory = nullptr);
  // Replaces the user's "SCSI-Access" section by one key per entry, in list order, "Yes" for an
  // entry with access and "No" otherwise; the rest of the file is kept → false, with the reason
  // and the path in `error`, when the file cannot be written (the previous file is then kept).
  static bool SaveDeviceList(const std::vector<MScsiDeviceEntry>& entries, MString* error,
                             const char* directory = nullptr);

  // Opens the entry's name as the Test of the settings dialog does, whatever its access
  // (OpenDosDevice with force) → whether it reaches a SCSI device; false with the system's
  // reason in `reason` when given.
  static bool TestDeviceName(const MScsiDeviceEntry& entry, MString* reason);

  // The path of a settings file in `directory` (null: the program's directory); empty when
  // that cannot be found.
  static MString FilePath(const char* name, const char* directory);
};
