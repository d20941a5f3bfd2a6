#pragma once
// The texts of the Project Information dialog, made from the project record without a window:
// the geometry's gantry tilt and pixel size ("%.2f") and orientation code, the image volume's
// width, height and number of slices (0 without a volume), institute and patient name, and
// the project file's path shortened to 60 characters (middle directories become an ellipsis).
#include "foundation/MString.h"

class MProjectData;

struct ProjectInformation {
  MString gantryTilt;
  MString height;
  MString institute;
  MString slices;
  MString orientation;
  MString path;
  MString patientName;
  MString pixelSize;
  MString width;

  static ProjectInformation Of(MProjectData& project);
};
