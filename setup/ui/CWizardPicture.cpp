/*
 * Reads the wizard's picture from a bitmap file and paints it, stretched, inside a sunken edge.
 * Rect leaves a 2-pixel margin in the frame control, and Paint draws its edge into just that
 * margin, so the two widths must change together.
 */
#include "setup/ui/CWizardPicture.h"

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "platform/ui/WindowDC.h"
#include "setup/SetupMonitor.h"

namespace vx::setup::ui {

bool CWizardPicture::Load(const std::string& path) {
  if (path.empty()) return false;
  MBinaryFile file;
  if (!file.Open(MFileName(path.c_str()), MBinaryFile::ModeRead)) return false;
  MString message;
  if (image_.ReadBmp(file, message)) return true;
  MONITOR_ADD_REPORT(false, "Reading the picture [%s]: %s", path.c_str(), message.c_str());
  return false;
}

CRect CWizardPicture::Rect(const CWnd& dialog) {
  CRect rect;
  if (CWnd* frame = dialog.GetDlgItem(int(kFrame))) {
    frame->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    rect.DeflateRect(2, 2);
  }
  return rect;
}

void CWizardPicture::Paint(CDC& dc, const CRect& rect, bool foreground) {
  if (rect.IsRectEmpty()) return;
  CRect edge = rect;
  edge.InflateRect(2, 2);
  dc.Draw3dRect(&edge, vx::platform::GetSysColor(COLOR_BTNSHADOW),
                vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The second, inner line of the edge, one pixel further in and still outside `rect`.
  edge.DeflateRect(1, 1);
  dc.Draw3dRect(&edge, vx::platform::GetSysColor(COLOR_3DDKSHADOW),
                vx::platform::GetSysColor(COLOR_3DLIGHT));
  // Without a loaded picture the edge alone is drawn.
  if (image_.GetWidth() == 0) return;
  image_.BeginDraw(&dc, foreground ? 0 : 1);
  const BITMAPINFOHEADER& header = image_.GetBitmapInfo().bmiHeader;
  // A negative biHeight marks a bitmap stored top row first; the source size needs its absolute
  // value.
  const int32_t width = header.biWidth,
                height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  image_.Draw(&dc, rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, width, height, SRCCOPY);
  image_.EndDraw(&dc);
}

}  // namespace vx::setup::ui
