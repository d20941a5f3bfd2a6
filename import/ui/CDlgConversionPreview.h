#pragma once
// CDlgConversionPreview ("Preview", template 272): the manual conversion's picture of the first
// image of the chosen file with the dialog's current values, a child of the manual conversion
// dialog, created hidden with it. "Update" (1362) takes the values anew (a refused value shows
// its message and the placeholder), the contrast slider (1022) changes the grey window, and
// "&Close" hides the window. The picture and its rules are ConversionPreview's; this class
// paints it into the frame (1132, shrunk by 4 pixels).
#include "import/ConversionPreview.h"
#include "platform/ui/CDialog.h"

class CDlgManualConversion;
class MCtrlContrast;

class CDlgConversionPreview : public CDialog {
 public:
  static constexpr UINT kTemplate = 272;
  static constexpr int kFrame = 1132;
  static constexpr int kContrast = 1022;
  static constexpr int kUpdate = 1362;

  explicit CDlgConversionPreview(CDlgManualConversion& owner) : owner_(owner) {}

  // Makes the window (hidden) as a child of the owner's window.
  BOOL Create(CWnd* parent);
  using CDialog::Create;
  // Takes the owner's values with validation and loads image 0 of its chosen file, or shows
  // the placeholder when the values are refused or the load fails; then repaints.
  void Update();

  const ConversionPreview& GetPreview() const { return preview_; }
  // The frame in client coordinates, shrunk by 4 on every side.
  const RECT& GetFrame() const { return frame_; }
  MCtrlContrast* GetContrast() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnPaint();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  CDlgManualConversion& owner_;
  ConversionPreview preview_;
  RECT frame_{0, 0, 0, 0};
};
