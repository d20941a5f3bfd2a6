/*
 * Implements a tree control on top of wxTreeCtrl that speaks the Win32 tree-view protocol.
 * CreateTreeWindow makes a TreeWindow, gives it a window handle and binds wxWidgets events to
 * handlers that send the matching TVN_ or NM_ notices to the parent, whose answers can veto some
 * of them. The CTreeCtrl methods go the other way: each finds the TreeWindow behind m_hWnd, turns
 * item handles into wxWidgets ids and calls the tree. Both directions share the TreeWindow's
 * state: the set of items expanded once, the flag for selection by the program, the comparison of
 * a running sort and the copied image list.
 */
#include "platform/ui/CTreeCtrl.h"

#include <wx/image.h>
#include <wx/textctrl.h>

#include <string>

#include "platform/gdi/GdiBitmap.h"
#include "platform/ui/TreeWindow.h"

using vx::ui::ItemOf;
using vx::ui::TreeWindow;

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace vx::ui {
namespace {

// Carries an item's lParam in wxWidgets' per-item data. The tree deletes the object together with
// its item, so these are made with new and not kept elsewhere.
class ItemParam : public wxTreeItemData {
 public:
  explicit ItemParam(LPARAM value) : value_(value) {}
  LPARAM value_;
};

// Builds the item description that the notices, GetItem and GetItemState share. State is worked
// out from the tree at the time of the call, not stored. Text, images and the children flag are
// not filled in, so callers that need them add them. For an invalid id only the mask and a null
// handle are set.
TVITEM Describe(TreeWindow* tree, const wxTreeItemId& id) {
  TVITEM item;
  item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  item.hItem = HandleOfItem(tree, id);
  if (id.IsOk()) {
    item.lParam = ParamOf(tree, id);
    if (tree->IsExpanded(id)) item.state |= TVIS_EXPANDED;
    if (tree->IsSelected(id)) item.state |= TVIS_SELECTED;
    if (tree->expandedOnce_.count(id.GetID()) != 0) item.state |= TVIS_EXPANDEDONCE;
  }
  return item;
}

// Asks the parent before a branch opens or closes; a non-zero answer vetoes the change and leaves
// the branch as it was.
void Expanding(TreeWindow* tree, wxTreeEvent& event, UINT action) {
  HWND h = HandleOf(tree);
  if (h == nullptr) return;
  NMTREEVIEW notice;
  notice.action = action;
  notice.itemNew = Describe(tree, event.GetItem());
  if (SendNotifyToParent(h, TVN_ITEMEXPANDING, &notice.hdr) != 0) {
    event.Veto();
    return;
  }
  // Recorded after the notice is sent, so the first TVN_ITEMEXPANDING comes without
  // TVIS_EXPANDEDONCE and later ones carry it. A parent that fills branches on demand can tell the
  // first expansion by this. A vetoed expansion is not counted.
  if (action == TVE_EXPAND) tree->expandedOnce_.insert(event.GetItem().GetID());
}

// Handles what must happen before the default processing. Deleting the items at WM_DESTROY makes
// each send TVN_DELETEITEM while the handle still exists, since the handlers send nothing once
// HandleOf gives null.
LRESULT TreeProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // The items go while the parent still hears of it.
    auto* tree = static_cast<TreeWindow*>(h->window);
    tree->DeleteChildren(tree->GetRootItem());
  }
  // Tells a surrounding dialog to leave arrow keys and characters to the tree instead of using
  // them to move between controls.
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return NativeProc(h, message, wParam, lParam);
}

}  // namespace

// wxTreeCtrl allows a single root, while the program may have many top-level items. An unnamed
// root, hidden by WxStyleOf, is therefore added at once and the top-level items become its
// children. It must exist before any other call uses GetRootItem.
TreeWindow::TreeWindow(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style)
    : wxTreeCtrl(parent, wxID_ANY, position, size, WxStyleOf(style)) {
  AddRoot(wxString());
}

// Covers the case where wxWidgets deletes the window first: a handle still bound to it is
// destroyed here, so that none is left pointing to a dead window.
TreeWindow::~TreeWindow() {
  if (HWND h = HandleOf(this)) DestroyHandle(h);
}

