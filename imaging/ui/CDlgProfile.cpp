#include "imaging/ui/CDlgProfile.h"

#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowDC.h"

namespace {

constexpr int kGap = 7;
constexpr int kAboveClose = 10;
constexpr int kTick = 5;

COLORREF ColourOf(const MColor& colour) { return RGB(colour.red, colour.green, colour.blue); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgProfile, CDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_BN_CLICKED(CDlgProfile::kAutoScale, OnAutoScale)
END_MESSAGE_MAP()

BOOL CDlgProfile::Create(CWnd* parent) { return CDialog::Create(kTemplate, parent); }

BOOL CDlgProfile::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(kAutoScale, model_.GetAutoScale() ? BST_CHECKED : BST_UNCHECKED);
  // Near the bottom right corner of the main window.
  CWnd* owner = GetParent();
  if (owner != nullptr) {
    RECT main, own;
    owner->GetWindowRect(&main);
    GetWindowRect(&own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    MoveWindow(main.right - width, main.bottom - height, width, height);
  }
  RECT client;
  GetClientRect(&client);
  OnSize(0, client.right, client.bottom);
  return TRUE;
}

RECT CDlgProfile::GraphRect() const {
  RECT rect{0, 0, 0, 0};
  CWnd* graph = GetDlgItem(kGraph);
  if (graph == nullptr) return rect;
  graph->GetWindowRect(&rect);
  ScreenToClient(&rect);
  return rect;
}

void CDlgProfile::InvalidateGraph() {
  const RECT graph = GraphRect();
  InvalidateRect(&graph);
}

void CDlgProfile::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  CWnd* close = GetDlgItem(kClose);
  CWnd* autoScale = GetDlgItem(kAutoScale);
  CWnd* graph = GetDlgItem(kGraph);
  if (close == nullptr || autoScale == nullptr || graph == nullptr) return;
  RECT rect;
  close->GetWindowRect(&rect);
  const int closeWidth = rect.right - rect.left, closeHeight = rect.bottom - rect.top;
  const int closeTop = cy - kGap - closeHeight;
  close->MoveWindow(cx - kGap - closeWidth, closeTop, closeWidth, closeHeight);
  autoScale->GetWindowRect(&rect);
  const int boxHeight = rect.bottom - rect.top;
  autoScale->MoveWindow(kGap, cy - kGap - boxHeight, rect.right - rect.left, boxHeight);
  graph->MoveWindow(kGap, kGap, std::max(0, cx - 2 * kGap), std::max(0, closeTop - kAboveClose - kGap));
  Invalidate();
}

void CDlgProfile::OnAutoScale() {
  model_.ToggleAutoScale();
  InvalidateGraph();
}

void CDlgProfile::OnCancel() {
  model_.Close();
  ShowWindow(SW_HIDE);
}

void CDlgProfile::OnUpdateHint(MUpdateBase& hint) {
  if (model_.OnHint(hint) && IsWindow()) InvalidateGraph();
}

void CDlgProfile::OnPaint() {
  CPaintDC dc(this);
  const RECT g = GraphRect();
  dc.Draw3dRect(&g, vx::platform::GetSysColor(COLOR_BTNSHADOW),
                vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
  dc.SetBkMode(TRANSPARENT);
  TEXTMETRIC metrics;
  dc.GetTextMetrics(&metrics);
  const ProfileDialogModel::Plot plot =
      model_.Layout(g.left, g.top, g.right, g.bottom, metrics.tmHeight);
  if (plot.noData) {
    RECT text = g;
    dc.DrawText(kNoData, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  if (!plot.drawn) return;
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN previousPen = dc.SelectObject(&black);
  dc.MoveTo(plot.left, plot.top);
  dc.LineTo(plot.left, plot.bottom);
  dc.LineTo(plot.right, plot.bottom);
  for (int32_t x : plot.sampleTicks) {
    dc.MoveTo(x, plot.bottom + kTick);
    dc.LineTo(x, plot.bottom);
  }
  dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  for (const ProfileDialogModel::Label& label : plot.labels) {
    const std::string text = std::to_string(label.value);
    dc.TextOut(plot.left - kTick, label.y + kTick, text.c_str());
    dc.MoveTo(plot.left - kTick, label.y);
    dc.LineTo(plot.left + kTick, label.y);
  }
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SelectObject(&red);
  std::vector<POINT> points;
  for (const ProfileDialogModel::Point& p : plot.profile) points.push_back(POINT{p.x, p.y});
  if (!points.empty()) dc.Polyline(points.data(), int32_t(points.size()));
  const COLORREF colour = ColourOf(model_.GetThresholdColour());
  CPen threshold(PS_SOLID, 1, colour);
  dc.SelectObject(&threshold);
  dc.SetTextColor(colour);
  const struct {
    uint16_t value;
    int32_t y;
    uint32_t align;
  } lines[] = {{model_.GetThresholdLow(), plot.thresholdLowY, TA_RIGHT | TA_BOTTOM},
               {model_.GetThresholdHigh(), plot.thresholdHighY, TA_RIGHT | TA_TOP}};
  for (const auto& line : lines) {
    dc.SetTextAlign(line.align);
    const std::string text = std::to_string(line.value);
    dc.TextOut(plot.right, line.y, text.c_str());
    dc.MoveTo(plot.left - kTick, line.y);
    dc.LineTo(plot.right, line.y);
  }
  dc.SelectObject(previousPen);
}
