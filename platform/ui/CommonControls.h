/*
 * Lets programs and controls exchange requests and notifications through plain records and integer
 * constants; apart from one bit shift, nothing here computes. A caller fills an item or column
 * record, sets in its mask the bits of the fields that count, and hands it to a control. News
 * travels back in the records that begin with an NMHDR, so a WM_NOTIFY handler reads the code
 * there first and only then casts the same pointer to the larger record. Bits and codes have
 * meaning only within their own control's family, since the same numbers recur in others.
 */
#pragma once
// The common controls' styles, notifications and records (report lists, their headers, trees,
// tab strips, spin buttons, sliders, progress bars, image lists), with the Win32 values.
// Notification codes are negative numbers held in a UINT, as WM_NOTIFY carries them.
#include <cstdint>

#include "platform/ui/WindowMessages.h"

// Notifications every common control sends.
inline constexpr UINT NM_CLICK = UINT(-2);
inline constexpr UINT NM_DBLCLK = UINT(-3);
inline constexpr UINT NM_RETURN = UINT(-4);
inline constexpr UINT NM_RCLICK = UINT(-5);
inline constexpr UINT NM_SETFOCUS = UINT(-7);
inline constexpr UINT NM_KILLFOCUS = UINT(-8);

// Report lists (list views).
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
// The view kinds are values of a two-bit field, not separate flags. LVS_LIST (3) contains the
// LVS_REPORT bit and LVS_ICON is 0, so mask the style with this and compare the whole result.
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;

inline constexpr UINT LVN_ITEMCHANGING = UINT(-100);
inline constexpr UINT LVN_ITEMCHANGED = UINT(-101);
inline constexpr UINT LVN_INSERTITEM = UINT(-102);
inline constexpr UINT LVN_DELETEITEM = UINT(-103);
inline constexpr UINT LVN_DELETEALLITEMS = UINT(-104);
inline constexpr UINT LVN_BEGINLABELEDIT = UINT(-105);
inline constexpr UINT LVN_ENDLABELEDIT = UINT(-106);
inline constexpr UINT LVN_COLUMNCLICK = UINT(-108);
inline constexpr UINT LVN_GETDISPINFO = UINT(-150);
inline constexpr UINT LVN_KEYDOWN = UINT(-155);

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// Moves an overlay index into bits 8 to 11, the ones LVIS_OVERLAYMASK covers: 3 becomes 0x0300.
// The index must stay within 0 to 15, as 16 gives 0x1000, outside the mask.
inline constexpr UINT INDEXTOOVERLAYMASK(UINT index) { return index << 8; }
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVIR_BOUNDS = 0;
inline constexpr UINT LVIR_ICON = 1;
inline constexpr UINT LVIR_LABEL = 2;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
// Covers icon (2), label (4) and a further bit 8 that has no constant of its own here, so test it
// with a bitwise and, not for equality.
inline constexpr UINT LVHT_ONITEM = 0x000E;
inline constexpr int I_IMAGECALLBACK = -1;
// A marker to compare against, never to read through: it tells the list to ask for the text with
// LVN_GETDISPINFO. It is const and not constexpr because reinterpret_cast is not allowed in a
// constant expression.
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(intptr_t(-1));

// With the default mask of 0 no field counts. Only the state bits named in stateMask take part: to
// select an item without touching its focus, set both state and stateMask to LVIS_SELECTED.
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};
using LV_ITEM = LVITEM;

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
using LV_COLUMN = LVCOLUMN;

// uChanged holds LVIF_ bits. For a state change, compare the old and new states: uOldState 0 with
// uNewState 3 means the item has just gained both focus and selection, while 3 to 1 means it lost
// only the selection.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = 0;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};
using NM_LISTVIEW = NMLISTVIEW;

// For LVN_GETDISPINFO, item.mask says which fields the list wants, and the handler writes its
// answers into the same record.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
using LV_DISPINFO = NMLVDISPINFO;

