/*
 * Gives the imaging objects their access to cursors and menus. InstallImagingUi registers two
 * functions, and the objects call back through them when a cursor or the orientation menu is
 * wanted.
 */
#include "imaging/ui/ImagingUi.h"

#include "imaging/objects/MSliceMarker.h"
#include "objects/ObjectCursor.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CWnd.h"

namespace {

void ShowCursor(uintptr_t id) { SetCursor(LoadCursor(nullptr, id)); }

}  // namespace

void InstallImagingUi() {
  object_cursor::Install(&ShowCursor);
  MSliceMarker::SetMenuHook(&ShowOrientationMenu);
}

bool FillOrientationMenu(CMenu& menu) {
  struct Entry {
    UINT id;
    const char* text;
  };
  // An entry with null text stands for a separator; its id is not used.
  static const Entry kEntries[] = {{32909, "&Anterior"}, {32910, "&Posterior"}, {0, nullptr},
                                   {32911, "&Top"},      {32912, "&Bottom"},    {0, nullptr},
                                   {32907, "&Left"},     {32908, "&Right"}};
  for (const Entry& e : kEntries) {
    const BOOL added = e.text != nullptr ? menu.AppendMenu(MF_STRING, e.id, e.text)
                                         : menu.AppendMenu(MF_SEPARATOR);
    if (!added) return false;
  }
  return true;
}

bool ShowOrientationMenu(CWnd* window, int32_t x, int32_t y) {
  if (window == nullptr) return false;
  CMenu menu;
  if (!menu.CreatePopupMenu() || !FillOrientationMenu(menu)) return false;
  POINT at{x, y};
  window->ClientToScreen(&at);
  // The result tells whether the menu was shown, not whether something was chosen: the choice
  // reaches the window as a command message.
  return menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, window) != FALSE;
}
