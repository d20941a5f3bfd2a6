#pragma once
// CMasksTab: the Masks page of the project management panel (layout 222). Its list shows the
// used masks (name with the mask's colour, Active, Visible, the low and high threshold); its
// buttons create, delete and duplicate masks, export one as a 3DD file and start the polyline,
// 3D and layer-file commands of the main window with the selected masks marked in advance.
// MasksPageState holds the rules.
#include "project/MasksPageState.h"
#include "project/ui/CProjectTab.h"

class CMasksTab : public CProjectTab {
 public:
  static constexpr UINT kTemplate = 222;
  enum : int {
    kList = 1013,
    kNew = 1299,
    kDelete = 1016,
    kDuplicate = 1300,
    kCalc3D = 1308,
    kCalcPoly = 1302,
    kExport3DD = 1301,
    kLyr = 1372,
  };
  // The main window's commands the buttons start.
  static constexpr UINT kCalculatePolylines = 33106;
  static constexpr UINT kCalculate3D = 33104;
  static constexpr UINT kLyrCommand = 32848;

  explicit CMasksTab(CWnd* parent = nullptr) : CProjectTab(kTemplate, parent), state_(this) {}

  BOOL OnInitDialog() override;
  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }
  const MasksPageState& GetState() const { return state_; }

 protected:
  LRESULT OnListChanging(int item, int column, UINT changed) override;
  void OnListChanged(int item, int column, UINT changed) override;
  void OnButton(UINT id) override;

 private:
  void Refill();
  void Export3DD();
  void StartCommand(UINT command, int button);

  MasksPageState state_;
  CEditList list_;
};
