#pragma once
// CObjectsTab: the Objects page of the project management panel (layout 221). Its list shows the
// CAD objects of the project (name, V); its buttons create objects from the "Create Objects"
// menu, delete, recolour and edit them and export the selected ones to an IGES file.
// ObjectsPageState holds the rules.
#include "project/ObjectsPageState.h"
#include "project/ui/CProjectTab.h"

class CObjectsTab : public CProjectTab {
 public:
  static constexpr UINT kTemplate = 221;
  // The menu whose first submenu is "Create Objects".
  static constexpr UINT kCreateMenu = 272;
  enum : int {
    kList = 1288,
    kNew = 1015,
    kDelete = 1016,
    kColour = 1300,
    kProperties = 1290,
    kIges = 1403,
  };

  explicit CObjectsTab(CWnd* parent = nullptr) : CProjectTab(kTemplate, parent), state_(this) {}

  BOOL OnInitDialog() override;
  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }
  const ObjectsPageState& GetState() const { return state_; }

 protected:
  void OnListChanged(int item, int column, UINT changed) override;
  void OnButton(UINT id) override;

 private:
  void Refill();
  void Colour();
  void NewMenu();
  void ExportIges();

  ObjectsPageState state_;
  CEditList list_;
  COLORREF custom_[16] = {};
};