// Translates TVS_ styles into wxWidgets' flags. The lines are inverted: wxWidgets draws them
// unless told not to, Win32 only when TVS_HASLINES asks for them.
long TreeWindow::WxStyleOf(DWORD style) {
  long wx = wxTR_HIDE_ROOT | wxTR_SINGLE;
  if (style & TVS_HASBUTTONS) wx |= wxTR_HAS_BUTTONS;
  if (!(style & TVS_HASLINES)) wx |= wxTR_NO_LINES;
  if (style & TVS_LINESATROOT) wx |= wxTR_LINES_AT_ROOT;
  if (style & TVS_EDITLABELS) wx |= wxTR_EDIT_LABELS;
  wx |= (style & WS_BORDER) ? wxBORDER_THEME : wxBORDER_NONE;
  return wx;
}

// Called by wxWidgets for each comparison of a sort. compare_ is set only while SortChildrenCB
// runs; otherwise the base class compares the items.
int TreeWindow::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  if (compare_) return compare_(ParamOf(this, first), ParamOf(this, second));
  return wxTreeCtrl::OnCompareItems(first, second);
}

// An item handle is the wxWidgets item pointer itself, so no table is kept. Null and TVI_ROOT both
// stand for the hidden root, which lets callers name the top level either way.
wxTreeItemId ItemOf(TreeWindow* tree, HTREEITEM item) {
  if (item == nullptr || item == TVI_ROOT) return tree->GetRootItem();
  return wxTreeItemId(static_cast<void*>(item));
}

// The reverse of ItemOf, except that the hidden root becomes null. So the parent of a top-level
// item is reported as null and the root never reaches the program.
HTREEITEM HandleOfItem(TreeWindow* tree, const wxTreeItemId& item) {
  if (!item.IsOk() || item == tree->GetRootItem()) return nullptr;
  return static_cast<HTREEITEM>(item.GetID());
}

LPARAM ParamOf(TreeWindow* tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return 0;
  // The cast relies on every item's data being an ItemParam; no other kind may be attached in this
  // tree. The hidden root has no data and gives 0.
  auto* data = static_cast<ItemParam*>(tree->GetItemData(item));
  return data != nullptr ? data->value_ : 0;
}

