#include "rapid/InputVolume.h"

#include <cmath>

#include "foundation/MessageBoxes.h"
#include "rapid/SliceTable.h"
#include "surface/files/M3ddFile.h"

bool ReadInputVolume(const MFileName& name, InputVolume& volume) {
  M3ddFile file;
  if (!file.OpenRead(name)) return false;
  file.GetFloat(M3ddFile::kGantryTilt, volume.tilt);
  if (!file.GetFloat(M3ddFile::kPixelSize, volume.pixelSize) ||
      !(volume.pixelSize > 0.0f && std::isfinite(volume.pixelSize))) {
    file.CloseFile();
    WarningBox("The 3D File %s has no usable pixel size.", name.GetPath());
    return false;
  }
  if (!ReadSliceTable(file, volume.table)) {
    file.CloseFile();
    WarningBox("The 3D File %s holds no slices.", name.GetPath());
    return false;
  }
  file.CloseFile();
  return true;
}

MFileName WithExtension(const MFileName& name, const char* extension) {
  MFileName result(name);
  result.SetExtension(extension, 256);
  return result;
}
