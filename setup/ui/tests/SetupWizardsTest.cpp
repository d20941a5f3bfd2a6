// The installer's and the uninstaller's wizards on the screen, answered by modal scripts: a
// tree installed into a temporary home and removed again, with a picture of every page.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/ResourceModule.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "setup/InstallWizard.h"
#include "setup/SetupMonitor.h"
#include "setup/Uninstaller.h"
#include "setup/ui/CDlgInstallWizard.h"
#include "setup/ui/CDlgMonitor.h"
#include "setup/ui/CDlgUnInstallWizard.h"
#include "setup/ui/SetupLayouts.h"

namespace {

namespace fs = std::filesystem;
using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::SavePicture;
using namespace vx::setup;
using namespace vx::setup::ui;

// The temporary stream is closed at the end of its statement, so the contents are on file before
// the mode changes. The explicit chmod gives exactly `mode`, whatever the umask, and also when the
// file already existed.
void Put(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  chmod(path.c_str(), mode);
}

// SendMessage returns only after the click has been handled, including any modal dialog it opens,
// so callers can check the outcome on the next line. The assertion leaves only this helper: the
// calling test goes on with its failure recorded.
void Click(CWnd* window, int id) {
  CWnd* button = window->GetDlgItem(id);
  ASSERT_NE(button, nullptr) << id;
  button->SendMessage(BM_CLICK);
}

// An 8-bit bitmap file of 4 x 2 pixels: the left half `left`, the right half `right`.
std::string TwoColourBitmap(COLORREF left, COLORREF right) {
  std::string bytes;
  auto field = [&](uint32_t value, int size) {
    // Low byte first, as the bitmap format wants: 40 in four bytes becomes 28 00 00 00.
    for (int k = 0; k < size; ++k) bytes += char((value >> (8 * k)) & 0xFF);
  };
  // The file header, the info header and 256 palette entries put the pixels at offset 1078. Two
  // rows of 4 bytes make 1086 in all; rows must be multiples of 4 bytes, so these need no padding.
  const uint32_t pixels = 14 + 40 + 256 * 4, size = pixels + 2 * 4;
  bytes += "BM";
  field(size, 4);
  field(0, 4);
  field(pixels, 4);
  for (uint32_t value : {40u, 4u, 2u}) field(value, 4);
  field(1, 2);
  field(8, 2);
  for (uint32_t value : {0u, 8u, 2835u, 2835u, 256u, 0u}) field(value, 4);
  // The palette's entries are blue, green, red and 0; COLORREF holds red in its low byte.
  for (COLORREF colour : {left, right})
    field(uint32_t(GetBValue(colour)) | uint32_t(GetGValue(colour)) << 8 |
              uint32_t(GetRValue(colour)) << 16,
          4);
  // The unused entries must still be written, or the pixels would not start at the offset given in
  // the header.
  for (int k = 2; k < 256; ++k) field(0, 4);
  // The length is passed because the literal starts with a zero byte and would otherwise give an
  // empty string. Indices 0 0 1 1 pick `left` twice, then `right` twice.
  for (int row = 0; row < 2; ++row) bytes += std::string("\x00\x00\x01\x01", 4);
  return bytes;
}

// The colour the screen shows at (x, y) of the picture of an image button laid out picture
// left: 4 pixels in, centred vertically.
COLORREF ButtonPicturePixel(CWnd* button, int x, int y) {
  // In a client area 24 pixels high the 16-pixel picture starts at row 4, so its pixel (6, 7) is
  // read at (10, 11).
  CRect client;
  button->GetClientRect(&client);
  return vx::ui::testing::ScreenPixel(button, 4 + x, (client.Height() - 16) / 2 + y);
}

// The picture fills its frame, stretched: `left` in the left half, `right` in the right half.
void ExpectPicture(CWnd* dialog, const CRect& picture, COLORREF left, COLORREF right) {
  // Sampling 10 pixels in from each side keeps clear of the middle, where the two colours meet.
  const int middle = (picture.top + picture.bottom) / 2;
  EXPECT_EQ(vx::ui::testing::ScreenPixel(dialog, picture.left + 10, middle), left);
  EXPECT_EQ(vx::ui::testing::ScreenPixel(dialog, picture.right - 10, middle), right);
}

// Whether the text control `id` of `page` is its window's focus, where GTK draws a caret.
bool TextHasFocus(CWnd* page, int id) {
  auto* text = dynamic_cast<wxTextCtrl*>(vx::ui::WxOf(page->GetDlgItem(id)->GetSafeHwnd()));
  if (text == nullptr) return false;
  GtkWidget* widget = text->GetHandle();
  // For a control wrapped in a scrolled window the focus belongs to the text widget inside, so
  // asking the wrapper would answer false even with a caret showing.
  if (GTK_IS_SCROLLED_WINDOW(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
  // This asks for the focus widget within its own top-level window, so the answer does not depend
  // on that window being the active one on the screen.
  return gtk_widget_is_focus(widget);
}

// A real click (XTest) into the middle of the window, the pointer moved in first as a hand's.
void ClickInto(CWnd* window) {
  CRect rect;
  window->GetWindowRect(&rect);
  wxUIActionSimulator input;
  // Simulated input comes back through the X server some time later. Five rounds of handling
  // events and waiting 10 ms give each step at least 50 ms to arrive before the next.
  const auto settle = [] {
    for (int k = 0; k < 5; ++k) {
      vx::ui::FlushEvents();
      wxMilliSleep(10);
    }
  };
  input.MouseMove(rect.left + 20, rect.top + rect.Height() / 2);
  settle();
  input.MouseMove(rect.left + 30, rect.top + rect.Height() / 2);
  settle();
  input.MouseDown();
  settle();
  input.MouseUp();
  settle();
}

// Gives each test a temporary home directory and points HOME and the XDG variables at it, so that
// what the wizards install lands under `root_`. The tests queue their answers in `script_` before
// calling DoModal, which blocks until the dialog closes; the queued function runs inside that
// modal loop.
class SetupWizardsTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Leaving here keeps `root_` empty, which tells TearDown that there is nothing to undo.
    if (IsSkipped()) return;
    std::string pattern = (fs::temp_directory_path() / "setup-ui-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, so it needs a writable string.
    root_ = mkdtemp(pattern.data());
    home_ = root_ + "/home";
    for (const char* dir : {"/.local/share/applications", "/Desktop", "/.config", "/opt"})
      fs::create_directories(home_ + dir);
    for (const auto& [name, value] :
         std::map<std::string, std::string>{{"HOME", home_},
                                            {"XDG_DATA_HOME", home_ + "/.local/share"},
                                            {"XDG_CONFIG_HOME", home_ + "/.config"}}) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? old : "";
      setenv(name.c_str(), value.c_str(), 1);
    }
    previousResources_ = vx::platform::SetProgramResources(nullptr);
    previousSink_ = SetMonitorSink(&monitor_);
  }
  void TearDown() override {
    if (!root_.empty()) {
      SetMonitorDebug(false);
      // The sink is put back while `monitor_`, a member of the fixture, still exists.
      SetMonitorSink(previousSink_);
      vx::ui::ForgetXrcResources();
      vx::platform::SetProgramResources(previousResources_);
      for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
      fs::remove_all(root_);
    }
    UiTest::TearDown();
  }
  // The layouts of one of the two programs as the program's resources.
  void UseLayouts(SetupLayouts& layouts) {
    // The loaded resources are dropped before the source changes, as in TearDown. The layouts are
    // held by pointer, so they must outlive the dialogs built from them.
    vx::ui::ForgetXrcResources();
    vx::platform::SetProgramResources(&layouts);
  }
  // The installer's state for the script in `source` → whether it was read.
  static bool InitInstaller(CInstallWizard& wizard, const std::string& source, bool debug = false) {
    // Fills in the same three context fields as RunInstallProgram does before Init, except that
    // the debug flag comes from the argument instead of the script's Debug line.
    wizard.Context().sourceDir = source;
    wizard.Context().scriptPath = source + "/Install.ini";
    wizard.Context().debug = debug;
    return wizard.Init();
  }
  // `extraMain` is inserted at the end of the [MainDir] section, so it must consist of whole lines
  // for that section, each with its newline.
  std::string SourceTree(const std::string& extraMain = "") {
    const std::string source = root_ + "/source";
    Put(source + "/Install.ini",
        "[General]\nName=Vexora\nDebug=Yes\nUnInstall=Yes\nStep1=Intro,,1\nStep2=MainDir,1,1\n"
        "Step3=Folder,1,1\nStep4=OmbrixUserInfo,1,1\nStep5=Copy,,\nStep6=OmbrixRegister,,\n"
        "Step7=Extro,,\nBitmap=wizard.bmp\n[MainDir]\nDefault=$HOME/opt/vexora\nSpace=1\n"
        "File1=bin\\vexora, Vexora workstation, Vexora, Vexora\n"
        "Dir1=resources, share\\vexora\\resources, Resources\n" + extraMain +
        "[Folder]\nDefault=Vexora\n[Extro]\nAddress1=Vexora support\\nPhone 0\n");
    Put(source + "/bin/vexora", "#!/bin/sh\n", 0755);
    // The comma, the space and the plus signs are deliberate: the script separates its fields with
    // commas, and such names have to survive both the copy and the later removal.
    Put(source + "/resources/a, b.txt", "comma");
    Put(source + "/resources/libx++.so", "lib", 0755);
    fs::copy_file(VX_UNINSTALL, source + "/UnInstall");
    // The two pictures share no colour, so showing the wrong one fails the pixel checks.
    Put(source + "/UnInstall.bmp", TwoColourBitmap(RGB(0, 160, 0), RGB(255, 255, 0)));
    Put(source + "/wizard.bmp", TwoColourBitmap(RGB(255, 0, 0), RGB(0, 0, 255)));
    return source;
  }

  std::string root_, home_;
  std::map<std::string, std::string> saved_;
  CDlgMonitor monitor_;
  HMODULE previousResources_ = nullptr;
  MonitorSink* previousSink_ = nullptr;
};

// Walks the installer from the welcome to the finish page, then loads the uninstaller from the
// directory just installed and removes everything again. The second half depends on the first: it
// has no tree of its own.
TEST_F(SetupWizardsTest, InstallAndUninstallThroughTheWizards) {
  SetupLayouts install(SetupLayouts::Program::kInstall);
  UseLayouts(install);
  SetMonitorDebug(true);
  const std::string source = SourceTree(), main = home_ + "/opt/vexora";
  CInstallWizard wizard;
  ASSERT_TRUE(InitInstaller(wizard, source, true));
  CDlgInstallWizard dialog(wizard);

  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Install - Vexora - DEBUG MODE");
    SavePicture(&dialog, "setup_install_intro");
    EXPECT_TRUE(MonitorExists());
    EXPECT_EQ(ItemText(&dialog, CDlgInstallWizard::kNext), "&Next");
    EXPECT_EQ(ItemText(&dialog, IDCANCEL), "&Cancel");
    // The picture fills its frame, stretched; the buttons show their pictures.
    ASSERT_EQ(dialog.Picture().GetWidth(), 4u);
    ExpectPicture(&dialog, dialog.PictureRect(), RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(ButtonPicturePixel(&dialog.NextButton(), 6, 7), RGB(0, 0, 160));
    EXPECT_EQ(ButtonPicturePixel(&dialog.CancelButton(), 7, 7), RGB(192, 0, 0));
    // The welcome's read-only texts take no caret: not when the page is shown, not by a click.
    CWnd* intro = dialog.PageWindow(&wizard.intro);
    for (int text : {1015, 1033}) EXPECT_FALSE(TextHasFocus(intro, text)) << text;
    ClickInto(intro->GetDlgItem(1015));
    EXPECT_FALSE(TextHasFocus(intro, 1015));
    // Cancel before the last page asks; Resume stays.
    script_.Then([&](ModalRun& exit) {
      EXPECT_EQ(exit.text, "Exit Install");
      SavePicture(exit.window, "setup_install_exit");
      Click(exit.window, IDCANCEL);
    });
    Click(&dialog, IDCANCEL);
    Click(&dialog, CDlgInstallWizard::kNext);
    EXPECT_EQ(wizard.Current(), &wizard.mainDir);
    auto* directory = static_cast<CPageDirectoryWnd*>(dialog.PageWindow(&wizard.mainDir));
    // The script says $HOME/opt/vexora; the page shows it expanded with the HOME that SetUp put in
    // the environment.
    EXPECT_EQ(ItemText(directory, CPageDirectoryWnd::kPath), main);
    // The tree shows the nearest folder of the path that exists; the edit keeps the path.
    EXPECT_EQ(std::string(directory->Tree().GetPath().c_str()), home_ + "/opt");
    SavePicture(&dialog, "setup_install_main_directory");
    // A folder chosen in the tree becomes the path.
    ASSERT_TRUE(directory->Tree().SelectPath((home_ + "/Desktop").c_str()));
    EXPECT_EQ(ItemText(directory, CPageDirectoryWnd::kPath), home_ + "/Desktop");
    // Puts the first path back after the tree changed it to the desktop; the checks after the run
    // look for the files under `main`.
    directory->SetDlgItemText(CPageDirectoryWnd::kPath, main.c_str());
    Click(&dialog, CDlgInstallWizard::kNext);
    EXPECT_EQ(wizard.Current(), &wizard.folder);
    SavePicture(&dialog, "setup_install_folder");
    Click(&dialog, CDlgInstallWizard::kNext);
    EXPECT_EQ(wizard.Current(), &wizard.userInfo);
    dialog.PageWindow(&wizard.userInfo)->SetDlgItemText(CPageUserInfoWnd::kName, "Dr. A");
    SavePicture(&dialog, "setup_install_user_information");
    // The next steps are the copying and the registering, so on this page the button starts the
    // run and changes both its text and its picture.
    EXPECT_EQ(ItemText(&dialog, CDlgInstallWizard::kNext), "&Install");
    EXPECT_EQ(ButtonPicturePixel(&dialog.NextButton(), 5, 9), RGB(0, 128, 0));
    EXPECT_EQ(ButtonPicturePixel(&dialog.BackButton(), 8, 7), RGB(0, 0, 160));
    // One click goes through the copy and register steps and returns with the finish page current.
    Click(&dialog, CDlgInstallWizard::kNext);  // the run
    EXPECT_TRUE(wizard.Installed()) << boxes_.Boxes().size();
    EXPECT_EQ(wizard.Current(), &wizard.extro);
    EXPECT_EQ(ItemText(&dialog, IDCANCEL), "&Exit");
    EXPECT_EQ(ButtonPicturePixel(&dialog.CancelButton(), 4, 6), RGB(128, 0, 0));
    SavePicture(&dialog, "setup_install_finish");
    EXPECT_GT(monitor_.LineCount(), 10);
    SavePicture(&monitor_, "setup_debug_monitor");
    // These two pages pass by within the click that runs the installation, so they are shown by
    // hand for their pictures, with the finish page hidden meanwhile. Only the windows change; the
    // wizard's current page stays the same. The casts give the list one element type.
    for (vx::setup::CWizardPage* page : {static_cast<vx::setup::CWizardPage*>(&wizard.copy),
                                         static_cast<vx::setup::CWizardPage*>(&wizard.registerPage)}) {
      dialog.PageWindow(&wizard.extro)->ShowWindow(SW_HIDE);
      dialog.PageWindow(page)->ShowWindow(SW_SHOW);
      SavePicture(&dialog, page == &wizard.copy ? "setup_install_copy" : "setup_install_register");
      dialog.PageWindow(page)->ShowWindow(SW_HIDE);
    }
    dialog.PageWindow(&wizard.extro)->ShowWindow(SW_SHOW);
    // After a completed installation the button reads Exit and closes the wizard, so no answer to
    // an exit question is queued.
    Click(&dialog, IDCANCEL);
  });
  dialog.DoModal();
  ASSERT_TRUE(wizard.Installed());
  // Dir1 names `resources` as the source and share\vexora\resources as the target, so the file
  // must appear under the target with forward slashes.
  EXPECT_TRUE(fs::exists(main + "/share/vexora/resources/libx++.so"));
  EXPECT_TRUE(fs::exists(home_ + "/.local/share/applications/Vexora/Vexora.desktop"));
  EXPECT_TRUE(fs::exists(main + "/UnInstall"));
  EXPECT_FALSE(MonitorExists());

