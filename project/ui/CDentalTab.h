#pragma once
// CDentalTab: the base of the pages of the project management panel that list the objects of a
// dental implant plan (the Implants, Reslices, Dental Poly and Abutment pages). The panel
// makes them as hidden children with their columns and passes them no hints; their planning
// buttons stay disabled until the dental objects are part of the program. DentalPageState
// holds the rules.
#include <vector>

#include "project/DentalPageState.h"
#include "project/ui/CProjectTab.h"

class CDentalTab : public CProjectTab {
 public:
  // One column: title, width, whether it is a check cell (and its two pictures), what it shows.
  struct ColumnSpec {
    const char* title;
    int width;
    int unchecked;  // -1: a text column
    int checked;
    DentalPageState::Cell cell;
  };

  CDentalTab(UINT templateId, CWnd* parent, const char* title, int list, DentalPageState::Kind kind,
             std::vector<ColumnSpec> columns);

  BOOL OnInitDialog() override;
  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }

 private:
  static std::vector<DentalPageState::Cell> CellsOf(const std::vector<ColumnSpec>& columns);

  const char* title_;
  int listControl_;
  std::vector<ColumnSpec> columns_;
  DentalPageState state_;
  CEditList list_;
};
