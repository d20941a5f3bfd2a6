#pragma once
// The window side of the imaging objects (imaging/objects): the cursor setter of object_cursor
// (a program cursor resource or a system shape by id, shown for this move of the mouse) and the
// orientation menu the slice markers open on a click.
#include <cstdint>

class CMenu;
class CWnd;

// Installs both; the program calls it once at start-up.
void InstallImagingUi();

// Fills an empty popup menu with the orientation choices: "&Anterior" 32909, "&Posterior"
// 32910, a separator, "&Top" 32911, "&Bottom" 32912, a separator, "&Left" 32907, "&Right"
// 32908 → false when an entry cannot be added.
bool FillOrientationMenu(CMenu& menu);

// The orientation menu at the device point (x, y) of `window` (its screen point), owned by the
// window, which receives the chosen command → false when it cannot be shown.
bool ShowOrientationMenu(CWnd* window, int32_t x, int32_t y);
