#pragma once
// CTreeCtrl: a tree of items (text, images, lParam) under any number of top-level items (the
// children of TVI_ROOT); see TreeWindow.h for what it notifies. A branch can show its button
// before it has children (TVITEM cChildren 1) and be filled when first expanded.
#include <cstdint>

#include "platform/ui/CImageList.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/CommonControls.h"

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  CTreeCtrl() = default;

  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // Deletes the item and its descendants (TVN_DELETEITEM for each).
  using CWnd::DeleteItem;  // the owner-drawn item's, beside the tree's own
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(const TVITEM* item);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const char* text);
  uintptr_t GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, uintptr_t data);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  UINT GetCount() const;

  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }

  // TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE; expanding sends TVN_ITEMEXPANDING first.
  BOOL Expand(HTREEITEM item, UINT code);
  // Selects the item (null: none), with TVN_SELCHANGING and TVN_SELCHANGED (action
  // TVC_UNKNOWN).
  BOOL SelectItem(HTREEITEM item);
  BOOL EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;

  // Label editing (a tree made with TVS_EDITLABELS): opens the edit on the item's label once
  // the parent did not refuse TVN_BEGINLABELEDIT → false when it refused, the item is not valid
  // or the tree does not edit labels. Enter ends the edit with the text typed, Escape or the
  // loss of the focus as the user's edit ends; EndEditLabelNow ends it from the program (with
  // cancel as Escape) → false when no edit is open. Either way the parent hears
  // TVN_ENDLABELEDIT before the edit closes.
  BOOL EditLabel(HTREEITEM item);
  BOOL EndEditLabelNow(BOOL cancel);
  // Whether a label edit is open, and its text then (empty otherwise); SetEditLabelText
  // replaces it as typing would → false when no edit is open.
  BOOL IsEditingLabel() const;
  CString GetEditLabelText() const;
  BOOL SetEditLabelText(const char* text);

  // Sorts the item's children by their texts, or with the callback over their lParams.
  BOOL SortChildren(HTREEITEM item);
  BOOL SortChildrenCB(const TVSORTCB* sort);

  CImageList* SetImageList(CImageList* images, int which);
};
