#pragma once
// CPolylinesTab: the Polylines page of the project management panel (layout 224). Its list shows
// the used polyline sets (name with the set's colour, V, the mask it is based on); its buttons
// calculate new sets, delete and recolour sets and start the freeform fits on one set.
// PolylinesPageState holds the rules.
#include "project/PolylinesPageState.h"
#include "project/ui/CProjectTab.h"

class CPolylinesTab : public CProjectTab {
 public:
  static constexpr UINT kTemplate = 224;
  enum : int {
    kList = 1288,
    kNew = 1015,
    kDelete = 1016,
    kColour = 1300,
    kFitSurface = 1373,
    kFitCurves = 1374,
  };
  // The main window's commands: Tools/Calculate Polylines and the two fits on polylines.
  static constexpr UINT kCalculatePolylines = 33106;
  static constexpr UINT kFitCurvesCommand = 33046;
  static constexpr UINT kFitSurfaceCommand = 33026;

  explicit CPolylinesTab(CWnd* parent = nullptr) : CProjectTab(kTemplate, parent), state_(this) {}

  BOOL OnInitDialog() override;
  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }
  const PolylinesPageState& GetState() const { return state_; }

 protected:
  void OnListChanged(int item, int column, UINT changed) override;
  void OnButton(UINT id) override;

 private:
  void Refill();
  void Colour();

  PolylinesPageState state_;
  CEditList list_;
  // The custom colours: the masks' colours the first time, then the user's.
  COLORREF custom_[16] = {};
  bool customFilled_ = false;
};