  SetupLayouts uninstallLayouts(SetupLayouts::Program::kUninstall);
  UseLayouts(uninstallLayouts);
  CUninstaller uninstaller;
  std::string error;
  ASSERT_TRUE(uninstaller.Load(main, &error)) << error;
  SetMonitorDebug(true);
  CDlgUnInstallWizard remove(uninstaller);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "UnInstall - Vexora");
    EXPECT_NE(ItemText(&remove.WelcomePage(), 1003).find("Vexora"), std::string::npos);
    EXPECT_FALSE(TextHasFocus(&remove.WelcomePage(), 1003));
    SavePicture(&remove, "setup_uninstall_welcome");
    // The installed "UnInstall.bmp" fills the picture frame; the buttons show their pictures:
    // Continue's check mark, Exit's door.
    ASSERT_EQ(remove.Picture().GetWidth(), 4u);
    ExpectPicture(&remove, remove.PictureRect(), RGB(0, 160, 0), RGB(255, 255, 0));
    EXPECT_EQ(ButtonPicturePixel(&remove.ContinueButton(), 5, 9), RGB(0, 128, 0));
    EXPECT_EQ(ButtonPicturePixel(&remove.CancelButton(), 4, 6), RGB(128, 0, 0));
    // The removal runs within this click, so the index, the final text and the disabled button can
    // be checked directly after it.
    Click(&remove, IDOK);
    EXPECT_EQ(uninstaller.Index(), 2);
    EXPECT_EQ(ItemText(&remove.RemovePage(), CPageRemoveWnd::kFinal),
              "The Vexora application has been succesfully removed from your computer !");
    // Removed from under the running wizard, the picture stays; Continue is disabled.
    ExpectPicture(&remove, remove.PictureRect(), RGB(0, 160, 0), RGB(255, 255, 0));
    // The same pixel was green while Continue was enabled; grey shows the disabled form of the
    // picture.
    EXPECT_EQ(ButtonPicturePixel(&remove.ContinueButton(), 5, 9), RGB(128, 128, 128));
    EXPECT_EQ(ItemText(&remove, IDCANCEL), "E&xit");
    SavePicture(&remove, "setup_uninstall_removed");
    Click(&remove, IDCANCEL);
  });
  remove.DoModal();
  EXPECT_EQ(uninstaller.Failures(), 0u);
  EXPECT_FALSE(fs::exists(main));
  // The folders that SetUp made must remain, but with nothing left in them: is_empty throws if the
  // folder itself is gone.
  EXPECT_TRUE(fs::is_empty(home_ + "/opt"));
  EXPECT_TRUE(fs::is_empty(home_ + "/.local/share/applications"));
  EXPECT_TRUE(fs::is_empty(home_ + "/Desktop"));
  // A missing picture makes file_size throw, which also fails the test, so this checks that each
  // one was written and is not empty.
  for (const char* name : {"setup_install_intro", "setup_install_main_directory",
                           "setup_install_folder", "setup_install_user_information",
                           "setup_install_copy", "setup_install_register", "setup_install_finish",
                           "setup_install_exit", "setup_debug_monitor", "setup_uninstall_welcome",
                           "setup_uninstall_removed"})
    EXPECT_GT(fs::file_size(vx::ui::testing::PictureFolder() / (std::string(name) + ".png")), 0u)
        << name;
}

