#pragma once
// The installer's wizard without its window: the pages built from the script's steps, the
// button rules, the navigation, and the install run that starts when the Copy page is entered.
// The window layer shows the state after every call and answers the questions that need a
// dialog (the exit confirmation, the reboot question).
//
// Start-up (Init) needs the source directory and the script path in the context; it reads
// [General] Name and the steps, sets the backup folder name and the Linux places of menu
// entries and links, and traces the source directory.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/InstallPages.h"
#include "setup/SetupContext.h"

namespace vx::setup {

// The state of the three buttons after UpdateButtons.
struct WizardButtons {
  bool backShown = false, backEnabled = false;
  bool nextShown = false, nextEnabled = false;
  std::string nextCaption;  // "&Next" or "&Install"
  int nextImages[2] = {5, 1};
  std::string cancelCaption;  // "&Cancel" or "&Exit"
  int cancelImages[2] = {9, 8};
  bool cancelFocus = false;  // Next is hidden: Cancel takes the focus
};

// What the window layer is told during navigation and the run.
class WizardView {
 public:
  virtual ~WizardView() = default;
  virtual void ShowPage(CWizardPage& page, bool show) = 0;
  virtual void ButtonsChanged() = 0;
  virtual void ShowErrorPanel() = 0;
};

class CInstallWizard {
 public:
  CInstallWizard();

  // Reads the script and builds the pages → false, after a message naming the script, when
  // the script lists no step that names a page.
  bool Init();
  // For n = 1, 2, … until the first missing [General] Step<n>: the page named by its first
  // field (case-blind, blanks trimmed; unknown names skipped), Back and Next shown when the
  // second and third field are not empty.
  void BuildPages();
  // The window title: "Install - " + product, + " - DEBUG MODE" in debug mode.
  std::string Title() const;
  // The wizard picture: [General] Bitmap below the source directory; empty when the script
  // names none or names a path that is not a relative part.
  std::string PicturePath() const;

  WizardButtons UpdateButtons() const;
  // Checks the current page and moves on; entering an auto-run page starts the run. False
  // when the check failed or nothing moved (last page, or during the run).
  bool Next();
  // Moves back one page (never during the run).
  bool Back();
  // Enter: Exit on the last page (true: the caller acts as Cancel), else Next.
  bool EnterActsAsCancel() const { return IsLastPage(); }

  enum class CancelAction {
    kConfirmExit,  // before the last page: ask with the exit dialog
    kAskReboot,    // last page with a restart needed
    kClose,        // last page
  };
  CancelAction Cancel() const;

  // The run (called by Next when the entered page is an auto-run page): queues the INI
  // commands, commits the pages before the current one, then checks and commits the rest.
  bool RunInstall();
  // Queues an INI command for every [INI] Add1, Add2, … of the script, until the first missing.
  void QueueIniCommands();

  SetupContext& Context() { return context_; }
  const std::vector<CWizardPage*>& ActivePages() const { return active_; }
  size_t Index() const { return index_; }
  CWizardPage* Current() const { return active_.empty() ? nullptr : active_[index_]; }
  bool IsLastPage() const { return active_.empty() || index_ + 1 >= active_.size(); }
  bool Running() const { return running_; }
  bool ErrorShown() const { return errorShown_; }
  // True once a run has completed without failure.
  bool Installed() const { return installed_; }
  // The error panel's texts.
  std::string ErrorText() const { return SetupErrorText(context_.productName); }
  std::string ErrorContacts() const { return ContactAddresses(context_.scriptPath); }

  void SetView(WizardView* view) { view_ = view; }

  CPageIntro intro;
  CPageDirectory mainDir{0};
  CPageDirectory dataDir{1};
  CPageCopy copy;
  CPageFolder folder;
  CPageExtro extro;
  CPageUserInfo userInfo;
  CPageRegister registerPage;

 private:
  void Show(CWizardPage& page, bool show);
  void ButtonsChanged();
  // The page object of a step name; null when none matches.
  CWizardPage* FindPage(const std::string& name);

  SetupContext context_;
  std::vector<CWizardPage*> active_;
  size_t index_ = 0;
  bool running_ = false;
  bool errorShown_ = false;
  bool installed_ = false;
  WizardView* view_ = nullptr;
};

}  // namespace vx::setup
