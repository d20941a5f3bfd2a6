#pragma once
// CMeshTab: what the 3D and STL pages of the project management panel share. Both list mesh
// objects whose mesh is data, shown while the mesh is loaded: the Visible cell asks the
// document to load or free the mesh and the row is then drawn again from what the object holds;
// the Transparency cell steps the level of a shown object and is refused on a hidden one; the
// colour dialog recolours one object; the mesh hints of other windows redraw a row, the others
// refill the list. MeshPageState holds the rules.
#include "project/MeshPageState.h"
#include "project/ui/CProjectTab.h"

class CMeshTab : public CProjectTab {
 public:
  CMeshTab(UINT templateId, CWnd* parent, MeshPageState::Kind kind)
      : CProjectTab(templateId, parent), state_(this, kind) {}

  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }
  const MeshPageState& GetState() const { return state_; }

 protected:
  // The list's columns, the name column as wide as given (the list bound to `list`).
  void SetColumns(int list, int nameWidth, int visibleWidth, bool editableName);
  LRESULT OnListChanging(int item, int column, UINT changed) override;
  void OnListChanged(int item, int column, UINT changed) override;
  // The mode of the views changed (a mouse hint): the STL page's buttons follow it.
  virtual void OnModeChanged() {}
  void Refill();
  void RedrawRow(int item);
  // The colour dialog on the one selected object.
  void ChooseObjectColour();

  MeshPageState state_;
  CEditList list_;

 private:
  // The page's custom colours: the panel and its pages live as long as the main window.
  COLORREF custom_[16] = {};
};
