#pragma once
// CDialog: a dialog made from a dialog template (an XRC layout in the resources, one per
// template id, its controls named by their ids). DoModal runs it modally with its own loop
// and answers the id that ended it (IDOK, IDCANCEL, or what EndDialog was given; -1 when the
// template cannot be made); Create makes it modeless (a template laid out as a panel becomes a
// child window of the parent: a page of a tab strip, a dialog bar).
//
// The keyboard works as in a dialog: Enter presses the default button (IDOK unless SetDefID
// says otherwise) or the focused push button, Escape sends IDCANCEL, unless the focused control
// wants those keys (WM_GETDLGCODE with DLGC_WANTALLKEYS). OK runs UpdateData(TRUE) and ends the
// dialog when the data exchange succeeds; Cancel ends it without exchange.
#include <cstdint>

#include "platform/ui/CWnd.h"
#include "platform/ui/DataExchange.h"

// Template messages of dialogs.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

namespace vx::ui {
// The class procedure of dialogs: the default button (DM_GETDEFID, DM_SETDEFID) and WM_CLOSE
// as Cancel.
LRESULT DialogProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace vx::ui

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual intptr_t DoModal();
  // Makes the dialog modeless → false when the template cannot be made.
  using CWnd::Create;
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Ends a modal run with `result`; a modeless dialog is hidden.
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  // Dialog units (a quarter of the average character width, an eighth of the font height) to
  // pixels.
  void MapDialogRect(RECT* rect) const;
  // The dialog keyboard for a key message of one of its controls → true when it took the key.
  BOOL IsDialogMessage(MSG* message);

  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
  int m_nModalResult = -1;

 protected:
  // Makes the window from the template; shared by DoModal, Create and the property sheets.
  BOOL CreateFromTemplate(UINT templateId, CWnd* parent, bool modal);
  bool IsModalRunning() const { return modal_; }
  // For windows made in code: marks the attached window as a modal run about to start, and
  // runs it (shown modally, or answered by the modal script) → the result EndDialog gave.
  void BeginModalState();
  intptr_t RunModalWindow();

  DECLARE_MESSAGE_MAP()

 private:
  bool modal_ = false;
  bool ended_ = false;
};