// The caller sets pt; the hit test fills in the rest. An iItem of -1 means no item, so check it
// before using it as an index.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// Comparison of two items' lParams for SortItems: negative, zero or positive.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// Headers of report lists.
inline constexpr UINT HDN_ITEMCHANGED = UINT(-301);
// The A and W forms are different numbers, 20 apart (-302 and -322 for a click), so a map entry
// for one does not catch the other.
inline constexpr UINT HDN_ITEMCLICKA = UINT(-302);
inline constexpr UINT HDN_ENDTRACKA = UINT(-307);
inline constexpr UINT HDN_ITEMCLICKW = UINT(-322);
inline constexpr UINT HDN_ENDTRACKW = UINT(-327);
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;

struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
};

// pitem can be null, and where it is set its mask still decides which fields may be read.
struct NMHEADER {
  NMHDR hdr;
  int iItem = 0;
  int iButton = 0;  // 0 left, 1 right, 2 middle
  HDITEM* pitem = nullptr;
};

// Trees.
struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
// These four are reserved values in handle form, not items, and must not be dereferenced. TVI_ROOT
// stands in for a parent; the other three say where among its siblings a new item goes.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(intptr_t(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFD));

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

inline constexpr UINT TVN_SELCHANGING = UINT(-401);
inline constexpr UINT TVN_SELCHANGED = UINT(-402);
inline constexpr UINT TVN_ITEMEXPANDING = UINT(-405);
inline constexpr UINT TVN_ITEMEXPANDED = UINT(-406);
inline constexpr UINT TVN_DELETEITEM = UINT(-409);
inline constexpr UINT TVN_BEGINLABELEDIT = UINT(-410);
inline constexpr UINT TVN_ENDLABELEDIT = UINT(-411);

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
// Equal to TVE_COLLAPSE and TVE_EXPAND combined, so compare the whole action; a test for the
// expand bit alone would also accept a toggle.
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_CARET = 0x0009;
inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;
inline constexpr int TVSIL_NORMAL = 0;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};
using TV_ITEM = TVITEM;

struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;
  HTREEITEM hInsertAfter = nullptr;
  TVITEM item;
};

// The meaning of action depends on hdr.code: for selection changes it is a TVC_ value, for
// expansion a TVE_ value. Thus 1 is "by mouse" in TVN_SELCHANGED but "collapse" in
// TVN_ITEMEXPANDING.
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
using NM_TREEVIEW = NMTREEVIEW;

// The item of a label edit: TVN_BEGINLABELEDIT (pszText the item's text; a non-zero answer
// refuses the edit) and TVN_ENDLABELEDIT (pszText the text typed, null when the edit was
// cancelled; a non-zero answer takes the text as the item's label, zero keeps the label as it
// is then).
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
using TV_DISPINFO = NMTVDISPINFO;

// Comparison of two tree items' lParams for SortChildrenCB.
using PFNTVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);
// The comparison sees the items' lParams, not their handles or text, so each child needs an lParam
// it can be ordered by. The lParam here is passed on as the third argument, sortData.
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};

// Tab strips.
inline constexpr UINT TCN_SELCHANGE = UINT(-551);
inline constexpr UINT TCN_SELCHANGING = UINT(-552);
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
// This is 8, whereas LVIF_PARAM and TVIF_PARAM are 4; a mask built with another family's prefix
// would leave lParam unmarked.
inline constexpr UINT TCIF_PARAM = 0x0008;

// iImage starts at -1, meaning no image, unlike LVITEM and TVITEM, where the default 0 is a valid
// image index.
struct TCITEM {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;
};

// Spin buttons.
inline constexpr UINT UDN_DELTAPOS = UINT(-722);
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_HORZ = 0x0040;

// iPos is the position before the step and iDelta the proposed change: 5 and -1 announce a move to
// 4.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};

// Sliders (track bars) report through WM_HSCROLL and WM_VSCROLL with these codes.
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_VERT = 0x0002;
// The numbers match the scroll bar's SB_ codes, so one scroll handler can serve both. Only the two
// thumb codes carry a position in the message; for the others, ask the slider.
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;

// Image lists.
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_MASK = 0x0010;
inline constexpr UINT ILC_MASK = 0x0001;
// The colour constants are the depth itself (0x18 is 24), so choose one and combine it only with
// ILC_MASK, giving 0x19 for 24 bits with a mask.
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
// An RGB COLORREF has a zero top byte (white is 0x00FFFFFF), so neither this nor CLR_NONE can be
// mistaken for a real colour.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