HWND CreateTreeWindow(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style,
                      int id) {
  auto* tree = new TreeWindow(parent, position, size, style);
  // A wxWidgets child window starts out shown, so a style without WS_VISIBLE needs an explicit
  // Hide.
  if ((style & WS_VISIBLE) == 0) tree->Hide();
  HWND h =
      CreateHandle(tree, WindowKind::kNative, TreeProc, "SysTreeView32", style | WS_CHILD, 0, id);
  tree->Bind(wxEVT_TREE_ITEM_EXPANDING,
             [tree](wxTreeEvent& event) { Expanding(tree, event, TVE_EXPAND); });
  tree->Bind(wxEVT_TREE_ITEM_COLLAPSING,
             [tree](wxTreeEvent& event) { Expanding(tree, event, TVE_COLLAPSE); });
  // Makes a handler for each action. This notice comes after the change, so the parent's answer is
  // ignored.
  auto expanded = [tree](UINT action) {
    return [tree, action](wxTreeEvent& event) {
      HWND handle = HandleOf(tree);
      if (handle == nullptr) return;
      NMTREEVIEW notice;
      notice.action = action;
      notice.itemNew = Describe(tree, event.GetItem());
      SendNotifyToParent(handle, TVN_ITEMEXPANDED, &notice.hdr);
    };
  };
  tree->Bind(wxEVT_TREE_ITEM_EXPANDED, expanded(TVE_EXPAND));
  tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, expanded(TVE_COLLAPSE));
  // Makes the handlers for both selection notices. The action is TVC_UNKNOWN while SelectItem has
  // programmatic_ set and TVC_BYMOUSE otherwise, so a parent can tell its own changes from the
  // user's.
  auto selection = [tree](UINT code) {
    return [tree, code](wxTreeEvent& event) {
      HWND handle = HandleOf(tree);
      if (handle == nullptr) return;
      NMTREEVIEW notice;
      notice.action = tree->programmatic_ ? TVC_UNKNOWN : TVC_BYMOUSE;
      notice.itemOld = Describe(tree, event.GetOldItem());
      notice.itemNew = Describe(tree, event.GetItem());
      // The notice is sent for both codes, as the call stands first in the condition; the answer
      // counts only for TVN_SELCHANGING, because a finished change cannot be refused.
      if (SendNotifyToParent(handle, code, &notice.hdr) != 0 && code == TVN_SELCHANGING)
        event.Veto();
    };
  };
  tree->Bind(wxEVT_TREE_SEL_CHANGING, selection(TVN_SELCHANGING));
  tree->Bind(wxEVT_TREE_SEL_CHANGED, selection(TVN_SELCHANGED));
  tree->Bind(wxEVT_TREE_DELETE_ITEM, [tree](wxTreeEvent& event) {
    HWND handle = HandleOf(tree);
    // The hidden root is not known to the program, so its deletion is not reported.
    if (handle == nullptr || event.GetItem() == tree->GetRootItem()) return;
    // Ids are addresses, and a later item may get the same one. Without the erase, that new item
    // would look as if it had been expanded before.
    tree->expandedOnce_.erase(event.GetItem().GetID());
    NMTREEVIEW notice;
    // The item's data still exists at this point, so itemOld carries the lParam and the parent can
    // release whatever it refers to.
    notice.itemOld = Describe(tree, event.GetItem());
    SendNotifyToParent(handle, TVN_DELETEITEM, &notice.hdr);
  });
  tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [tree](wxTreeEvent& event) {
    HWND handle = HandleOf(tree);
    if (handle == nullptr) return;
    NMTVDISPINFO notice;
    notice.item = Describe(tree, event.GetItem());
    // The notice points into this local string, so the text is valid only until SendNotifyToParent
    // returns; a parent that wants to keep it must copy it. cchTextMax counts the terminator:
    // "abc" gives 4.
    std::string text = tree->GetItemText(event.GetItem()).utf8_string();
    notice.item.mask |= TVIF_TEXT;
    notice.item.pszText = text.data();
    notice.item.cchTextMax = int(text.size() + 1);
    if (SendNotifyToParent(handle, TVN_BEGINLABELEDIT, &notice.hdr) != 0) event.Veto();
  });
  tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [tree](wxTreeEvent& event) {
    HWND handle = HandleOf(tree);
    if (handle == nullptr) return;
    NMTVDISPINFO notice;
    notice.item = Describe(tree, event.GetItem());
    std::string text = event.GetLabel().utf8_string();
    notice.item.mask |= TVIF_TEXT;
    // A cancelled edit sends the notice without setting pszText, which is how the parent tells it
    // from an edit that ended with a text, even an empty one.
    if (!event.IsEditCancelled()) {
      notice.item.pszText = text.data();
      notice.item.cchTextMax = int(text.size() + 1);
    }
    // The answer has the opposite sense to TVN_BEGINLABELEDIT: here non-zero accepts the new text,
    // and zero vetoes it so that the old label stays.
    if (SendNotifyToParent(handle, TVN_ENDLABELEDIT, &notice.hdr) == 0) event.Veto();
  });
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [tree](wxTreeEvent&) {
    HWND handle = HandleOf(tree);
    if (handle == nullptr) return;
    // A plain NMHDR names no item; a parent that needs the item asks for the selection or uses
    // HitTest. The same holds for NM_RCLICK below.
    NMHDR notice;
    SendNotifyToParent(handle, NM_DBLCLK, &notice);
  });
  tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [tree](wxTreeEvent&) {
    HWND handle = HandleOf(tree);
    if (handle == nullptr) return;
    NMHDR notice;
    SendNotifyToParent(handle, NM_RCLICK, &notice);
  });
  return h;
}

}  // namespace vx::ui

namespace {

// Gives null for a dead handle or one whose window is not a TreeWindow. IsLive must come first, as
// the handle is dereferenced afterwards. The public methods rely on this to fail quietly before
// Create and after the window has ended.
TreeWindow* TreeOf(HWND h) {
  return vx::ui::IsLive(h) ? dynamic_cast<TreeWindow*>(h->window) : nullptr;
}

// Checks only that there is a tree and that the handle names a real item rather than the root. It
// does not search the tree, so callers must not pass the handle of a deleted item.
bool Valid(TreeWindow* tree, HTREEITEM item) {
  return tree != nullptr && item != nullptr && item != TVI_ROOT;
}

}  // namespace

// Fails when the parent has no window or this object already has one. The rectangle holds edges
// while wxWidgets wants a size: left 10 and right 110 give a width of 100. PreSubclassWindow runs
// after Attach, so an override finds m_hWnd set.
BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  HWND h = vx::ui::CreateTreeWindow(parentWx, wxPoint(rect.left, rect.top),
                                    wxSize(rect.right - rect.left, rect.bottom - rect.top), style,
                                    int(id));
  Attach(h);
  PreSubclassWindow();
  return TRUE;
}

