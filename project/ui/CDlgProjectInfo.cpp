/*
 * Copies the summary texts of a project into the dialog's string members and then runs the dialog
 * modally. The strings have to be filled before DoModal, because the data exchange that runs while
 * the dialog initialises copies them into the controls.
 */
#include "project/ui/CDlgProjectInfo.h"

#include "platform/ui/DataExchange.h"
#include "project/ProjectInformation.h"

intptr_t CDlgProjectInfo::DoModalWithProject(MProjectData& project) {
  const ProjectInformation info = ProjectInformation::Of(project);
  gantryTilt_ = info.gantryTilt.c_str();
  height_ = info.height.c_str();
  institute_ = info.institute.c_str();
  slices_ = info.slices.c_str();
  orientation_ = info.orientation.c_str();
  path_ = info.path.c_str();
  patientName_ = info.patientName.c_str();
  pixelSize_ = info.pixelSize.c_str();
  width_ = info.width.c_str();
  return DoModal();
}

// Each call binds one control to one string, so a new field needs a line here and an assignment in
// DoModalWithProject.
void CDlgProjectInfo::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, kGantryTilt, gantryTilt_);
  DDX_Text(exchange, kHeight, height_);
  DDX_Text(exchange, kInstitute, institute_);
  DDX_Text(exchange, kSlices, slices_);
  DDX_Text(exchange, kOrientation, orientation_);
  DDX_Text(exchange, kPath, path_);
  DDX_Text(exchange, kPatientName, patientName_);
  DDX_Text(exchange, kPixelSize, pixelSize_);
  DDX_Text(exchange, kWidth, width_);
}
