#pragma once
// MScaleControl: what the program's scale controls share (the contrast control MCtrlContrast and
// the threshold range control MCtrlThreshold): a window class of its own that dialog templates
// name, whose class procedure makes the control's object at WM_NCCREATE (the object deletes
// itself after WM_NCDESTROY, so code reaches it through CWnd::FromHandlePermanent); grips of three
// raised bars; a paint that never erases first; a redraw when the focus comes or goes; and the
// parent's WM_HSCROLL with SB_THUMBTRACK and the control's handle after every change made with
// the mouse.
#include "platform/ui/CWnd.h"
#include "platform/ui/WindowSystem.h"

class MScaleControl : public CWnd {
 protected:
  MScaleControl() = default;

  // Registers the window class `name` (once: `registered` holds the result) whose windows get
  // a new Control each → the result.
  template <class Control>
  static bool RegisterClassOf(const char* name, bool& registered) {
    if (!registered) registered = RegisterWithProc(name, &ClassProc<Control>);
    return registered;
  }

  // Fills the grip with the button face and draws three raised bars of 3 pixels in it.
  static void DrawGrip(CDC& dc, const CRect& grip);
  // Invalidates, erases and repaints at once.
  void RedrawNow();
  void NotifyParent();

  BOOL OnEraseBkgnd(CDC* dc);
  void OnSetFocus(CWnd* previous);
  void OnKillFocus(CWnd* next);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  static bool RegisterWithProc(const char* name, WNDPROC proc);

  template <class Control>
  static LRESULT ClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && CWnd::FromHandlePermanent(window) == nullptr) {
      auto* control = new Control;
      if (!control->SubclassWindow(window)) {
        delete control;
        return FALSE;
      }
    }
    return ::DefWindowProc(window, message, wParam, lParam);
  }
};
