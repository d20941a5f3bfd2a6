#pragma once
// CWizardPicture: the picture on the left of the installer's and the uninstaller's wizards, an
// 8-bit bitmap file painted stretched into the wizard's picture frame (control 1006) inside a
// sunken edge. A picture that is missing, or not an 8-bit bitmap, leaves the frame empty.
#include <string>

#include "platform/ui/CWnd.h"
#include "scene/image/MDibImage.h"

namespace vx::setup::ui {

class CWizardPicture {
 public:
  static constexpr UINT kFrame = 1006;

  // Reads the bitmap file at `path` → false, with the picture empty, when there is none (the
  // reason traced to the debug monitor when the file exists but cannot be read).
  bool Load(const std::string& path);
  const MDibImage& Image() const { return image_; }

  // The rectangle the picture fills in `dialog`'s client coordinates: the frame control less
  // its 2-pixel edge; empty when the dialog has no frame.
  static CRect Rect(const CWnd& dialog);
  // Paints the edge around `rect` and the picture stretched into it; `foreground` realises
  // the picture's palette in the foreground (the uninstaller), else in the background.
  void Paint(CDC& dc, const CRect& rect, bool foreground);

 private:
  MDibImage image_;
};

}  // namespace vx::setup::ui
