/*
 * Drives the installer's wizard without a window against a small generated source directory and
 * compares what it leaves behind. A test writes Install.ini, calls Start, moves on with Next or
 * RunToEnd and then reads the files, the registry store, the uninstall log, the trace and the
 * message boxes. Questions the wizard asks are answered from answers_, in the order in which they
 * were queued.
 */
#include "setup/InstallWizard.h"

#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "setup/SetupPaths.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Contents;
using test::Put;
namespace fs = std::filesystem;

// The source directory holds one program, the uninstaller and its picture. The main directory is
// only named, not created, because several tests take its absence as proof that nothing was
// written.
class InstallRunTest : public test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    source_ = root_ + "/source";
    main_ = home_ + "/prefix/vexora";
    fs::create_directories(source_);
    Put(source_ + "/UnInstall", "#!/bin/sh\n", 0755);
    Put(source_ + "/UnInstall.bmp", "BM");
    // The literal is split because a hex escape takes every hex digit that follows, and the E
    // would become part of it.
    Put(source_ + "/bin/vexora", "\x7f" "ELF program", 0755);
  }
  // Writes Install.ini with the [General] steps and the other sections given.
  void Script(const std::string& steps, const std::string& sections) {
    // The text stops inside [General], so `steps` must be plain Step lines and the first section
    // header has to come from `sections`.
    Put(source_ + "/Install.ini", "[General]\nName=Vexora\nUnInstall=Yes\n" + steps + sections);
  }
  // `mainExtra` follows while [MainDir] is still open: it can add keys such as Dir1 or File2 and
  // may then open sections of its own.
  std::string Standard(const std::string& mainExtra = "") {
    return "[MainDir]\nDefault=" + main_ + "\nSpace=1\nFile1=bin\\vexora, Vexora, Vexora, Vexora\n" +
           mainExtra;
  }
  static constexpr const char* kSteps =
      "Step1=Intro,,1\nStep2=MainDir,1,1\nStep3=Folder,1,1\nStep4=Copy,,\nStep5=Extro,,\n";
  // The script must be on disk before this call, since Init builds the list of pages from it.
  bool Start() {
    wizard_.Context().sourceDir = source_;
    wizard_.Context().scriptPath = source_ + "/Install.ini";
    return wizard_.Init();
  }
  // Presses Next until the run has happened or a check fails.
  bool RunToEnd() {
    // A page that refuses ends the loop at once. A run that failed also arrives at the last page,
    // so the error panel has to be asked afterwards.
    while (!wizard_.IsLastPage())
      if (!wizard_.Next()) return false;
    return !wizard_.ErrorShown();
  }
  UninstallLogContents Log() {
    UninstallLogContents log;
    // EXPECT rather than ASSERT, because the ASSERT macros need a function returning void. A log
    // that cannot be read gives empty contents and a failed test.
    EXPECT_TRUE(ReadUninstallLog(main_ + "/UnInstall.ini", log));
    return log;
  }

  std::string source_, main_;
  CInstallWizard wizard_;
};

// Follows captions, images and the meaning of Cancel through Intro, MainDir, the run and Extro.
TEST_F(InstallRunTest, ButtonsFollowTheSteps) {
  Script("Step1=Intro,,1\nStep2=MainDir,1,1\nStep3=Copy,,\nStep4=Extro,,\n", Standard());
  ASSERT_TRUE(Start());
  ASSERT_EQ(wizard_.ActivePages().size(), 4u);
  WizardButtons b = wizard_.UpdateButtons();
  EXPECT_FALSE(b.backShown);
  EXPECT_TRUE(b.nextShown);
  EXPECT_EQ(b.nextCaption, "&Next");
  EXPECT_EQ(b.cancelCaption, "&Cancel");
  EXPECT_EQ(wizard_.Cancel(), CInstallWizard::CancelAction::kConfirmExit);
  ASSERT_TRUE(wizard_.Next());
  b = wizard_.UpdateButtons();
  EXPECT_TRUE(b.backShown && b.backEnabled && b.nextShown);
  // MainDir is the last page before Copy, so the button that starts the run is called Install
  // here.
  EXPECT_EQ(b.nextCaption, "&Install");
  EXPECT_EQ(b.nextImages[0], 11);
  ASSERT_TRUE(wizard_.Next());  // enters Copy: the run
  // Copy needs no Next of its own: the run happens inside the call that enters it and ends on
  // Extro.
  EXPECT_EQ(wizard_.Current(), &wizard_.extro);
  b = wizard_.UpdateButtons();
  EXPECT_EQ(b.cancelCaption, "&Exit");
  EXPECT_EQ(b.cancelImages[0], 13);
  EXPECT_TRUE(wizard_.EnterActsAsCancel());
  EXPECT_EQ(wizard_.Cancel(), CInstallWizard::CancelAction::kClose);
  // Set by hand, as this script does nothing that needs a restart; the same Cancel then asks about
  // it instead of closing.
  wizard_.Context().rebootNeeded = true;
  EXPECT_EQ(wizard_.Cancel(), CInstallWizard::CancelAction::kAskReboot);
  EXPECT_EQ(wizard_.extro.text,
            "The Vexora application has been succesfully installed on your computer !");
}

