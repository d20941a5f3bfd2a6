#include "imaging/objects/MSliceMarker.h"

#include <cstring>

#include "objects/ObjectCursor.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

namespace {

MSliceMarker::MenuHook menuHook = nullptr;

}  // namespace

void MSliceMarker::SetMenuHook(MenuHook menu) { menuHook = menu; }

void MSliceMarker::Draw(CDC& dc) {
  const bool unknown = std::strcmp(text.c_str(), "X") == 0;
  dc.SetTextColor(unknown ? RGB(255, 0, 0) : RGB(255, 255, 0));
  dc.SetBkMode(OPAQUE);
  RECT rect{left, top, right, bottom};
  dc.DrawText(text.c_str(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool MSliceMarker::OnClick(CWnd* window, int32_t x, int32_t y) {
  if (!HitTest(x, y) || menuHook == nullptr) return false;
  return menuHook(window, x, y);
}

bool MSliceMarker::SetCursor(int32_t x, int32_t y) {
  if (!HitTest(x, y)) return false;
  object_cursor::Show(kMarkerCursor);
  return true;
}
