#pragma once
// The installer's pages without their windows: what each page reads from the script, checks
// when the user leaves it and queues or does when the install run commits it. The window layer
// shows a page's values in its controls, writes the user's entries back before CheckPage, and
// is told through the page's view when the page changed its values itself (the Copy page's
// progress, the registration page's check marks).
#include <cstdint>
#include <string>
#include <vector>

namespace vx::setup {

struct SetupContext;

// What the window layer attaches to a page to be told of changed values.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void PageChanged() = 0;
};

class CWizardPage {
 public:
  virtual ~CWizardPage() = default;
  // Reads the page's values from the script (when the wizard creates the page).
  virtual void Init(SetupContext& context);
  // Validates the page before it is left; default true.
  virtual bool CheckPage(SetupContext& context);
  // Does the page's work during the install run; default true.
  virtual bool CommitPage(SetupContext& context);
  // Tells the view (if any) that values changed.
  void Changed() const;

  std::string name;         // the step name and the page's script section
  std::string description;  // its line in the Intro page's list of steps
  bool autoRun = false;
  bool backAllowed = true;
  bool nextAllowed = true;
  PageView* view = nullptr;
};

class CPageIntro : public CWizardPage {
 public:
  CPageIntro() { name = "Intro"; }
  // Welcome text and colour requirement from [General] Colors.
  void Init(SetupContext& context) override;
  // Appends "- <description>" (after a blank line) unless the description is empty.
  void AddStep(const std::string& stepDescription);
  // The administrator test (writing the uninstall entry's DisplayName into the registry store)
  // and the display warning, which never fails the page.
  bool CheckPage(SetupContext& context) override;

  std::string welcome;
  std::string steps;
  int32_t colorRequirement = 0;  // 0..3: "16", "256", "HiColor", "TrueColor"
  int32_t displayColorClass = 2;  // set by the window layer: 0, 1 or 2 (no palette)
};

class CPageDirectory : public CWizardPage {
 public:
  explicit CPageDirectory(int32_t instance);
  void Init(SetupContext& context) override;
  // Toggles demo data (the data instance's box).
  void DemoDataClicked() { demoData = !demoData; }
  bool CheckPage(SetupContext& context) override;
  bool CommitPage(SetupContext& context) override;
  // getpwuid(geteuid()) must give a user.
  bool GetCurrentUser() const;
  // Refuses characters of < > * ? " |, an empty or relative path, a directory that is not
  // writable (tested with a unique temporary), the source directory itself (device and inode)
  // and, for the main directory, one whose log names another product. A directory that does
  // not exist yet passes.
  bool ValidatePath(const SetupContext& context) const;
  // statvfs of the nearest existing ancestor against the required space.
  bool CheckFreeSpace() const;

  int32_t instance;  // 0 main, 1 data
  std::string text;       // the explanation with the product name
  std::string path;       // the edit's text
  std::string spaceText;  // "Space required: %lu MB"
  bool demoData = true;
  bool forceDemoData = false;
  uint32_t requiredSpace = 0;  // megabytes; a missing or malformed Space is 0
  // The box is shown (data instance without ForceDemoData); the edit and the tree are enabled
  // while demoData is set.
  bool DemoBoxShown() const { return instance == 1 && !forceDemoData; }
};

class CPageFolder : public CWizardPage {
 public:
  CPageFolder();
  // Folder name, desktop box and the listing of the programs directory.
  void Init(SetupContext& context) override;
  // Fills `existingFolders` with the folders of the programs directory (sorted) and sets the
  // installer's desktop directory.
  void ListStartMenuFolders(SetupContext& context);
  bool CheckPage(SetupContext& context) override;
  // Queues the folder command for the programs directory the MainDir commit chose.
  bool CommitPage(SetupContext& context) override;

  std::string folderName;
  bool desktopIcons = true;
  std::string programsPath;
  std::vector<std::string> existingFolders;
};

class CPageCopy : public CWizardPage {
 public:
  CPageCopy();
  // The installation proper (see InstallRun.h).
  bool CommitPage(SetupContext& context) override;

  std::string status, sourceText, targetText;
  uint32_t rangeEnd = 0, position = 0;
};

class CPageExtro : public CWizardPage {
 public:
  CPageExtro() { name = "Extro"; }
  void Init(SetupContext& context) override;

  std::string text, step1, step2, contacts;
};

class CPageUserInfo : public CWizardPage {
 public:
  CPageUserInfo();
  void Init(SetupContext& context) override;
  // Dealer ID: not empty (string 113), its leading number within 1..99999 (string 115), at
  // most 5 characters; sets the installer's force flag from the box.
  bool CheckPage(SetupContext& context) override;
  // Queues UserName, CompanyName and DealerID below the product's key.
  bool CommitPage(SetupContext& context) override;

  std::string dealerId = "1", userName, organisation;
  bool force = false;
};

class CPageRegister : public CWizardPage {
 public:
  CPageRegister();
  // The INF path and the backup list (queued at once).
  void Init(SetupContext& context) override;
  // The three tasks; the INF installation and the control registration are not supported on
  // this platform and only traced.
  bool CommitPage(SetupContext& context) override;

  std::string infPath;
  bool done[3] = {false, false, false};
};

// The contact addresses of [Extro] Address1, Address2, … with a blank line between them and
// each two-character "\n" turned into a line break.
std::string ContactAddresses(const std::string& scriptPath);
// The error panel's text with the product name.
std::string SetupErrorText(const std::string& product);

// The uninstall entry's key of `product` in the registry store.
std::string UninstallKey(const std::string& product);

}  // namespace vx::setup
