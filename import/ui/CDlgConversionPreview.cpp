/*
 * Shows a picture of the file being converted and repaints it when the values or the grey window
 * change. Update pulls the values from the owner and loads or clears preview_, OnHScroll passes
 * the slider's limits to it, and OnPaint draws it into the rectangle that OnInitDialog measured.
 */
#include "import/ui/CDlgConversionPreview.h"

#include "app/ui/MCtrlContrast.h"
#include "import/MTemplateSettings.h"
#include "import/ui/CDlgManualConversion.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowDC.h"

BEGIN_MESSAGE_MAP(CDlgConversionPreview, CDialog)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_BN_CLICKED(CDlgConversionPreview::kUpdate, Update)
END_MESSAGE_MAP()

BOOL CDlgConversionPreview::Create(CWnd* parent) {
  // The template's slider needs its window class, so registration comes before the window is made.
  if (!MCtrlContrast::RegisterWindowClass()) return FALSE;
  return CDialog::Create(kTemplate, parent);
}

BOOL CDlgConversionPreview::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* frame = GetDlgItem(kFrame)) {
    RECT outer;
    frame->GetWindowRect(&outer);
    ScreenToClient(&outer);
    // The frame (an empty static, which draws nothing) only places the picture; hidden, it
    // would give up its place in the layout.
    frame_ = RECT{outer.left + 4, outer.top + 4, outer.right - 4, outer.bottom - 4};
  }
  if (MCtrlContrast* contrast = GetContrast()) {
    contrast->SetRange(0, ConversionPreview::kMaxShown);
    // The slider starts from the grey window that preview_ already holds, so both agree before the
    // first scroll.
    contrast->SetWindow(preview_.GetWindowLow(), preview_.GetWindowHigh());
  }
  return TRUE;
}

MCtrlContrast* CDlgConversionPreview::GetContrast() const {
  // The result is null while there is no window, or when the control is not an MCtrlContrast
  // object.
  CWnd* item = IsWindow() ? GetDlgItem(kContrast) : nullptr;
  return item != nullptr ? dynamic_cast<MCtrlContrast*>(CWnd::FromHandlePermanent(item->m_hWnd))
                         : nullptr;
}

void CDlgConversionPreview::Update() {
  MReaderTemplate settings;
  if (owner_.GetToTemplate(settings, true))
    preview_.Load(settings, owner_.GetForm().chosenFile.c_str());
  else
    preview_.Clear();
  if (IsWindow()) Invalidate(FALSE);
}

// The window is hidden and not destroyed, so the picture and its grey window are kept for the next
// showing.
void CDlgConversionPreview::OnCancel() { ShowWindow(SW_HIDE); }

void CDlgConversionPreview::OnPaint() {
  CPaintDC dc(this);
  preview_.Paint(dc, frame_, vx::platform::GetSysColor(COLOR_BTNFACE));
}

void CDlgConversionPreview::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  MCtrlContrast* contrast = GetContrast();
  // The sender is the contrast control and no real scroll bar, so it is treated as a plain window
  // and recognised by its handle.
  CWnd* source = reinterpret_cast<CWnd*>(bar);
  if (contrast != nullptr && source != nullptr && source->m_hWnd == contrast->m_hWnd) {
    preview_.SetWindow(uint16_t(contrast->GetLow()), uint16_t(contrast->GetHigh()));
    Invalidate(FALSE);
  }
  CDialog::OnHScroll(code, position, bar);
}
