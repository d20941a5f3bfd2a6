#pragma once
// CCheckListBox: a list box whose items carry a check box (unchecked 0, checked 1), an item data
// value and an enabled flag. A disabled item is drawn grey and the user can neither check nor
// select it; the program still sets its check. With LBS_MULTIPLESEL a click toggles an item's
// selection; with LBS_EXTENDEDSEL Control toggles and Shift selects a range; otherwise a click
// selects only the item. A click on an item's box, or Space, toggles its check (Space: of every
// selected enabled item when the caret item is selected); each change the user makes is sent
// to the parent as WM_COMMAND with CLBN_CHKCHANGE, a selection change as LBN_SELCHANGE.
// Indices start at 0; LB_ERR (-1) answers a missing item.
//
// Why drawn by the program and not wxCheckListBox: on GTK that control has no per-item enable,
// which the mask lists need for masks that cannot be chosen.
#include <cstdint>

#include "platform/ui/CWnd.h"

class wxWindow;
class wxPoint;
class wxSize;

inline constexpr UINT CLBN_CHKCHANGE = 40;

class CCheckListBox : public CWnd {
  DECLARE_DYNAMIC(CCheckListBox)

 public:
  CCheckListBox() = default;

  // Makes the list as a child of `parent` (LBS_ and WS_ style bits) → false without a parent
  // window or when the object already has one.
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetCount() const;
  // Appends an item, unchecked, enabled, not selected → its index.
  int AddString(const char* text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetText(int index, CString& text) const;
  CString GetTextOf(int index) const;
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);

  // The check of an item (0 or 1; LB_ERR for a missing item); setting it sends nothing.
  int GetCheck(int index) const;
  void SetCheck(int index, int check);
  // The enabled flag of an item; disabling an item deselects it.
  BOOL IsEnabled(int index) const;
  void Enable(int index, BOOL enabled = TRUE);

  // The selection: the caret item of a single-selection list, an item's selection state, the
  // number of selected items; SetSel (-1: every enabled item) sends nothing.
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
  // The height of one row in pixels (the box and the text's line).
  int GetItemHeight() const;
};

namespace vx::ui {
// Inside the window layer: the window of a check list box (the XRC class vxCheckListBox).
HWND CreateCheckList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style,
                     int id);
}  // namespace vx::ui