// Step2 names no known page and is skipped, while the missing Step4 ends the list, so Step5 is not
// reached. Intro and Folder remain, which makes two pages. Blanks and the lower case in " folder "
// do no harm.
TEST_F(InstallRunTest, StepListsAndTitles) {
  Put(source_ + "/Install.ini",
      "[General]\nStep1=Intro,,1\nStep2=Nothing,1,1\nStep3= folder , 1 , 1\nStep5=Extro,,\n");
  ASSERT_TRUE(Start());
  ASSERT_EQ(wizard_.ActivePages().size(), 2u);
  EXPECT_EQ(wizard_.ActivePages()[1], &wizard_.folder);
  EXPECT_TRUE(wizard_.folder.backAllowed && wizard_.folder.nextAllowed);
  // The script has no Name, so nothing follows the dash.
  EXPECT_EQ(wizard_.Title(), "Install - ");
  EXPECT_EQ(wizard_.intro.steps, "- Selection of the main program folder.");
  EXPECT_EQ(wizard_.folder.folderName, "Quorvandeel");
  EXPECT_TRUE(wizard_.folder.desktopIcons);
  EXPECT_EQ(wizard_.PicturePath(), "");
  // The picture lies below the source directory; a path that leads elsewhere names none.
  for (const auto& [bitmap, path] : std::vector<std::pair<std::string, std::string>>{
           {"art\\wizard.bmp", source_ + "/art/wizard.bmp"},
           {"..\\..\\x.bmp", ""},
           {"/etc/x.bmp", ""}}) {
    // The script is replaced after Start and Init is not called again, so this holds only as long
    // as PicturePath reads the script on each call.
    Put(source_ + "/Install.ini", "[General]\nBitmap=" + bitmap + "\nStep1=Intro,,1\n");
    EXPECT_EQ(wizard_.PicturePath(), path) << bitmap;
  }

  // A list that names only unknown steps is no list: Init fails and the message has to name the
  // script.
  CInstallWizard empty;
  Put(source_ + "/Install.ini", "[General]\nName=X\nStep1=Unknown\n");
  empty.Context().scriptPath = source_ + "/Install.ini";
  EXPECT_FALSE(empty.Init());
  EXPECT_NE(BoxTexts().find(source_ + "/Install.ini"), std::string::npos);
}

