#pragma once
// C3DTab: the 3D page of the project management panel (layout 223). Its list shows the surfaces
// calculated from masks (name with its colour, Visible, Transparency, Quality); its buttons
// start a 3D calculation, delete and recolour surfaces and export one surface to IGES as a
// finite-element mesh.
#include "project/ui/CMeshTab.h"

class C3DTab : public CMeshTab {
 public:
  static constexpr UINT kTemplate = 223;
  enum : int { kList = 1310, kNew = 1015, kDelete = 1016, kColour = 1300, kIges = 1403 };
  // The main window's Calculate 3D command, which runs the calculation dialog.
  static constexpr UINT kCalculate3D = 33104;

  explicit C3DTab(CWnd* parent = nullptr)
      : CMeshTab(kTemplate, parent, MeshPageState::Kind::kSurfaces) {}

  BOOL OnInitDialog() override;

 protected:
  LRESULT OnListBeginEdit(int item, int column) override;
  void OnButton(UINT id) override;

 private:
  void ExportIges();
};