// The other two overloads end here. Only fields named in the mask are read; the rest get defaults.
// Returns the new item's handle, or null without a tree or a description.
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr || insert == nullptr) return nullptr;
  const TVITEM& item = insert->item;
  const wxTreeItemId parent = ItemOf(tree, insert->hParent);
  const wxString text =
      (item.mask & TVIF_TEXT) && item.pszText != nullptr ? vx::ui::ToWx(item.pszText) : wxString();
  const int image = (item.mask & TVIF_IMAGE) ? item.iImage : -1;
  // Without its own selected image the item keeps its normal one when selected, instead of losing
  // the picture.
  const int selected = (item.mask & TVIF_SELECTEDIMAGE) ? item.iSelectedImage : image;
  auto* data = new vx::ui::ItemParam((item.mask & TVIF_PARAM) ? item.lParam : 0);
  wxTreeItemId made;
  if (insert->hInsertAfter == TVI_FIRST) {
    made = tree->PrependItem(parent, text, image, selected, data);
  } else if (insert->hInsertAfter == TVI_SORT) {
    // Finds the place by counting the siblings up to the first whose text is greater, ignoring
    // case. With "Alpha" and "gamma" present, "Beta" stops at "gamma" with before at 1 and lands
    // between them. Equal texts go after the existing ones. The result is in order only if the
    // siblings already were.
    size_t before = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie), ++before)
      if (tree->GetItemText(child).CmpNoCase(text) > 0) break;
    made = tree->InsertItem(parent, before, text, image, selected, data);
  } else if (insert->hInsertAfter == TVI_LAST || insert->hInsertAfter == nullptr) {
    made = tree->AppendItem(parent, text, image, selected, data);
  } else {
    made =
        tree->InsertItem(parent, ItemOf(tree, insert->hInsertAfter), text, image, selected, data);
  }
  // Must precede the Expand below: a new item has no children yet, and wxWidgets expands only an
  // item that has some or is marked as having them.
  if ((item.mask & TVIF_CHILDREN) && item.cChildren != 0) tree->SetItemHasChildren(made, true);
  // The expanded bit has to be set in both state and stateMask to count. Expanding here sends the
  // usual notices before the caller has received the new handle.
  if ((item.mask & TVIF_STATE) && (item.stateMask & item.state & TVIS_EXPANDED)) tree->Expand(made);
  return vx::ui::HandleOfItem(tree, made);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT;
  // The cast only satisfies the structure's type; InsertItem reads the text and does not write to
  // it.
  insert.item.pszText = const_cast<char*>(text);
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return InsertItem(&insert);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return FALSE;
  // Null or TVI_ROOT means the whole tree, as the hidden root itself must not be deleted.
  if (item == nullptr || item == TVI_ROOT) return DeleteAllItems();
  tree->Delete(ItemOf(tree, item));
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return FALSE;
  // Removes only the root's children. The hidden root stays, so items can be inserted again
  // afterwards.
  tree->DeleteChildren(tree->GetRootItem());
  return TRUE;
}

// Fills only the fields the caller's mask asks for, and leaves the others as they were. The caller
// sets hItem, and for text also a buffer with its size.
BOOL CTreeCtrl::GetItem(TVITEM* item) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item->hItem)) return FALSE;
  const wxTreeItemId id = ItemOf(tree, item->hItem);
  const TVITEM described = vx::ui::Describe(tree, id);
  if (item->mask & TVIF_PARAM) item->lParam = described.lParam;
  // Only bits in stateMask come back, so a caller that leaves it 0 gets 0.
  if (item->mask & TVIF_STATE) item->state = described.state & item->stateMask;
  if (item->mask & TVIF_IMAGE) item->iImage = tree->GetItemImage(id, wxTreeItemIcon_Normal);
  if (item->mask & TVIF_SELECTEDIMAGE)
    item->iSelectedImage = tree->GetItemImage(id, wxTreeItemIcon_Selected);
  if (item->mask & TVIF_CHILDREN) item->cChildren = tree->ItemHasChildren(id) ? 1 : 0;
  if ((item->mask & TVIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
    const std::string text = vx::ui::FromWx(tree->GetItemText(id));
    // Leaves room for the terminator and cuts longer text: with cchTextMax 4, "Folder" copies 3
    // characters and the buffer holds "Fol".
    const size_t n = std::min<size_t>(text.size(), size_t(item->cchTextMax - 1));
    std::copy(text.begin(), text.begin() + long(n), item->pszText);
    item->pszText[n] = 0;
  }
  return TRUE;
}