// One full run with every kind of command: a file, a tree, menu and desktop links, INI values,
// registry values and the log that records them.
TEST_F(InstallRunTest, TheRunCopiesTreesLinksAndValues) {
  // The comma and blank would split a script value, but names found while walking a tree must be
  // taken whole.
  Put(source_ + "/data/a, b.txt", "comma");
  Put(source_ + "/data/lib/libx++.so", "lib", 0755);
  // Thirty files here and the two above make the 32 of the tree; the link created below is skipped
  // and not counted.
  for (int i = 0; i < 30; ++i) Put(source_ + "/data/many/f" + std::to_string(i), "x");
  fs::create_directories(root_ + "/elsewhere");
  fs::create_symlink(root_ + "/elsewhere", source_ + "/data/linked");
  // Add3 has no value and ends the list, so Add4 must not run and never.ini must not appear.
  Script(kSteps,
         Standard("Dir1=data, share\\vexora\\data, Data\n") +
             "[Folder]\nDefault=Vexora\\Tools\n[INI]\nAdd1=%main%\\vexora.ini, Paths, Log, "
             "%main%\\%main%.log\nAdd2=%main%\\vexora.ini, Paths, Data, %data%\nAdd3=\n"
             "Add4=%main%\\never.ini, s, k, v\n");
  fs::create_directories(home_ + "/Desktop");
  ASSERT_TRUE(Start());
  wizard_.folder.desktopIcons = true;
  ASSERT_TRUE(RunToEnd()) << BoxTexts();

  const std::string data = main_ + "/share/vexora/data";
  EXPECT_EQ(Contents(data + "/a, b.txt"), "comma");
  EXPECT_EQ(Contents(data + "/lib/libx++.so"), "lib");
  struct stat info;
  ASSERT_EQ(stat((data + "/lib/libx++.so").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_FALSE(fs::exists(data + "/linked"));
  EXPECT_TRUE(Traced("Skipping the symbolic link [" + source_ + "/data/linked] - FAILED"));
  // 1 + 32 + 2 = 35, the same number the log has to list as files further down.
  EXPECT_EQ(wizard_.copy.rangeEnd, 1u + 32u + 2u);  // bin/vexora, the tree, the uninstaller

  const std::string folder = home_ + "/.local/share/applications/Vexora/Tools";
  EXPECT_TRUE(fs::exists(folder + "/Vexora.desktop"));
  EXPECT_TRUE(fs::exists(home_ + "/Desktop/Vexora.desktop"));
  EXPECT_NE(Contents(folder + "/Vexora.desktop").find("Exec=\"" + main_ + "/bin/vexora\""),
            std::string::npos);

  // Only the %main% at the start of a value is replaced, the second one stays as text. The script
  // sets no data directory, so %data% becomes empty. Backslashes in values are kept.
  EXPECT_EQ(Contents(main_ + "/vexora.ini"),
            "[Paths]\nLog=" + main_ + "\\%main%.log\nData=\n");
  EXPECT_FALSE(fs::exists(main_ + "/never.ini"));

  std::string value;
  ASSERT_TRUE(vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, UninstallKey("Vexora").c_str(),
                                              "UninstallString", value));
  EXPECT_EQ(value, main_ + "/UnInstall");

  UninstallLogContents log = Log();
  EXPECT_EQ(log.name, "Vexora");
  EXPECT_EQ(log.files.size(), 35u);
  EXPECT_EQ(log.files[0], main_ + "/bin/vexora");
  // One link in the menu folder and one on the desktop.
  EXPECT_EQ(log.links.size(), 2u);
  // The folder levels made below the programs directory, from the top down (the programs
  // directory itself, made too, stays); the directories made below the main directory.
  EXPECT_EQ(log.folders, (std::vector<std::string>{home_ + "/.local/share/applications/Vexora",
                                                   folder}));
  // Parents stand before their children. The uninstaller walks this list backwards and relies on
  // that order to find the directories empty.
  EXPECT_EQ(log.dirs[0], main_);
  EXPECT_EQ(log.dirs[1], main_ + "/share");
  EXPECT_EQ(log.inis.size(), 2u);
  EXPECT_EQ(log.registry.size(), 2u);
}

// File1 is copied, File2 has no source and File3 is not reached. The INI and registry values come
// after the copying, so neither may exist.
TEST_F(InstallRunTest, AFailureStopsTheRunAndWritesNoValues) {
  Script(kSteps, Standard("File2=missing.txt\nFile3=UnInstall.bmp, later\n") +
                     "[INI]\nAdd1=%main%\\v.ini, s, k, v\n");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(RunToEnd());
  EXPECT_TRUE(wizard_.ErrorShown());
  EXPECT_TRUE(wizard_.IsLastPage());
  EXPECT_EQ(wizard_.ErrorText(), "An error has occurred during the installation of Vexora !");
  EXPECT_NE(BoxTexts().find("Could not open the source file '" + source_ + "/missing.txt'"),
            std::string::npos);
  // The commands are counted from 0 in the trace, so 1 means File2.
  EXPECT_TRUE(Traced("Processing file commando 1 - FAILED"));
  // What was copied before the failure stays in the log, so the uninstaller can still remove it.
  EXPECT_EQ(Log().files, std::vector<std::string>{main_ + "/bin/vexora"});
  EXPECT_FALSE(fs::exists(main_ + "/v.ini"));
  std::string value;
  EXPECT_FALSE(vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, UninstallKey("Vexora").c_str(),
                                               "UninstallString", value));
}

