/*
 * Runs whole removals from a hand-written log in a temporary tree, then looks at the files, the
 * registry store, the failure count and the closing text. Log writes the profile, and Run loads it
 * and carries the removal out. Several cases check what must stay: files behind a gap in the
 * numbering, directories that still hold something, and targets outside the program directory.
 */
#include "setup/Uninstaller.h"

#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Put;
namespace fs = std::filesystem;

class UninstallerTest : public test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    main_ = home_ + "/prog";
    fs::create_directories(main_);
  }
  void Log(const std::string& components) {
    // The text ends inside [Components], so the argument is a run of key lines such as
    // "File0=...".
    Put(main_ + "/UnInstall.ini", "[General]\nDebug=Yes\n[Target]\nName=Vexora\nMainDir=" + main_ + "\nDataDir=" +
                                      root_ + "/data\n[Components]\n" + components);
  }
  bool Run() {
    std::string error;
    // False covers both a failed load and a refused Continue; the error text is dropped, so a test
    // that needs it calls Load itself.
    if (!uninstaller_.Load(main_, &error)) return false;
    return uninstaller_.Continue();
  }
  std::string main_;
  CUninstaller uninstaller_;
};

TEST_F(UninstallerTest, AGapEndsAFamily) {
  for (const char* name : {"f0", "f1", "f3"}) Put(main_ + "/" + name, "x");
  // File2 is missing, so reading stops after File1 and f3 is not tried. The one failure counted
  // below is the main directory, which f3 keeps from being empty.
  Log("File0=" + main_ + "/f0\nFile1=" + main_ + "/f1\nFile3=" + main_ + "/f3\n");
  ASSERT_TRUE(Run());
  EXPECT_FALSE(fs::exists(main_ + "/f0"));
  EXPECT_FALSE(fs::exists(main_ + "/f1"));
  EXPECT_TRUE(fs::exists(main_ + "/f3"));
  // f3 keeps the main directory: the text says so.
  EXPECT_EQ(uninstaller_.Failures(), 1u);
  EXPECT_EQ(uninstaller_.FinalText(),
            "The Vexora application has been removed from your computer, but 1 of its entries "
            "could not be removed.");
  // Index 1 is the removal step; 2 means that the run is over.
  EXPECT_EQ(uninstaller_.Index(), 2);
}

TEST_F(UninstallerTest, DirectoriesGoWhenEmptyAndClimbOnlyWhatWasLogged) {
  fs::create_directories(main_ + "/share/vexora/data");
  fs::create_directories(main_ + "/kept/inner");
  Put(main_ + "/kept/user.txt", "mine");
  // Parents are logged before their children, so share is still full when Dir0 is met in log
  // order, yet it has to be gone at the end. Dir2 also has a trailing slash. The user's file holds
  // kept, and with it the main directory, while the empty inner goes.
  Log("Dir0=" + main_ + "/share\nDir1=" + main_ + "/share/vexora\nDir2=" + main_ +
      "/share/vexora/data/\nDir3=" + main_ + "/kept\nDir4=" + main_ + "/kept/inner\n");
  ASSERT_TRUE(Run());
  EXPECT_FALSE(fs::exists(main_ + "/share"));
  EXPECT_TRUE(fs::exists(main_ + "/kept/user.txt"));
  EXPECT_FALSE(fs::exists(main_ + "/kept/inner"));
  EXPECT_TRUE(fs::exists(main_));
  EXPECT_FALSE(fs::exists(main_ + "/UnInstall.ini"));
}

TEST_F(UninstallerTest, ATamperedLogTouchesNothingOutside) {
  std::string outsidePattern = (fs::temp_directory_path() / "outside-XXXXXX").string();
  std::string outside = mkdtemp(outsidePattern.data());
  Put(outside + "/victim", "v");
  Put(root_ + "/other/victim", "v");
  fs::create_symlink(root_ + "/other", main_ + "/escape");
  fs::create_symlink(root_ + "/other/victim", main_ + "/link-to-victim");
  // Of these seven entries only File3 may take effect. File1 and File2 begin with the main
  // directory's path but lead out of it, through a link and through "..", so comparing the start
  // of the path is not enough.
  Log("File0=" + outside + "/victim\nFile1=" + main_ + "/escape/victim\nFile2=" + main_ +
      "/../other/victim\nFile3=" + main_ + "/link-to-victim\nDir0=" + main_ +
      "/escape\nLink0=" + root_ + "/other/victim\nFolder0=" + root_ + "/other\n");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(fs::exists(outside + "/victim"));
  EXPECT_TRUE(fs::exists(root_ + "/other/victim"));
  // The link itself was logged as a file: it goes, not what it points to.
  EXPECT_FALSE(fs::exists(fs::symlink_status(main_ + "/link-to-victim")));
  EXPECT_TRUE(fs::is_symlink(main_ + "/escape"));
  EXPECT_GE(uninstaller_.Failures(), 5u);
  // This directory is not below root_, so TearDown would leave it behind.
  fs::remove_all(outside);
}

TEST_F(UninstallerTest, TheWelcomeTestAndTheUninstallEntry) {
  ASSERT_TRUE(vx::platform::WriteRegistryValue(HKEY_LOCAL_MACHINE, UninstallKey("Vexora").c_str(),
                                               "DisplayName", "Vexora"));
  // With no components the log is the only thing in the main directory, so the directory can go
  // too.
  Log("");
  ASSERT_TRUE(Run());
  std::string value;
  EXPECT_FALSE(vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                               UninstallKey("Vexora").c_str(), "DisplayName",
                                               value));
  // The rights check must leave no value behind under the dummy key.
  EXPECT_FALSE(vx::platform::ReadRegistryValue(
      HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\__Dummy__",
      "___DUMMY___", value));
  EXPECT_TRUE(Traced("Testing administrator rights - SUCCESS"));
  EXPECT_EQ(uninstaller_.Failures(), 0u);
  EXPECT_EQ(uninstaller_.FinalText(),
            "The Vexora application has been succesfully removed from your computer !");
  EXPECT_FALSE(fs::exists(main_));
}

TEST_F(UninstallerTest, AMissingLogIsNamed) {
  std::string error;
  EXPECT_FALSE(uninstaller_.Load(main_, &error));
  EXPECT_EQ(error, "Could not find the installation profile '" + main_ + "/UnInstall.ini'.");
}

}  // namespace
}  // namespace vx::setup
