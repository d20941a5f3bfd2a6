#pragma once
// The cursor the objects and the interaction modes of the views ask for while the mouse is over
// them (the image slice's tools, its orientation markers, the profile, zoom, move, rotate and
// measure). Cursors belong to the window layer: it installs the setter at start-up
// (imaging/ui); without one a request does nothing.
//
// Ids are the program's cursor resources (10004 the orientation markers, 183 zoom, ...) or the
// system's standard shapes, whose ids the constants below repeat.
#include <cstdint>

namespace object_cursor {

constexpr uintptr_t kWait = 32514;      // IDC_WAIT
constexpr uintptr_t kCross = 32515;     // IDC_CROSS
constexpr uintptr_t kUpArrow = 32516;   // IDC_UPARROW
constexpr uintptr_t kSizeAll = 32646;   // IDC_SIZEALL

// Shows cursor `id` for this move of the mouse.
using Setter = void (*)(uintptr_t id);

// Installs the setter (null: none).
void Install(Setter setter);
// The installed setter shows cursor `id` → false when there is none.
bool Show(uintptr_t id);

}  // namespace object_cursor
