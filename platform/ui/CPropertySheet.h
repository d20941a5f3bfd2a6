#pragma once
// Property sheets: a modal dialog made of pages (CPropertyPage, each a dialog template laid
// out as a panel), either behind a tab strip with OK and Cancel, or in wizard mode one page
// after the other with Back, Next (or Finish) and Cancel and the page's caption above it.
//
// A page is made when it is first shown (OnInitDialog runs then), and told when it becomes
// the shown one (OnSetActive; FALSE skips it in the direction of travel) and when it is left
// (OnKillActive; FALSE keeps it, the default refuses when its data exchange fails). Wizard
// buttons ask the shown page first: OnWizardNext and OnWizardBack answer 0 for the next or
// previous page, -1 to stay, or the template id of the page to go to; OnWizardFinish TRUE ends
// the sheet with ID_WIZFINISH. OK leaves the shown page (OnKillActive) and applies every page
// made (OnApply, whose default calls OnOK), ending with IDOK; Cancel asks the shown page
// (OnQueryCancel), resets every page made (OnReset, default OnCancel) and ends with IDCANCEL.
// Enter presses the default button (Next, Finish or OK), Escape Cancel.
//
// The sheet does not own its pages.
#include <vector>

#include "platform/ui/CDialog.h"
#include "platform/ui/CTabCtrl.h"

class CPropertySheet;

// The buttons of sheets.
inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr UINT ID_WIZBACK = 0x3023;
inline constexpr UINT ID_WIZNEXT = 0x3024;
inline constexpr UINT ID_WIZFINISH = 0x3025;
inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_CANCEL = 5;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)

 public:
  // The caption is string resource captionId, else the template's title.
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }
  // A page's OK and Cancel do not end it: the sheet ends.
  void OnOK() override {}
  void OnCancel() override {}
  // The sheet does the keyboard.
  BOOL PreTranslateMessage(MSG* message) override;

  void SetModified(BOOL changed = TRUE) { m_bModified = changed; }
  CPropertySheet* GetSheet() const { return sheet_; }

  CString m_strCaption;
  BOOL m_bModified = FALSE;

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  bool firstActive_ = true;
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)

 public:
  explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr,
                          UINT selectPage = 0);
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  int GetPageCount() const { return int(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  // Shows the page (the one shown must let go first) → whether it is shown now.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

  void SetWizardMode() { wizard_ = true; }
  BOOL IsWizard() const { return wizard_ ? TRUE : FALSE; }
  // PSWIZB_ bits: Back and Next enabled; Finish (or a disabled Finish) in place of Next.
  void SetWizardButtons(DWORD flags);
  void SetTitle(const char* title);
  BOOL PressButton(int button);
  CTabCtrl* GetTabControl() { return wizard_ ? nullptr : &tabs_; }

  // → IDOK, IDCANCEL or ID_WIZFINISH; -1 when there is no page or no window.
  intptr_t DoModal() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool MakeWindow();
  bool MakePage(int index);
  void Layout();
  void Travel(int direction, LRESULT target);
  void Finish();
  void Apply();
  void CancelSheet();

  std::vector<CPropertyPage*> pages_;
  CString caption_;
  CWnd* parent_ = nullptr;
  int start_ = 0;
  int active_ = -1;
  bool wizard_ = false;
  DWORD wizardButtons_ = PSWIZB_BACK | PSWIZB_NEXT;
  CTabCtrl tabs_;
  CWnd header_;
  SIZE pageSize_{0, 0};
};
