#pragma once
// CStlTab: the STL page of the project management panel (layout 225). Its list shows the loaded
// STL objects (name with its colour, Visible, Transparency); its buttons load, save, remove and
// recolour them, and Move and Rotate (buttons that stay down while their mode runs) switch the
// object manipulation of the 3D views.
#include "project/ui/CMeshTab.h"

class CStlTab : public CMeshTab {
 public:
  static constexpr UINT kTemplate = 225;
  enum : int {
    kList = 1288,
    kLoad = 1294,
    kRemove = 1293,
    kSaveAs = 1371,
    kProperties = 1290,
    kColour = 1300,
    kMove = 1415,
    kRotate = 1416,
  };
  // The main window's File/Load STL File command.
  static constexpr UINT kLoadStl = 33042;

  explicit CStlTab(CWnd* parent = nullptr)
      : CMeshTab(kTemplate, parent, MeshPageState::Kind::kStlLinks) {}

  BOOL OnInitDialog() override;

 protected:
  void OnListChanged(int item, int column, UINT changed) override;
  void OnModeChanged() override;
  void OnButton(UINT id) override;

 private:
  void SaveAs();
  void Manipulate(bool move);
  // STL Properties of the one selected object.
  void ShowProperties();
};
