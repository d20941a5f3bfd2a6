#pragma once
// CDlgWorkerProgress ("Processing...", template 181): a window that follows a long job on its
// own, as the progress reporter's display (MProgress::SetDisplay): a busy animation, the
// current message over a bar of 0..100, a More/Less button that folds the history of every
// message shown in and out, and Cancel. Nothing cancels a running job, so neither Cancel nor
// the Escape key closes it. It starts folded in. Once a title is set, the window's title is
// that title, with the percentage in brackets while the window is minimised.
#include <cstdint>

#include "app/ui/CAnimButton.h"
#include "app/ui/CImageButton.h"
#include "app/ProgressDisplay.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CString.h"
#include "platform/ui/RangeControls.h"

class CDlgWorkerProgress : public CDialog, public ProgressDisplay {
 public:
  static constexpr UINT kTemplate = 181;
  static constexpr UINT kIcon = 128;
  static constexpr UINT kAnimation = 1218, kMoreLess = 1141, kBar = 1001, kHistory = 1140;
  static constexpr UINT kText = 1002;
  // The More/Less pictures (16 pixels wide on the mask colour teal: 0 disabled, 2 Less,
  // 3 More) and the animation's frames (60 pixels wide on black).
  static constexpr UINT kMoreLessBitmap = 193, kAnimationBitmap = 207;

  explicit CDlgWorkerProgress(CWnd* parent = nullptr);
  // Destroys the window.
  ~CDlgWorkerProgress() override;

  // Makes the window modeless from its template with no parent, gives the More/Less button
  // its pictures (picture left of the caption) and the animation its frames, takes the title,
  // and shows it → false when the template cannot be made (nothing is left open).
  BOOL Open(const char* title);
  // The title shown from the next percentage on.
  void SetTitle(const char* title) { title_ = title != nullptr ? title : ""; }

  // The message line shows the text, which is added to the history; shown at once.
  void SetMessage(const char* text);
  // The bar shows the percentage (kept within its range); the title as above; shown at once.
  void SetPercentage(int32_t percentage);
  // The bar's range; the bar moves to the low end.
  void SetRange(int low, int high);
  // Adds a line to the history alone.
  void AddLine(const char* text);
  // Folds the history in (More) or out (Less): the window keeps its top edge.
  void OnMoreLess();

  bool IsExpanded() const { return expanded_; }
  int32_t GetCollapsedHeight() const { return collapsedHeight_; }
  int32_t GetFullHeight() const { return fullHeight_; }
  CAnimButton& GetAnimation() { return animation_; }
  CImageButton& GetMoreLessButton() { return moreLess_; }

  // Shown and not minimised.
  bool IsShowing() const override;
  // Text updates set the message, position updates the percentage; then the messages waiting
  // for this window are run, so that it keeps up while the job runs.
  void Show(const ProgressReport& report) override;

  // Measures both heights, folds the history in and empties it, the icon, the bar at 0 of
  // 0..100, the animation running.
  BOOL OnInitDialog() override;
  // Does nothing: the window stays until the job ends.
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  DECLARE_MESSAGE_MAP()

 private:
  HICON icon_ = nullptr;
  bool expanded_ = false;
  int32_t collapsedHeight_ = 0;
  int32_t fullHeight_ = 0;
  CString title_;
  CAnimButton animation_;
  CImageButton moreLess_;
  CProgressCtrl bar_;
  CListBox history_;
  CString message_;
};