BOOL CTreeCtrl::SetItem(const TVITEM* item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item->hItem)) return FALSE;
  const wxTreeItemId id = ItemOf(tree, item->hItem);
  if (item->mask & TVIF_TEXT) tree->SetItemText(id, vx::ui::ToWx(item->pszText));
  if (item->mask & TVIF_IMAGE) tree->SetItemImage(id, item->iImage, wxTreeItemIcon_Normal);
  if (item->mask & TVIF_SELECTEDIMAGE)
    tree->SetItemImage(id, item->iSelectedImage, wxTreeItemIcon_Selected);
  if (item->mask & TVIF_PARAM) tree->SetItemData(id, new vx::ui::ItemParam(item->lParam));
  if (item->mask & TVIF_CHILDREN) tree->SetItemHasChildren(id, item->cChildren != 0);
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return CString();
  return CString(vx::ui::FromWx(tree->GetItemText(ItemOf(tree, item))).c_str());
}

BOOL CTreeCtrl::EditLabel(HTREEITEM item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  // The style is checked first, since a tree made without TVS_EDITLABELS must not open an edit. A
  // null result from wxWidgets means that the edit did not open, as when the parent refused it.
  if (!Valid(tree, item) || !tree->HasFlag(wxTR_EDIT_LABELS)) return FALSE;
  return tree->EditLabel(ItemOf(tree, item)) != nullptr;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr || tree->GetEditControl() == nullptr) return FALSE;
  tree->EndEditLabel(tree->GetFocusedItem(), cancel != FALSE);
  return TRUE;
}

BOOL CTreeCtrl::IsEditingLabel() const {
  TreeWindow* tree = TreeOf(m_hWnd);
  return tree != nullptr && tree->GetEditControl() != nullptr;
}

CString CTreeCtrl::GetEditLabelText() const {
  TreeWindow* tree = TreeOf(m_hWnd);
  wxTextCtrl* edit = tree != nullptr ? tree->GetEditControl() : nullptr;
  return CString(edit != nullptr ? edit->GetValue().utf8_string().c_str() : "");
}

BOOL CTreeCtrl::SetEditLabelText(const char* text) {
  TreeWindow* tree = TreeOf(m_hWnd);
  wxTextCtrl* edit = tree != nullptr ? tree->GetEditControl() : nullptr;
  if (edit == nullptr) return FALSE;
  edit->SetValue(vx::ui::ToWx(text));
  return TRUE;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  tree->SetItemText(ItemOf(tree, item), vx::ui::ToWx(text));
  return TRUE;
}

// Gives 0 for an invalid item as well as for a stored 0, so the result alone cannot tell the two
// apart.
uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  return Valid(tree, item) ? uintptr_t(vx::ui::ParamOf(tree, ItemOf(tree, item))) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  tree->SetItemData(ItemOf(tree, item), new vx::ui::ItemParam(LPARAM(data)));
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  image = tree->GetItemImage(ItemOf(tree, item), wxTreeItemIcon_Normal);
  selectedImage = tree->GetItemImage(ItemOf(tree, item), wxTreeItemIcon_Selected);
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  tree->SetItemImage(ItemOf(tree, item), image, wxTreeItemIcon_Normal);
  tree->SetItemImage(ItemOf(tree, item), selectedImage, wxTreeItemIcon_Selected);
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return 0;
  return vx::ui::Describe(tree, ItemOf(tree, item)).state & mask;
}

// Null or TVI_ROOT asks about the hidden root, that is, whether there are top-level items.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  return tree != nullptr && tree->ItemHasChildren(ItemOf(tree, item)) ? TRUE : FALSE;
}

UINT CTreeCtrl::GetCount() const {
  TreeWindow* tree = TreeOf(m_hWnd);
  return tree != nullptr ? UINT(tree->GetCount()) : 0;
}

