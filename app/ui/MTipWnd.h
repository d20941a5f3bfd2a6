#pragma once
// MTipWnd: a small popup that shows one line of text in the tooltip colours at a point of its
// owner window, without ever taking the activation or the focus (the measure mode of the views
// shows distances in it).
#include <cstdint>

#include "foundation/MString.h"
#include "platform/ui/CWnd.h"

class MTipWnd : public CWnd {
 public:
  MTipWnd();

  // Makes the hidden popup over `owner` → false without an owner window.
  using CWnd::Create;
  virtual BOOL Create(CWnd* owner);
  // Shows `text` with its top left corner about (x, y) of the owner's client area, moving and
  // resizing a tip that is shown.
  void ShowAt(int x, int y, const char* text);
  // Shows (without activating) or hides the tip.
  void Show(BOOL show);
  const MString& GetText() const { return text_; }

 protected:
  void OnPaint();
  void OnSetFocus(CWnd* previous);
  DECLARE_MESSAGE_MAP()

 private:
  MString text_;
  int16_t x_ = 0;
  int16_t y_ = 0;
  int32_t margin_ = 2;
  CWnd* owner_ = nullptr;
};
