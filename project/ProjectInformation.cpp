/*
 * Collects display texts from a project record in a single call. Numbers are formatted here, while
 * the geometry, volume, names and path are all read through the one project object.
 */
#include "project/ProjectInformation.h"

#include "foundation/MGeometryRecord.h"
#include "imaging/MImageVolume.h"
#include "project/MProjectData.h"

namespace {

constexpr int kShownPath = 60;

MString Size(uint16_t value) {
  MString text;
  text.Format("%hu", value);
  return text;
}

}  // namespace

ProjectInformation ProjectInformation::Of(MProjectData& project) {
  ProjectInformation info;
  const MGeometryRecord& geometry = project.Geometry();
  info.gantryTilt.Format("%.2f", double(geometry.gantryTilt));
  info.pixelSize.Format("%.2f", double(geometry.pixelSize));
  // Three letters are copied and the terminator is added here, so the text does not depend on the
  // record's own field being terminated.
  const char code[4] = {geometry.orientation[0], geometry.orientation[1], geometry.orientation[2],
                        '\0'};
  info.orientation = code;
  const MImageVolume* volume = project.FindVolume();
  for (uint32_t axis = 0; axis < 3; ++axis) {
    MString& field = axis == 0 ? info.width : axis == 1 ? info.height : info.slices;
    // The null test comes before the size call, because a project may have no volume.
    field = Size(volume != nullptr ? volume->GetGridSize(axis) : 0);
  }
  info.institute = project.Institute().c_str();
  info.patientName = project.PatientName().c_str();
  info.path.SetShortPath(project.GetPath().GetPath(), kShownPath);
  return info;
}
