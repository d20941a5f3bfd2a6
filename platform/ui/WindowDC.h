#pragma once
// Device contexts of windows. A window drawn by the program keeps its picture as a bitmap of the
// drawing layer; its device contexts draw into that picture, and the screen shows it. A window
// that keeps no picture (a splitter) paints in its paint events only, into a picture of the part
// its children leave uncovered that lives for the one WM_PAINT; its CClientDC draws nowhere.
//
// CPaintDC (in a WM_PAINT handler) draws the invalid part: BeginPaint clips to it, erases it
// first when the invalidation asked for it (WM_ERASEBKGND; its default fills the class
// background), selects the window's font and validates it; EndPaint puts the picture on the
// screen. CClientDC draws anywhere in the client area outside WM_PAINT; the screen shows it when
// it is released. Both restore the device context's state when they end.
#include "platform/gdi/CDC.h"
#include "platform/ui/CWnd.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE when the background was not erased
  RECT rcPaint;
};

// → the device context; null for a dead window or one that wxWidgets draws itself.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Fills the rectangle with a system-colour brush (COLOR_ index + 1) or a brush.
int FillRect(HDC dc, const RECT* rect, intptr_t colorIndexPlusOne);

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps;

 private:
  HWND window_;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND window_;
};

using CWindowDC = CClientDC;