// The Get...Item helpers of the class all come here. The root and child codes accept a null item,
// and TVGN_CHILD with null gives the first top-level item just as TVGN_ROOT does. Sibling and
// parent codes need a real item. The cookie is required by GetFirstChild but not used further.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return nullptr;
  wxTreeItemIdValue cookie;
  switch (code) {
    case TVGN_ROOT:
      return vx::ui::HandleOfItem(tree, tree->GetFirstChild(tree->GetRootItem(), cookie));
    case TVGN_CHILD:
      return vx::ui::HandleOfItem(tree, tree->GetFirstChild(ItemOf(tree, item), cookie));
    case TVGN_NEXT:
      return Valid(tree, item)
                 ? vx::ui::HandleOfItem(tree, tree->GetNextSibling(ItemOf(tree, item)))
                 : nullptr;
    case TVGN_PREVIOUS:
      return Valid(tree, item)
                 ? vx::ui::HandleOfItem(tree, tree->GetPrevSibling(ItemOf(tree, item)))
                 : nullptr;
    case TVGN_PARENT:
      return Valid(tree, item) ? vx::ui::HandleOfItem(tree, tree->GetItemParent(ItemOf(tree, item)))
                               : nullptr;
    case TVGN_CARET:
      return vx::ui::HandleOfItem(tree, tree->GetSelection());
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  const wxTreeItemId id = ItemOf(tree, item);
  // The toggle is settled first into one of the two plain codes, so both ways share the calls
  // below.
  if (code == TVE_TOGGLE) code = tree->IsExpanded(id) ? TVE_COLLAPSE : TVE_EXPAND;
  if (code == TVE_EXPAND) {
    tree->Expand(id);
  } else if (code == TVE_COLLAPSE) {
    tree->Collapse(id);
  }
  return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return FALSE;
  // wxWidgets sends the selection events from inside the calls below, so the flag must cover
  // exactly those calls; left set, it would mark later clicks as the program's changes.
  tree->programmatic_ = true;
  if (Valid(tree, item)) {
    tree->SelectItem(ItemOf(tree, item));
  } else {
    tree->UnselectAll();
  }
  tree->programmatic_ = false;
  return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  tree->EnsureVisible(ItemOf(tree, item));
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return nullptr;
  int where = 0;
  const wxTreeItemId id = tree->HitTest(wxPoint(point.x, point.y), where);
  if (flags != nullptr) *flags = UINT(where);
  return vx::ui::HandleOfItem(tree, id);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (!Valid(tree, item)) return FALSE;
  // wxRect holds a position and a size, RECT its edges: x 10 with width 50 becomes left 10, right
  // 60. When wxWidgets gives no rectangle, for instance for an item out of view, the caller's one
  // is left untouched.
  wxRect r;
  if (!tree->GetBoundingRect(ItemOf(tree, item), r, textOnly != FALSE)) return FALSE;
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return FALSE;
  tree->SortChildren(ItemOf(tree, item));
  return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(const TVSORTCB* sort) {
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr || sort == nullptr || sort->lpfnCompare == nullptr) return FALSE;
  const PFNTVCOMPARE compare = sort->lpfnCompare;
  const LPARAM data = sort->lParam;
  // The callback and its data are captured by value and reach OnCompareItems through compare_. It
  // is cleared after the sort, otherwise a later SortChildren would order by the callback instead
  // of by text.
  tree->compare_ = [compare, data](LPARAM a, LPARAM b) { return compare(a, b, data); };
  tree->SortChildren(ItemOf(tree, sort->hParent));
  tree->compare_ = nullptr;
  return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* images, int which) {
  (void)which;
  TreeWindow* tree = TreeOf(m_hWnd);
  if (tree == nullptr) return nullptr;
  int cx = 0, cy = 0;
  if (images == nullptr || !images->GetIconSize(&cx, &cy)) {
    // The tree lets go of the list before images_ frees it, so it never holds a pointer to a
    // deleted list.
    tree->SetImageList(nullptr);
    tree->images_.reset();
    return nullptr;
  }
  // wxWidgets draws the tree: its pictures are copies of the list's, the mask as transparency.
  auto list = std::make_unique<wxImageList>(cx, cy, true, images->GetImageCount());
  // Copies in index order, so image numbers in the items mean the same picture in both lists.
  // Pictures added to the program's list later appear only after another SetImageList.
  for (int k = 0; k < images->GetImageCount(); ++k) list->Add(vx::ui::BitmapOfImage(*images, k));
  // The tree does not own the list; images_ keeps it alive. Switching the tree to the new list
  // first matters, because the assignment below frees the old one.
  tree->SetImageList(list.get());
  tree->images_ = std::move(list);
  return images;
}
