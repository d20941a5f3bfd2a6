#pragma once
// The controls over a range of whole numbers: the progress bar (CProgressCtrl), the slider
// (CSliderCtrl, reporting to its parent with WM_HSCROLL or WM_VSCROLL and TB_ codes) and the spin
// button (CSpinButtonCtrl: UDN_DELTAPOS first, which the parent may veto with a non-zero
// answer, then WM_VSCROLL with SB_THUMBPOSITION; with UDS_SETBUDDYINT its position is written
// into its buddy edit).
#include "platform/ui/CWnd.h"
#include "platform/ui/CommonControls.h"

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  CProgressCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The range; the bar moves to the low end when the position is outside it.
  void SetRange(short low, short high) { SetRange32(low, high); }
  void SetRange32(int low, int high);
  void GetRange(int& low, int& high) const;
  // → the previous position; positions are kept within the range. A bar on the screen that
  // moves is painted before the call returns, so that an operation that keeps the message loop
  // waiting still shows its progress.
  int SetPos(int position);
  int GetPos() const;
  int OffsetPos(int delta) { return SetPos(GetPos() + delta); }
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  CSliderCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int position);
  int GetPos() const;
  void SetTicFreq(int frequency);
  int SetLineSize(int size);
  int SetPageSize(int size);
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  CSpinButtonCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The range may be inverted (low above high): the up arrow then counts down.
  void SetRange32(int low, int high);
  void SetRange(short low, short high) { SetRange32(low, high); }
  void GetRange32(int& low, int& high) const;
  int SetPos(int position);
  int GetPos() const;
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
};
