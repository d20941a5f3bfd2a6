#include "platform/ui/RangeControls.h"

#include <gtk/gtk.h>
#include <wx/gauge.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cstdio>

#include "platform/ui/NativeControls.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

template <class T>
T* Of(HWND h) {
  return dynamic_cast<T*>(vx::ui::WxOf(h));
}

template <class Control>
BOOL Finish(Control* control, wxWindow* window, DWORD style, UINT id) {
  if ((style & WS_VISIBLE) == 0) window->Hide();
  HWND h = vx::ui::WrapNativeControl(window, int(id));
  h->style = style | WS_CHILD;
  control->Attach(h);
  control->PreSubclassWindow();
  return TRUE;
}

}  // namespace

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  auto* gauge = new wxGauge(parentWx, wxID_ANY, 100, wxPoint(rect.left, rect.top),
                            wxSize(rect.right - rect.left, rect.bottom - rect.top));
  return Finish(this, gauge, style, id);
}

void CProgressCtrl::SetRange32(int low, int high) {
  if (!vx::ui::IsLive(m_hWnd)) return;
  m_hWnd->rangeLow = low;
  m_hWnd->rangeHigh = high;
  if (auto* gauge = Of<wxGauge>(m_hWnd)) gauge->SetRange(std::max(1, high - low));
  SetPos(m_hWnd->position);
}

void CProgressCtrl::GetRange(int& low, int& high) const {
  low = vx::ui::IsLive(m_hWnd) ? m_hWnd->rangeLow : 0;
  high = vx::ui::IsLive(m_hWnd) ? m_hWnd->rangeHigh : 0;
}

int CProgressCtrl::SetPos(int position) {
  if (!vx::ui::IsLive(m_hWnd)) return 0;
  const int previous = m_hWnd->position;
  const int low = std::min(m_hWnd->rangeLow, m_hWnd->rangeHigh);
  const int high = std::max(m_hWnd->rangeLow, m_hWnd->rangeHigh);
  m_hWnd->position = std::clamp(position, low, high);
  auto* gauge = Of<wxGauge>(m_hWnd);
  if (gauge == nullptr || gauge->GetValue() == m_hWnd->position - low) return previous;
  gauge->SetValue(m_hWnd->position - low);
  // Painted now: the operations that move a bar keep the message loop waiting until they end.
  // The bar lays its fill out again before it is drawn (a new value only asks for that at the
  // next turn of the loop), and the drawing is sent to the display without waiting for the
  // display to finish it, which would cost each step a round trip.
  if (gauge->IsShownOnScreen()) {
    GtkWidget* widget = gauge->GetHandle();
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    gtk_widget_size_allocate(widget, &allocation);
    gtk_widget_queue_draw(widget);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(widget), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gtk_widget_get_display(widget));
  }
  return previous;
}

int CProgressCtrl::GetPos() const { return vx::ui::IsLive(m_hWnd) ? m_hWnd->position : 0; }

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  auto* slider = new wxSlider(parentWx, wxID_ANY, 0, 0, 100, wxPoint(rect.left, rect.top),
                              wxSize(rect.right - rect.left, rect.bottom - rect.top),
                              (style & TBS_VERT) ? wxSL_VERTICAL : wxSL_HORIZONTAL);
  return Finish(this, slider, style, id);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  (void)redraw;
  if (auto* slider = Of<wxSlider>(m_hWnd)) slider->SetRange(minimum, maximum);
}

int CSliderCtrl::GetRangeMin() const {
  auto* slider = Of<wxSlider>(m_hWnd);
  return slider != nullptr ? slider->GetMin() : 0;
}

int CSliderCtrl::GetRangeMax() const {
  auto* slider = Of<wxSlider>(m_hWnd);
  return slider != nullptr ? slider->GetMax() : 0;
}

void CSliderCtrl::SetPos(int position) {
  if (auto* slider = Of<wxSlider>(m_hWnd))
    slider->SetValue(std::clamp(position, slider->GetMin(), slider->GetMax()));
}

int CSliderCtrl::GetPos() const {
  auto* slider = Of<wxSlider>(m_hWnd);
  return slider != nullptr ? slider->GetValue() : 0;
}

void CSliderCtrl::SetTicFreq(int frequency) {
  if (auto* slider = Of<wxSlider>(m_hWnd)) slider->SetTickFreq(frequency);
}

int CSliderCtrl::SetLineSize(int size) {
  auto* slider = Of<wxSlider>(m_hWnd);
  if (slider == nullptr) return 0;
  const int previous = slider->GetLineSize();
  slider->SetLineSize(size);
  return previous;
}

int CSliderCtrl::SetPageSize(int size) {
  auto* slider = Of<wxSlider>(m_hWnd);
  if (slider == nullptr) return 0;
  const int previous = slider->GetPageSize();
  slider->SetPageSize(size);
  return previous;
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  auto* spin = new wxSpinButton(parentWx, wxID_ANY, wxPoint(rect.left, rect.top),
                                wxSize(rect.right - rect.left, rect.bottom - rect.top),
                                (style & UDS_HORZ) ? wxSP_HORIZONTAL : wxSP_VERTICAL);
  return Finish(this, spin, style, id);
}

void CSpinButtonCtrl::SetRange32(int low, int high) {
  if (!vx::ui::IsLive(m_hWnd)) return;
  m_hWnd->rangeLow = low;
  m_hWnd->rangeHigh = high;
}

void CSpinButtonCtrl::GetRange32(int& low, int& high) const {
  low = vx::ui::IsLive(m_hWnd) ? m_hWnd->rangeLow : 0;
  high = vx::ui::IsLive(m_hWnd) ? m_hWnd->rangeHigh : 0;
}

int CSpinButtonCtrl::SetPos(int position) {
  if (!vx::ui::IsLive(m_hWnd)) return 0;
  const int previous = m_hWnd->position;
  const int low = std::min(m_hWnd->rangeLow, m_hWnd->rangeHigh);
  const int high = std::max(m_hWnd->rangeLow, m_hWnd->rangeHigh);
  m_hWnd->position = std::clamp(position, low, high);
  if (vx::ui::IsLive(m_hWnd->buddy) && (m_hWnd->style & UDS_SETBUDDYINT)) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_hWnd->position);
    ::SendMessage(m_hWnd->buddy, WM_SETTEXT, 0, LPARAM(text));
  }
  return previous;
}

int CSpinButtonCtrl::GetPos() const { return vx::ui::IsLive(m_hWnd) ? m_hWnd->position : 0; }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  if (!vx::ui::IsLive(m_hWnd)) return nullptr;
  CWnd* previous = FromHandle(m_hWnd->buddy);
  m_hWnd->buddy = HwndOf(buddy);
  return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  return vx::ui::IsLive(m_hWnd) ? FromHandle(m_hWnd->buddy) : nullptr;
}
