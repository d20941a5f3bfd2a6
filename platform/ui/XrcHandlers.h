#pragma once
// Inside the window layer: the XRC classes of dialog templates for the controls wxWidgets has
// none of. Each makes its control with a handle:
//   vxOwnerDrawButton  an owner-drawn button (BS_OWNERDRAW): <label>
//   vxCustom           a window of a registered class: <windowclass>, <winstyle> (hex or
//                      decimal Win32 style bits), <label>
//   vxReportList       a report list (list view): <winstyle>
//   vxOwnerDrawCombo   an owner-drawn drop-down list (CBS_OWNERDRAWFIXED | CBS_HASSTRINGS)
//   vxTreeCtrl         a tree: <winstyle> (TVS_ bits)
//   vxTabCtrl          a tab strip
//   vxCheckListBox     a check list box (CCheckListBox): <winstyle> (LBS_ bits)
// Their id is the object's name, as for every control.
class wxXmlResource;

namespace vx::ui {

void AddXrcHandlers(wxXmlResource& resources);

}  // namespace vx::ui
