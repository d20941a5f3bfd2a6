#pragma once
// CDlgProjectInfo ("Project Information", template 253): a read-only summary of the open
// project's series (slices, series, project file) with one button, "Close". ProjectInformation
// makes the texts.
#include "platform/ui/CDialog.h"
#include "platform/ui/CString.h"

class MProjectData;

class CDlgProjectInfo : public CDialog {
 public:
  static constexpr UINT kTemplate = 253;
  enum : int {
    kGantryTilt = 1328,
    kWidth = 1329,
    kHeight = 1330,
    kOrientation = 1331,
    kPixelSize = 1332,
    kSlices = 1333,
    kPatientName = 1334,
    kInstitute = 1335,
    kPath = 1336,
  };

  explicit CDlgProjectInfo(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // Fills the texts from the project record and runs the dialog → DoModal's result.
  intptr_t DoModalWithProject(MProjectData& project);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  CString gantryTilt_, height_, institute_, slices_, orientation_, path_, patientName_, pixelSize_,
      width_;
};
