#pragma once
// CAnimButton: an owner-drawn button (BS_OWNERDRAW) that shows the pictures of its image list
// one after the other, forwards and then backwards (0 1 2 3 2 1 0 0 1 ... for four), one on
// each tick of its timer, centred, without frame or caption.
#include <cstdint>

#include "platform/ui/CButton.h"
#include "platform/ui/CImageList.h"

class CAnimButton : public CButton {
  DECLARE_DYNAMIC(CAnimButton)

 public:
  CAnimButton() = default;
  ~CAnimButton() override;

  // The frames of the bitmap resource, `width` pixels each (at most 255 are shown) → false
  // when it is missing. The animation starts again at frame 0.
  BOOL CreateImageList(UINT bitmapId, int width, COLORREF mask);
  // Starts the timer (stopping one that runs) at the interval; Stop ends it.
  void Start();
  void Stop();
  void SetInterval(uint32_t milliseconds) { interval_ = milliseconds; }
  bool IsRunning() const { return timer_ != 0; }
  // The frame the next tick shows.
  int GetCurrentFrame() const { return frame_; }

  BOOL DestroyWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

 protected:
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  bool forward_ = true;
  UINT_PTR timer_ = 0;
  uint32_t interval_ = 100;
  bool frameDue_ = false;
  uint8_t frames_ = 0;
  uint8_t frame_ = 0;
  CImageList images_;
};
