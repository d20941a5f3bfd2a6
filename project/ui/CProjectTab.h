#pragma once
// CProjectTab: the base of the pages of the project management panel. A page is a child dialog
// made from its layout inside the panel's tab strip, whose window text is its tab's title. Its
// rules live in a windowless state of project/; the page moves values between that state and
// its report list and buttons, and runs the colour and file dialogs.
//
// The base gives every page: the in-use flag (the panel inserts, shows and passes hints to
// pages in use only; no page clears it), Enter and Escape handed to the owner (the panel) as
// IDOK and IDCANCEL while the page stays open, the list's notifications as three calls (a
// veto before a change, the change, the start of an edit) and button clicks as one, the image
// list of bitmap 137 (fifteen 16 × 16 pictures, magenta transparent), and the filling of the
// list from the state's rows.
#include <cstdint>
#include <vector>

#include "app/ui/CEditList.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CImageList.h"
#include "project/ProjectPageRow.h"

class MUpdateBase;

class CProjectTab : public CDialog {
 public:
  // The pictures of the pages' lists.
  static constexpr UINT kImages = 137;

  CProjectTab(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

  // Every page takes every hint the panel passes on; it ignores what it does not list.
  virtual void OnUpdateHint(MUpdateBase& hint) = 0;

  bool IsInUse() const { return inUse_; }

  // Enter and Escape: IDOK or IDCANCEL to the owner (the panel); the page stays open.
  void OnOK() override;
  void OnCancel() override;

 protected:
  // The list's notifications (its control id given to SetList) and the buttons' clicks.
  // OnListChanging and OnListBeginEdit answer non-zero to refuse the change or the edit.
  virtual LRESULT OnListChanging(int item, int column, UINT changed);
  virtual void OnListChanged(int item, int column, UINT changed);
  virtual LRESULT OnListBeginEdit(int item, int column);
  virtual void OnButton(UINT id);

  // Binds the list `id`, gives it the pictures and the owner-drawn report style → false when
  // the layout holds no such control or the pictures are missing.
  bool SetList(CEditList& list, int id);
  // The list emptied and filled with `rows`; one row's cells replaced and redrawn.
  static void Fill(CEditList& list, const std::vector<ProjectPageRow>& rows);
  static void SetRow(CEditList& list, int item, const ProjectPageRow& row);
  // The item of the row with `data`, -1 for none.
  static int FindRow(const CEditList& list, uint32_t data);
  // The data of the selected rows in item order.
  static std::vector<uint32_t> Selected(const CEditList& list);
  // The data of the row of `item`; false for an item without a row.
  static bool DataOf(const CEditList& list, int item, uint32_t& data);
  // The colour dialog on `colour` with the page's custom colours → true with the colour
  // chosen (IDOK).
  bool ChooseColour(uint32_t& colour, COLORREF custom[16]);
  // The save dialog of the IGES exports ("Export Iges model") proposing `name` → true with
  // the path chosen.
  bool AskIgesPath(const char* name, CString& path);
  // WM_COMMAND `id` to the main window with the button's window as lParam (0 without one).
  void SendFrameCommand(UINT id, int button);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CImageList images_;

 private:
  bool inUse_ = true;
  int listId_ = 0;
};
