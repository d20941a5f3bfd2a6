#pragma once
// IVObjectUi: the window side of one class of visualisation objects, attached to the class in
// ObjectUiRegistry so that the object itself stays core. An entry is stateless and shared by
// every object of its class (and of the derived classes without an entry of their own); it is
// called only from the window thread, with an object of its class.
#include <cstdint>

class CMenu;
class CWnd;
class IVEngine;
class IVObjectMouse;
class MUpdateBase;
class IVPar;

class IVObjectUi {
 public:
  virtual ~IVObjectUi() = default;

  // Appends the object's items for the hit part code to `menu` (a created popup menu); their
  // commands lie in IVObjectMouse::kFirstPopupCommand .. kLastPopupCommand and go to the
  // object's OnPopupCommand → false cancels the whole menu (nothing appended then).
  virtual bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                               uint32_t part) const = 0;
  // Opens the object's property dialog over `parent` (null: the main window) → true when the
  // user confirmed and the object took the edited values; false when cancelled or when the
  // class has no property dialog, the object unchanged. The hints the change sends take their
  // sender and document from `source` (a view: the engine the object was hit with; a panel
  // page: a hint of the page and its document).
  virtual bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                              CWnd* parent) const = 0;
  // The popup commands the entry answers itself instead of the object's OnPopupCommand (those
  // that need a window: a file dialog, a question). Default: none.
  virtual bool HandlesCommand(uint32_t command) const;
  // Runs such a command over `parent` with the engine the object was hit with (the sender and
  // document of its hints) → whether it was carried out. Default: false.
  virtual bool RunCommand(IVObjectMouse& object, uint32_t command, IVPar* record, IVEngine& engine,
                          CWnd* parent) const;
};

// The menu most objects offer on a hit part (nonzero): "&Delete" (0x4001) and "&Properties"
// (0x4002), which the object's OnPopupCommand handles → true; on part 0 nothing is appended
// and the answer false cancels the menu.
bool AppendDeleteAndProperties(CMenu& menu, uint32_t part);