TEST_F(SetupWizardsTest, AFailedRunShowsTheErrorPanel) {
  SetupLayouts install(SetupLayouts::Program::kInstall);
  UseLayouts(install);
  // The extra line asks for a file that the source tree does not contain, so the script is read
  // without trouble and the failure comes during the copying.
  const std::string source = SourceTree("File2=missing.txt\n");
  CInstallWizard wizard;
  ASSERT_TRUE(InitInstaller(wizard, source));
  CDlgInstallWizard dialog(wizard);
  script_.Then([&](ModalRun&) {
    while (wizard.Current() != &wizard.userInfo) Click(&dialog, CDlgInstallWizard::kNext);
    // The loop stops on the last page before the run; this further click starts it.
    Click(&dialog, CDlgInstallWizard::kNext);
    EXPECT_TRUE(wizard.ErrorShown());
    EXPECT_EQ(ItemText(&dialog.ErrorPanel(), 1017),
              "An error has occurred during the installation of Vexora !");
    // The address comes from the script's [Extro] section, where the line break is written as a
    // backslash and an n; the panel shows it as a real one.
    EXPECT_EQ(ItemText(&dialog.ErrorPanel(), 1037), "Vexora support\nPhone 0");
    SavePicture(&dialog, "setup_install_error");
    Click(&dialog, IDCANCEL);
  });
  dialog.DoModal();
  ASSERT_FALSE(boxes_.Boxes().empty());
  // The last message box must name the file that could not be found.
  EXPECT_NE(boxes_.Boxes().back().text.find("missing.txt"), std::string::npos);
}

