/*
 * Keeps a modeless progress window up to date while a long job runs. Open creates the dialog,
 * during which OnInitDialog measures and folds it, then loads the pictures and shows it. The job
 * then calls Show, which hands the report's text to SetMessage and its position to SetPercentage
 * and dispatches the messages waiting for the window. The setters test m_hWnd before touching a
 * control, so a report without a window leaves the controls alone.
 */
#include "app/ui/CDlgWorkerProgress.h"

#include "platform/ui/DataExchange.h"

namespace {

constexpr COLORREF kMoreLessMask = RGB(0, 128, 128);
constexpr COLORREF kAnimationMask = RGB(0, 0, 0);
constexpr int kMoreLessWidth = 16, kAnimationWidth = 60;
constexpr int32_t kMorePicture = 3, kLessPicture = 2, kDisabledPicture = 0;
// Between the history and the controls above it.
constexpr int32_t kHistoryGap = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgWorkerProgress, CDialog)
ON_BN_CLICKED(CDlgWorkerProgress::kMoreLess, OnMoreLess)
END_MESSAGE_MAP()

CDlgWorkerProgress::CDlgWorkerProgress(CWnd* parent) : CDialog(kTemplate, parent) {}

// The window goes while the object is still whole, so messages sent during its destruction still
// find this class's handlers and controls.
CDlgWorkerProgress::~CDlgWorkerProgress() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

// The first run, from CDialog::OnInitDialog, ties the members to their controls; a later
// UpdateData(FALSE) copies message_ into the text line.
void CDlgWorkerProgress::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kAnimation), animation_);
  DDX_Control(exchange, int(kMoreLess), moreLess_);
  DDX_Control(exchange, int(kBar), bar_);
  DDX_Control(exchange, int(kHistory), history_);
  DDX_Text(exchange, int(kText), message_);
}

BOOL CDlgWorkerProgress::Open(const char* title) {
  if (!Create(kTemplate, nullptr)) return FALSE;
  moreLess_.CreateImageList(kMoreLessBitmap, kMoreLessWidth, kMoreLessMask);
  moreLess_.SetLayout(2);
  animation_.CreateImageList(kAnimationBitmap, kAnimationWidth, kAnimationMask);
  SetTitle(title);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

BOOL CDlgWorkerProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect window, list;
  GetWindowRect(&window);
  history_.GetWindowRect(&list);
  // Both heights are taken before the first fold, while the window has its template size. A window
  // 300 high with a list 100 high folds to 300 - 100 - 5 = 195.
  fullHeight_ = window.Height();
  collapsedHeight_ = fullHeight_ - list.Height() - kHistoryGap;
  // OnMoreLess flips the state, so starting from expanded makes this call fold the history in.
  expanded_ = true;
  OnMoreLess();
  history_.ResetContent();
  icon_ = ::LoadIcon(nullptr, kIcon);
  SetIcon(icon_, TRUE);
  bar_.SetRange32(0, 100);
  bar_.SetPos(0);
  animation_.Start();
  return TRUE;
}

void CDlgWorkerProgress::OnCancel() {}

void CDlgWorkerProgress::OnMoreLess() {
  CRect window;
  GetWindowRect(&window);
  if (expanded_) {
    moreLess_.SetImages(kMorePicture, kDisabledPicture);
    moreLess_.SetWindowText("More");
    SetWindowPos(nullptr, 0, 0, window.Width(), collapsedHeight_,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    history_.ShowWindow(SW_HIDE);
  } else {
    moreLess_.SetImages(kLessPicture, kDisabledPicture);
    moreLess_.SetWindowText("Less");
    SetWindowPos(nullptr, 0, 0, window.Width(), fullHeight_,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    history_.ShowWindow(SW_SHOW);
  }
  expanded_ = !expanded_;
}

void CDlgWorkerProgress::SetMessage(const char* text) {
  message_ = text != nullptr ? text : "";
  // Without a window the text is kept in message_ but gets no history line.
  if (m_hWnd == nullptr) return;
  history_.AddString(message_.GetString());
  UpdateData(FALSE);
}

void CDlgWorkerProgress::SetPercentage(int32_t percentage) {
  if (m_hWnd == nullptr) return;
  bar_.SetPos(percentage);
  CString caption;
  if (IsIconic()) {
    caption.Format("%s (%d%%)", title_.GetString(), int(percentage));
  } else {
    caption = title_;
  }
  SetWindowText(caption.GetString());
  UpdateWindow();
}

void CDlgWorkerProgress::SetRange(int low, int high) {
  if (m_hWnd == nullptr) return;
  bar_.SetRange32(low, high);
  bar_.SetPos(low);
}

void CDlgWorkerProgress::AddLine(const char* text) {
  if (m_hWnd != nullptr) history_.AddString(text != nullptr ? text : "");
}

bool CDlgWorkerProgress::IsShowing() const {
  return m_hWnd != nullptr && IsWindowVisible() && !IsIconic();
}

void CDlgWorkerProgress::Show(const ProgressReport& report) {
  if (report.reason & kProgressText) SetMessage(report.statusText);
  if (report.reason & kProgressPosition) SetPercentage(report.percentage);
  MSG message;
  // The handle is tested before every peek: a dispatched message may destroy the window, and a
  // null handle would make PeekMessage take messages of the thread's other windows too.
  while (m_hWnd != nullptr && ::PeekMessage(&message, m_hWnd, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessage(&message);
  }
}