// Written with Put because Script would add UnInstall=Yes. The log still exists and names the
// product, but the uninstaller is neither copied nor registered.
TEST_F(InstallRunTest, WithoutUnInstallOnlyTheNameIsLogged) {
  Put(source_ + "/Install.ini",
      "[General]\nName=Vexora\nStep1=MainDir,,1\nStep2=Copy,,\n[MainDir]\nDefault=" + main_ +
          "\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(RunToEnd());
  UninstallLogContents log = Log();
  EXPECT_EQ(log.name, "Vexora");
  EXPECT_TRUE(log.files.empty());
  EXPECT_TRUE(log.registry.empty());
  EXPECT_FALSE(fs::exists(main_ + "/UnInstall"));
}

TEST_F(InstallRunTest, TheUsersFilesAreNotOverwrittenSilently) {
  Put(main_ + "/bin/vexora", "the user's", 0755);
  Put(main_ + "/UnInstall.bmp", "read-only", 0444);
  Script("Step1=MainDir,,1\nStep2=Copy,,\n", Standard());
  ASSERT_TRUE(Start());
  // The order matters: bin/vexora asks first, then the picture asks twice, once because it exists
  // and once because it is read-only. UnInstall is new and asks nothing, which makes three boxes.
  answers_.Answer(IDNO);   // keep bin/vexora
  answers_.Answer(IDYES);  // replace UnInstall.bmp ...
  answers_.Answer(IDYES);  // ... although it is read-only
  ASSERT_TRUE(RunToEnd()) << BoxTexts();
  ASSERT_EQ(answers_.Boxes().size(), 3u);
  EXPECT_EQ(answers_.Boxes()[0].text,
            "The file '" + main_ + "/bin/vexora' already exists.\nDo you want to overwrite this "
                                   "file ?");
  EXPECT_NE(answers_.Boxes()[2].text.find("marked as read-only"), std::string::npos);
  EXPECT_EQ(Contents(main_ + "/bin/vexora"), "the user's");
  EXPECT_EQ(Contents(main_ + "/UnInstall.bmp"), "BM");
  UninstallLogContents log = Log();
  // The program the user kept is not in the log, so a later removal leaves it alone.
  EXPECT_EQ(log.files, (std::vector<std::string>{main_ + "/UnInstall", main_ + "/UnInstall.bmp"}));

  // A second run into the same directory replaces what its log lists without asking.
  CInstallWizard again;
  again.Context().sourceDir = source_;
  again.Context().scriptPath = source_ + "/Install.ini";
  ASSERT_TRUE(again.Init());
  while (!again.IsLastPage()) ASSERT_TRUE(again.Next());
  EXPECT_EQ(answers_.Boxes().size(), 4u);  // only bin/vexora asks again
  // The merged entries are not logged twice, and bin/vexora was not replaced this time either, so
  // the number stays at 2.
  EXPECT_EQ(Log().files.size(), 2u);
}

TEST_F(InstallRunTest, NothingLeadsOutOfTheChosenDirectories) {
  // A script part that climbs: refused before anything is written.
  Script(kSteps, Standard("File2=..\\..\\escape.txt\n"));
  ASSERT_TRUE(Start());
  // The valid File1 stands before the climbing File2, yet it is not copied either: the parts are
  // checked before the first write.
  EXPECT_FALSE(RunToEnd());
  EXPECT_NE(BoxTexts().find("..\\..\\escape.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(main_));
  EXPECT_FALSE(fs::exists(home_ + "/.local/share/applications"));
}

// Runs each broken script through a wizard of its own and checks how far it gets and what the user
// is told.
TEST_F(InstallRunTest, MalformedScriptsEndWithAMessage) {
  // kNoStart: Init fails. kRefused: the script is turned down before the main directory exists.
  // kFailed: the run begins and ends with an error. kInstalled: the oddities are ignored and the
  // install succeeds.
  enum Outcome { kNoStart, kRefused, kFailed, kInstalled };
  struct Case {
    const char* name;
    std::string script;
    Outcome outcome;
    const char* message;  // part of a box's text
  };
  const std::string general = "[General]\nName=Vexora\n" + std::string(kSteps);
  const std::string mainDir = "[MainDir]\nDefault=" + main_ + "\n";
  // The binary script is built with an explicit length, because its leading NUL would otherwise
  // end the text and repeat the empty case.
  const Case cases[] = {
      {"empty", "", kNoStart, "lists no installation step"},
      {"binary", std::string("\0\xff[\x01]=\n\x80\x80", 10), kNoStart, "lists no installation step"},
      {"no General section", mainDir, kNoStart, "lists no installation step"},
      {"a gap before the first step", "[General]\nStep2=Intro,,1\n", kNoStart,
       "lists no installation step"},
      {"unknown and blank step names", "[General]\nStep1=Welcome,,1\nStep2=  ,1,1\nStep3=,,\n",
       kNoStart, "lists no installation step"},
      {"a header without its bracket", "[General\nName=V\nStep1=Intro,,1\n", kNoStart,
       "lists no installation step"},
      {"a file value of blanks and commas", general + mainDir + "File1= , , ,\n", kRefused,
       "leads outside"},
      {"an absolute file", general + mainDir + "File1=/etc/passwd\n", kRefused, "/etc/passwd"},
      {"a file with a drive", general + mainDir + "File1=C:\\autoexec.bat\n", kRefused,
       "C:\\autoexec.bat"},
      {"a directory source that climbs", general + mainDir + "Dir1=..\\.., copy\n", kRefused,
       "..\\.."},
      {"a link name with a path", general + mainDir + "File1=bin\\vexora, V, a/b\n", kRefused,
       "a/b"},
      {"an INI file outside", general + mainDir + "[INI]\nAdd1=/tmp/x.ini, S, K, V\n", kRefused,
       "/tmp/x.ini"},
      {"an unterminated quote", general + mainDir + "File1=\"bin\\vexora, V\n", kFailed,
       "Could not open the source file"},
      {"a value longer than the reader takes", general + mainDir + "File1=" +
       std::string(2000, 'a') + "\n", kFailed, "Could not open the source file"},
      {"a directory inside its own target", general + "[MainDir]\nDefault=" + source_ +
       "/inner\nDir1=., copy\n", kFailed, "lies inside the source directory"},
      {"a malformed space and lines without values",
       general + mainDir + "Space=lots\nFile1\n=x\nFile1=bin\\vexora\n", kInstalled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(source_ + "/Install.ini", c.script);
    // Remembers where this case's boxes begin, so that a message shown for an earlier case cannot
    // satisfy it.
    const size_t boxesBefore = answers_.Boxes().size();
    CInstallWizard wizard;
    wizard.Context().sourceDir = source_;
    wizard.Context().scriptPath = source_ + "/Install.ini";
    bool started = wizard.Init();
    EXPECT_EQ(started, c.outcome != kNoStart);
    // Next returning false ends the loop for scripts that are refused, which would otherwise stay
    // on the same page for ever.
    while (started && !wizard.IsLastPage() && wizard.Next()) {
    }
    EXPECT_EQ(wizard.Installed(), c.outcome == kInstalled);
    if (c.outcome == kRefused) {
      EXPECT_FALSE(fs::exists(main_));
    }
    std::string texts;
    for (size_t i = boxesBefore; i < answers_.Boxes().size(); ++i)
      texts += answers_.Boxes()[i].text + "\n";
    // An empty message is found in any text, so the installed case asks for no particular box.
    EXPECT_NE(texts.find(c.message), std::string::npos) << texts;
    EXPECT_FALSE(fs::exists("/tmp/x.ini"));
    std::error_code ignored;
    // The next case must begin without a main directory, as the refused ones are judged by its
    // absence.
    fs::remove_all(main_, ignored);
    fs::remove_all(source_ + "/inner", ignored);
  }
}

// main_/bin is a link to a directory outside. The target bin/vexora lies below main_ by its text
// but not by its real path, so only the test on the real path can refuse it.
TEST_F(InstallRunTest, APlantedLinkLeadsNowhere) {
  fs::create_directories(main_);
  fs::create_directories(root_ + "/outside");
  fs::create_symlink(root_ + "/outside", main_ + "/bin");
  Script("Step1=MainDir,,1\nStep2=Copy,,\n", Standard());
  ASSERT_TRUE(Start());
  EXPECT_FALSE(RunToEnd());
  EXPECT_TRUE(fs::is_empty(root_ + "/outside"));
  EXPECT_NE(BoxTexts().find("lies outside"), std::string::npos);
}

TEST_F(InstallRunTest, TheFolderPageRefusesNamesThatClimb) {
  Script(kSteps, Standard());
  ASSERT_TRUE(Start());
  // Two steps lead past Intro and MainDir to the folder page.
  ASSERT_TRUE(wizard_.Next());
  ASSERT_TRUE(wizard_.Next());
  ASSERT_EQ(wizard_.Current(), &wizard_.folder);
  // One name that climbs, one absolute and one with a forbidden character; each must leave the
  // wizard on the same page.
  for (const char* name : {"..\\..\\..\\.config\\autostart", "/etc", "a|b"}) {
    wizard_.folder.folderName = name;
    EXPECT_FALSE(wizard_.Next()) << name;
    EXPECT_EQ(wizard_.Current(), &wizard_.folder);
  }
  wizard_.folder.folderName = "Ombrix\\Tools";
  // The step after Folder is Copy, so this Next also performs the run. The backslash in the name
  // separates two directory levels.
  EXPECT_TRUE(wizard_.Next());
  EXPECT_TRUE(fs::is_directory(home_ + "/.local/share/applications/Ombrix/Tools"));
}

// Calls CheckPage directly with one path after another, without moving the wizard. A Space that is
// no number counts as 0.
TEST_F(InstallRunTest, TheDirectoryCheck) {
  Script("Step1=MainDir,,1\nStep2=Copy,,\n", "[MainDir]\nSpace=abc\n");
  ASSERT_TRUE(Start());
  CPageDirectory& page = wizard_.mainDir;
  EXPECT_EQ(page.requiredSpace, 0u);
  EXPECT_EQ(page.spaceText, "Space required: 0 MB");
  fs::create_directories(root_ + "/other");
  // A log that names another product marks the directory as taken, even without any other file of
  // that product.
  Put(root_ + "/other/UnInstall.ini", "[Target]\nName=Other Product\n");
  Put(root_ + "/file", "");
  struct Case {
    std::string path;
    const char* message;  // empty: accepted
  };
  // An existing directory and one whose parents are still missing are both accepted. The source
  // path is also recognised when written with a trailing "/.", so the comparison cannot be one of
  // plain text.
  const Case cases[] = {
      {root_ + "/not/yet", ""},
      {root_, ""},
      {"", "full path"},
      {"relative/dir", "full path"},
      {root_ + "/a*b", "cannot contain"},
      {source_, "equals the source path"},
      {source_ + "/.", "equals the source path"},
      {root_ + "/file", "names a file"},
      {root_ + "/other", "Other Product"},
  };
  for (const Case& c : cases) {
    size_t before = answers_.Boxes().size();
    page.path = c.path;
    EXPECT_EQ(page.CheckPage(wizard_.Context()), std::string(c.message).empty()) << c.path;
    // Stays empty when no new box appeared, so that the box of an earlier case is not taken for
    // this one.
    std::string shown = answers_.Boxes().size() > before ? answers_.Boxes().back().text : "";
    EXPECT_NE(shown.find(c.message), std::string::npos) << c.path << ": " << shown;
  }
  // The writability probe leaves nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), {}), 4);
  // 4294967295 MB is about four million gigabytes, more than the disk under test can offer, so the
  // path accepted above now fails for space alone.
  page.requiredSpace = UINT32_MAX;
  page.path = root_;
  EXPECT_FALSE(page.CheckPage(wizard_.Context()));
  EXPECT_NE(answers_.Boxes().back().text.find("not enough free space"), std::string::npos);
}

// MainDir does stand in the script, but only after Copy, when the files would already need their
// target.
TEST_F(InstallRunTest, AScriptWithoutMainDirBeforeCopyIsRefused) {
  Script("Step1=Intro,,1\nStep2=Copy,,\nStep3=MainDir,1,1\n", Standard());
  ASSERT_TRUE(Start());
  // The refusal may come at the start or during the run; RunToEnd is called only when no error is
  // shown yet.
  EXPECT_TRUE(wizard_.ErrorShown() || !RunToEnd());
  EXPECT_NE(BoxTexts().find("chooses no main directory"), std::string::npos);
}

// Presses Back and Next from inside the run, as a user could while it pumps messages.
class MeddlingView : public WizardView {
 public:
  explicit MeddlingView(CInstallWizard& wizard) : wizard_(wizard) {}
  // Pages shown before and after the run are ignored, so the presses fall only within it.
  void ShowPage(CWizardPage&, bool) override {
    if (!wizard_.Running()) return;
    WizardButtons buttons = wizard_.UpdateButtons();
    // Both results are sticky: one enabled button turns `disabled` false for good, and one
    // successful press turns `moved` true and ends further pressing.
    disabled = disabled && !buttons.backEnabled && !buttons.nextEnabled;
    moved = moved || wizard_.Next() || wizard_.Back();
  }
  void ButtonsChanged() override {}
  void ShowErrorPanel() override {}
  bool disabled = true, moved = false;

 private:
  CInstallWizard& wizard_;
};

TEST_F(InstallRunTest, BackAndNextDoNothingDuringTheRun) {
  Script(kSteps, Standard());
  MeddlingView view(wizard_);
  // Attached before Start, so the view is in place for each page the wizard shows.
  wizard_.SetView(&view);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(view.disabled);
  EXPECT_FALSE(view.moved);
  // The run still ends where it would have ended without the presses.
  EXPECT_EQ(wizard_.Current(), &wizard_.extro);
}

// Covers the two optional pages, the user information before the run and the registration after
// it, and the contact text of Extro.
TEST_F(InstallRunTest, UserInformationAndRegistration) {
  Script("Step1=MainDir,,1\nStep2=OmbrixUserInfo,1,1\nStep3=Copy,,\nStep4=OmbrixRegister,,\n"
         "Step5=Extro,,\n",
         Standard() + "[OmbrixUserInfo]\nForce=Yes\n[OmbrixRegister]\nIntelInf=x.inf\n"
                      "[Extro]\nAddress1=Line 1\\nLine 2\nAddress2=Second\n");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(wizard_.Next());
  CPageUserInfo& page = wizard_.userInfo;
  EXPECT_TRUE(page.force);
  struct Case {
    const char* id;
    bool accepted;
  };
  // The number must lie from 1 to 99999: 0 and 100000 are just outside. For "12ab" the leading
  // digits are enough. It stands last on purpose for what follows, because the loop leaves it in
  // the page and the run then stores it.
  for (Case c : {Case{"", false}, Case{"0", false}, Case{"100000", false}, Case{"abc", false},
                 Case{"99999", true}, Case{"12ab", true}}) {
    page.dealerId = c.id;
    EXPECT_EQ(page.CheckPage(wizard_.Context()), c.accepted) << c.id;
  }
  page.userName = "Dr. A";
  page.organisation = "Clinic";
  ASSERT_TRUE(RunToEnd()) << BoxTexts();
  std::string value;
  ASSERT_TRUE(vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvandeel\\Ombrix",
                                              "DealerID", value));
  // The text is stored as typed, not as the number 12 read from it.
  EXPECT_EQ(value, "12ab");
  EXPECT_TRUE(wizard_.registerPage.done[0] && wizard_.registerPage.done[1] &&
              wizard_.registerPage.done[2]);
  // The IntelInf entry is only reported as unsupported; the registration steps count as done all
  // the same.
  EXPECT_TRUE(Traced("not supported on this platform"));
  // The script holds a backslash and an n, which the page turns into a line break. The two
  // addresses are separated by an empty line, and the error panel shows the same text.
  EXPECT_EQ(wizard_.extro.contacts, "Line 1\nLine 2\n\nSecond");
  EXPECT_EQ(wizard_.ErrorContacts(), "Line 1\nLine 2\n\nSecond");
}

}  // namespace
}  // namespace vx::setup
