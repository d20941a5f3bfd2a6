#pragma once
// The windows of the setup programs' pages: each moves values between a page state of the
// setup library and its controls (Load shows the state, Store takes the user's entries) and is
// told through the page view when the state changed during the run.
#include "app/ui/ShellControls.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/RangeControls.h"
#include "setup/InstallPages.h"
#include "setup/Uninstaller.h"

namespace vx::setup::ui {

class CSetupPageWnd : public CDialog, public vx::setup::PageView {
 public:
  explicit CSetupPageWnd(UINT templateId) : templateId_(templateId) {}
  // Makes the page's window from its layout as a child of the wizard's page frame, filling it
  // less 5 pixels on every side → false when it cannot. Enter and Escape go to `wizard`.
  bool CreatePage(CWnd* wizard, CWnd* frame);
  UINT TemplateId() const { return templateId_; }
  // The state into the controls.
  virtual void Load() {}
  // The controls into the state.
  virtual void Store() {}
  // Shows the changed state at once.
  void PageChanged() override;
  // Enter and Escape inside a page go to the wizard.
  void OnOK() override;
  void OnCancel() override;

 private:
  UINT templateId_;
  CWnd* wizard_ = nullptr;
};

class CPageIntroWnd : public CSetupPageWnd {
 public:
  explicit CPageIntroWnd(CPageIntro& page) : CSetupPageWnd(129), page_(page) {}
  void Load() override;

 private:
  CPageIntro& page_;
};

// The directory page: the path edit, and the folder tree whose selection replaces the edit's
// text; the tree shows the page's path when the page is shown (the nearest folder that exists
// when the path does not yet) without changing the edit.
class CPageDirectoryWnd : public CSetupPageWnd {
 public:
  static constexpr UINT kPath = 1013, kDemoData = 1038, kTree = 1000;
  explicit CPageDirectoryWnd(CPageDirectory& page) : CSetupPageWnd(133), page_(page) {}
  BOOL OnInitDialog() override;
  void Load() override;
  void Store() override;
  CFolderTree& Tree() { return tree_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  void OnDemoDataClicked();
  void OnFolderSelected(NMHDR* header, LRESULT* result);
  CPageDirectory& page_;
  CFolderTree tree_;
  bool loading_ = false;
  DECLARE_MESSAGE_MAP()
};

class CPageFolderWnd : public CSetupPageWnd {
 public:
  static constexpr UINT kFolder = 1011, kDesktop = 1030, kList = 1012;
  explicit CPageFolderWnd(CPageFolder& page) : CSetupPageWnd(134), page_(page) {}
  void Load() override;
  void Store() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  void OnFolderListSelect();
  CPageFolder& page_;
  CListBox list_;
  DECLARE_MESSAGE_MAP()
};

class CPageCopyWnd : public CSetupPageWnd {
 public:
  static constexpr UINT kBar = 1008;
  explicit CPageCopyWnd(CPageCopy& page) : CSetupPageWnd(132), page_(page) {}
  void Load() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  CPageCopy& page_;
  CProgressCtrl bar_;
};

class CPageExtroWnd : public CSetupPageWnd {
 public:
  explicit CPageExtroWnd(CPageExtro& page) : CSetupPageWnd(135), page_(page) {}
  void Load() override;

 private:
  CPageExtro& page_;
};

class CPageUserInfoWnd : public CSetupPageWnd {
 public:
  static constexpr UINT kName = 1025, kOrganisation = 1026, kDealer = 1027, kForce = 1034;
  explicit CPageUserInfoWnd(CPageUserInfo& page) : CSetupPageWnd(137), page_(page) {}
  void Load() override;
  void Store() override;

 private:
  CPageUserInfo& page_;
};

class CPageRegisterWnd : public CSetupPageWnd {
 public:
  explicit CPageRegisterWnd(CPageRegister& page) : CSetupPageWnd(136), page_(page) {}
  // The three task lines, each marked done or open.
  void Load() override;

 private:
  CPageRegister& page_;
};

// The error panel over the page area after a failed run.
class CDlgSetupError : public CSetupPageWnd {
 public:
  CDlgSetupError() : CSetupPageWnd(139) {}
  void SetTexts(const std::string& error, const std::string& contacts);
};

// The uninstaller's pages.
class CPageWelcomeWnd : public CSetupPageWnd {
 public:
  explicit CPageWelcomeWnd(CUninstaller& uninstaller)
      : CSetupPageWnd(131), uninstaller_(uninstaller) {}
  void Load() override;

 private:
  CUninstaller& uninstaller_;
};

class CPageRemoveWnd : public CSetupPageWnd {
 public:
  static constexpr UINT kBar = 1005, kFinal = 1006;
  explicit CPageRemoveWnd(CUninstaller& uninstaller)
      : CSetupPageWnd(130), uninstaller_(uninstaller) {}
  void Load() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  CUninstaller& uninstaller_;
  CProgressCtrl bar_;
};

// The check mark before a task line: done or open.
std::string TaskLine(bool done, const char* text);

}  // namespace vx::setup::ui
