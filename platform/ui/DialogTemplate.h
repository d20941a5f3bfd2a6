#pragma once
// Inside the window layer: dialog templates and menus of the program's resources. A template
// is an XRC document (RT_DIALOG) holding one wxDialog (a dialog of its own) or one wxPanel (a
// dialog inside another window) named by the template id, its controls named by their ids.
#include <wx/window.h>

#include <string>

#include "platform/ResourceModule.h"
#include "platform/ui/WinTypes.h"

class wxMenuBar;
class wxMenu;

namespace vx::ui {

// Loads the XRC document of resource `id` of `type` (RT_DIALOG, RT_MENU) into wxWidgets' XRC
// store, once → the class of the object it defines ("wxDialog", "wxPanel", "wxMenuBar",
// "wxMenu"); empty, with a message, when the resource is missing or not such a document.
std::string LoadXrcResource(uint32_t type, UINT id, std::string* message = nullptr);
// Forgets every layout loaded, so that the next use of an id loads it anew from the program's
// resources then installed (two programs' resources with the same ids in one test process).
void ForgetXrcResources();
// The <title> of the object of resource `id` (UTF-8; empty without one or without the resource).
std::string XrcTitle(uint32_t type, UINT id);
// The XRC name of the object of resource `id`.
wxString XrcName(UINT id);

// Command ids of menus: the program's are 16-bit (up to 0xFFFF, its standard commands from
// 0xE000, the program's own from 0x8000), wxWidgets takes menu ids below 0x7FFF or in its own
// range of negative ids (-32000 to -2000). Ids from 0x7FFF to 0xF52F are carried in that range,
// counting down from -2000; the others are kept.
int WxCommandId(UINT id);
UINT CommandIdOfWx(int id);

// The wx menu bar of a menu handle (null for a popup menu or null), and the handle of a wx
// menu (made on first use, not owning the menu).
wxMenuBar* MenuBarOf(HMENU menu);
HMENU MenuHandleOf(wxMenu* menu);

// Handles for the controls of a window made from a template: every descendant named by a
// number that has none yet.
void WrapTemplateControls(wxWindow* root);

}  // namespace vx::ui
