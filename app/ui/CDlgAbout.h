#pragma once
// CDlgAbout (template 462, no caption): the program's banner over one of three pictures that
// the user pages through with "<<" and ">>" (round from the last to the first and back), and a
// "System Information" button that opens CDlgSystemInfo. Pictures and banner are the 8-bit
// bitmap resources below, each centred in its frame control, drawn by the dialog itself.
#include <cstdint>

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CDialog.h"
#include "scene/image/MDibImage.h"

class CDlgAbout : public CDialog {
 public:
  static constexpr UINT kTemplate = 462;
  static constexpr UINT kBannerFrame = 3176, kPictureFrame = 3177;
  static constexpr UINT kPrevious = 3175, kNext = 1378, kSystemInformation = 3178;
  static constexpr uint16_t kPictureCount = 3;
  static constexpr uint16_t kPictures[kPictureCount] = {463, 464, 465};
  static constexpr uint16_t kBanner = 467;

  explicit CDlgAbout(CWnd* parent = nullptr);

  // The picture shown, 0 to kPictureCount - 1.
  uint16_t GetCurrentPicture() const { return current_; }
  // Where the picture and the banner are drawn, in client coordinates.
  CPoint GetPicturePosition() const { return picturePosition_; }
  CPoint GetBannerPosition() const { return bannerPosition_; }

 protected:
  // Loads the pictures and the banner, and centres them in their frames.
  BOOL OnInitDialog() override;
  // The banner, then the current picture; neither when the banner cannot be drawn.
  void OnPaint();
  void OnNext();
  void OnPrevious();
  void OnSystemInformation();
  DECLARE_MESSAGE_MAP()

 private:
  // The client rectangle of a frame control in the dialog's client coordinates.
  CRect FrameRect(UINT id) const;
  // Paints the picture rectangle again.
  void ShowPicture(uint16_t index);

  uint16_t count_ = kPictureCount;
  uint16_t current_ = 0;
  MDibImage pictures_[kPictureCount];
  MDibImage banner_;
  CPoint picturePosition_;
  CPoint bannerPosition_;
  CRect pictureRect_;
};
