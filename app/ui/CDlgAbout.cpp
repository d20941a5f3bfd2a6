/*
 * Shows a banner and one of several pictures, painted by the dialog itself. OnInitDialog loads the
 * images and works out all positions once; OnPaint only uses them. The paging buttons change
 * current_ and invalidate the picture's rectangle, and the drawing follows with the next paint
 * message.
 */
#include "app/ui/CDlgAbout.h"

#include "app/ui/CDlgSystemInfo.h"
#include "platform/ui/WindowDC.h"

BEGIN_MESSAGE_MAP(CDlgAbout, CDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CDlgAbout::kNext, OnNext)
ON_BN_CLICKED(CDlgAbout::kPrevious, OnPrevious)
ON_BN_CLICKED(CDlgAbout::kSystemInformation, OnSystemInformation)
END_MESSAGE_MAP()

CDlgAbout::CDlgAbout(CWnd* parent) : CDialog(kTemplate, parent) {}

CRect CDlgAbout::FrameRect(UINT id) const {
  CRect rect;
  if (CWnd* frame = GetDlgItem(int(id))) {
    // GetWindowRect reports screen coordinates, while painting and invalidating need client
    // coordinates.
    frame->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

BOOL CDlgAbout::OnInitDialog() {
  CDialog::OnInitDialog();
  for (uint16_t k = 0; k < kPictureCount; ++k) {
    pictures_[k].LoadFromResource(kPictures[k], nullptr, MDibImage::kDibSection, 0, nullptr);
  }
  banner_.LoadFromResource(kBanner, nullptr, MDibImage::kDibSection, 0, nullptr);
  count_ = kPictureCount;
  current_ = 0;
  const CRect bannerFrame = FrameRect(kBannerFrame);
  // The signed cast lets an image be larger than its frame: a frame from 10 to 110 puts a width of
  // 60 at 30 and a width of 140 at -10.
  bannerPosition_ =
      CPoint((bannerFrame.left + bannerFrame.right - int32_t(banner_.GetWidth())) / 2,
             (bannerFrame.top + bannerFrame.bottom - int32_t(banner_.GetHeight())) / 2);
  pictureRect_ = FrameRect(kPictureFrame);
  // The position comes from picture 0 and serves the others too, so they are centred exactly only
  // if they have its size.
  picturePosition_ =
      CPoint((pictureRect_.left + pictureRect_.right - int32_t(pictures_[0].GetWidth())) / 2,
             (pictureRect_.top + pictureRect_.bottom - int32_t(pictures_[0].GetHeight())) / 2);
  return TRUE;
}

void CDlgAbout::OnPaint() {
  CPaintDC dc(this);
  if (banner_.BeginDraw(&dc, 0) == nullptr) return;
  banner_.DrawAt(&dc, bannerPosition_.x, bannerPosition_.y, 1.0f, 1.0f, SRCCOPY);
  banner_.EndDraw(&dc);
  MDibImage& picture = pictures_[current_];
  // Each successful BeginDraw is matched by an EndDraw, and the banner's is finished before the
  // picture's starts.
  if (picture.BeginDraw(&dc, 0) == nullptr) return;
  picture.DrawAt(&dc, picturePosition_.x, picturePosition_.y, 1.0f, 1.0f, SRCCOPY);
  picture.EndDraw(&dc);
}

void CDlgAbout::ShowPicture(uint16_t index) {
  current_ = index;
  // Only the picture's frame is invalidated, so paging does not repaint the rest of the dialog.
  InvalidateRect(&pictureRect_, TRUE);
}

// With three pictures, 2 + 1 is not below 3, so the index returns to 0.
void CDlgAbout::OnNext() { ShowPicture(current_ + 1 < count_ ? current_ + 1 : 0); }

// The test comes before the subtraction because the index is unsigned; from 0 it goes to 2 of
// three.
void CDlgAbout::OnPrevious() { ShowPicture(current_ > 0 ? current_ - 1 : count_ - 1); }

void CDlgAbout::OnSystemInformation() {
  CDlgSystemInfo dialog(this);
  dialog.DoModal();
}