// Uses the script and picture from the source tree's own install directory instead of the small
// generated ones, and leaves from the first page without installing.
TEST_F(SetupWizardsTest, ThePackageScriptShowsItsPicture) {
  SetupLayouts install(SetupLayouts::Program::kInstall);
  UseLayouts(install);
  const std::string source = root_ + "/package";
  // copy_file does not create directories, so the target must exist first.
  fs::create_directories(source);
  for (const char* file : {"/Install.ini", "/Install.bmp"})
    fs::copy_file(std::string(VX_SOURCE "/setup/install") + file, source + file);
  CInstallWizard wizard;
  ASSERT_TRUE(InitInstaller(wizard, source));
  CDlgInstallWizard dialog(wizard);
  script_.Then([&](ModalRun&) {
    SavePicture(&dialog, "setup_install_package_intro");
    // Install.bmp: 120 x 240 pixels, a dark blue top band over a stack of light layers whose
    // widest, the lowest, spans rows 144 to 151 around the middle column.
    ASSERT_EQ(dialog.Picture().GetWidth(), 120u);
    const CRect picture = dialog.PictureRect();
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&dialog, picture.left + 10, picture.top + 10),
              RGB(18, 40, 88));
    // Row 148 lies in the middle of the lowest layer. Scaling it by the frame's height finds the
    // same spot in the stretched picture: in a frame 480 pixels high it is row 296.
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&dialog, (picture.left + picture.right) / 2,
                                           picture.top + picture.Height() * 148 / 240),
              RGB(200, 225, 235));
    // IDOK confirms leaving, where IDCANCEL in the first test resumed the wizard; this lets
    // DoModal return.
    script_.Then([&](ModalRun& exit) { Click(exit.window, IDOK); });
    Click(&dialog, IDCANCEL);
  });
  dialog.DoModal();
}

}  // namespace
