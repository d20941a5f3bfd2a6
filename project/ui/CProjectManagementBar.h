#pragma once
// CProjectManagementBar: the "Project Management" panel, a dialog bar of the main window (layout
// 220) whose tab strip (control 1285) shows the pages of the open project: Masks, 3D,
// Polylines, Objects and STL, in that order. The panel owns ten pages: the Labels, Implants,
// Abutment, Reslices and Dental Poly pages exist as hidden children of the strip with their
// columns, outside the strip, sized as the strip's pages.
//
// The main window passes every hint it receives to OnUpdateHint, which hands it to each page of
// the strip in strip order, then to the dental pages (Implants, Abutment, Reslices, Dental
// Poly), which so list the implant plan of the open project; the Labels page takes none. A
// click on a tab hides the pages and shows the chosen one. The pages keep the size they were
// given when the panel was made.
#include <vector>

#include "platform/ui/CTabCtrl.h"
#include "platform/ui/ControlBars.h"
#include "project/ui/C3DTab.h"
#include "project/ui/CAbutmentTab.h"
#include "project/ui/CDentalPolyTab.h"
#include "project/ui/CImplantsTab.h"
#include "project/ui/CLabelsTab.h"
#include "project/ui/CMasksTab.h"
#include "project/ui/CObjectsTab.h"
#include "project/ui/CPolylinesTab.h"
#include "project/ui/CReslicesTab.h"
#include "project/ui/CStlTab.h"

class MUpdateBase;

class CProjectManagementBar : public CDialogBar {
 public:
  static constexpr UINT kTemplate = 220;
  static constexpr UINT kBarId = 1;
  static constexpr int kTabs = 1285;

  CProjectManagementBar() = default;

  // Makes the bar from layout 220 on `parent` with `style` (CBRS_), its text "Project
  // Management", and the pages, the Masks page shown and focused → false (no pages) when the
  // bar cannot be made.
  BOOL Create(CWnd* parent, UINT style);
  // Hands the hint to every page of the strip in use, in strip order, then to the dental pages.
  void OnUpdateHint(MUpdateBase& hint);

  CTabCtrl& GetTabs() { return tabs_; }
  // The pages of the strip, in strip order.
  const std::vector<CProjectTab*>& GetStrip() const { return strip_; }
  CMasksTab& GetMasks() { return masks_; }
  C3DTab& Get3D() { return surfaces_; }
  CPolylinesTab& GetPolylines() { return polylines_; }
  CObjectsTab& GetObjects() { return objects_; }
  CStlTab& GetStl() { return stl_; }
  CImplantsTab& GetImplants() { return implants_; }
  CReslicesTab& GetReslices() { return reslices_; }
  CDentalPolyTab& GetDentalPoly() { return dentalPoly_; }
  CLabelsTab& GetLabels() { return labels_; }
  CAbutmentTab& GetAbutment() { return abutment_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  // TCN_SELCHANGE of the strip shows the page of the new tab; other notifications go on to the
  // frame.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  using CDialogBar::Create;
  void CreatePages();

  CMasksTab masks_;
  C3DTab surfaces_;
  CPolylinesTab polylines_;
  CObjectsTab objects_;
  CStlTab stl_;
  CImplantsTab implants_;
  CReslicesTab reslices_;
  CDentalPolyTab dentalPoly_;
  CLabelsTab labels_;
  CAbutmentTab abutment_;
  std::vector<CProjectTab*> strip_;
  std::vector<CProjectTab*> dental_;
  CTabCtrl tabs_;
};
