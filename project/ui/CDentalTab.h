#pragma once
// CDentalTab: the base of the pages of the project management panel that list the objects of a
// dental implant plan (the Implants, Reslices, Dental Poly and Abutment pages). It fills the
// list from DentalPageState, which holds the rules, after every hint that asks for it and
// after its own commands, and enables the page's buttons by the state's selection rules after
// every refill and selection change. A check or text the user changes in the list goes to the
// state, which announces it.
#include <cstdint>
#include <vector>

#include "project/DentalPageState.h"
#include "project/ui/CProjectTab.h"

class CDentalTab : public CProjectTab {
 public:
  // One column: title, width, its two check pictures (-1: a text column), whether the user
  // edits it.
  struct ColumnSpec {
    const char* title;
    int width;
    int unchecked;
    int checked;
    bool editable;
  };
  // A button of the page that the selection rules govern, and its rule (DentalPageState::Button).
  struct ButtonSpec {
    int id;
    uint32_t rule;
  };

  // The buttons the pages share: Delete, Properties and those of "Apply To All:".
  enum : int {
    kDelete = 1016,
    kProperties = 1290,
    kShaded = 1017,
    kUnshaded = 1018,
    kActive = 1019,
    kInactive = 1020,
    kVisible = 1023,
    kInvisible = 1024,
  };

  CDentalTab(UINT templateId, CWnd* parent, const char* title, int list, DentalPageState::Kind kind,
             std::vector<ColumnSpec> columns, std::vector<ButtonSpec> buttons);

  BOOL OnInitDialog() override;
  void OnUpdateHint(MUpdateBase& hint) override;

  CEditList& GetList() { return list_; }
  const DentalPageState& GetState() const { return state_; }

 protected:
  void OnListChanged(int item, int column, UINT changed) override;

  // An "Apply To All:" button → true when `id` is one: the state applies it to every object of
  // the page's kind, then the list is refilled (not after the shading, which it does not show).
  bool ApplyToAllButton(UINT id);
  // The list filled from the state, then the buttons.
  void Refill();
  void UpdateButtons();
  std::vector<uint32_t> SelectedRows() const { return Selected(list_); }

  DentalPageState state_;

 private:
  const char* title_;
  int listControl_;
  std::vector<ColumnSpec> columns_;
  std::vector<ButtonSpec> buttons_;
  CEditList list_;
};
