/*
 * Writes entries through UninstallLog and reads the profile back, key by key or through
 * ReadUninstallLog. Open has to succeed before entries are added, since an add after a failed Open
 * is refused. The cases run from a new log and a merge with an older one to a log of another
 * product, a path that cannot be written and a long run of additions.
 */
#include "setup/UninstallLog.h"

#include <gtest/gtest.h>

#include "platform/PrivateProfile.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Contents;
using test::Put;
namespace fs = std::filesystem;

class UninstallLogTest : public test::SetupTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because it sets root_ and home_. Of the paths built here only
    // main_ is created on disk; a test that needs a directory below data_ makes it.
    SetupTest::SetUp();
    main_ = root_ + "/main";
    data_ = root_ + "/data";
    places_ = {home_ + "/apps", home_ + "/Desktop"};
    fs::create_directories(main_);
    path_ = main_ + "/UnInstall.ini";
  }
  bool Open(const std::string& product = "Vexora", std::string* error = nullptr) {
    return log_.Open(path_, product, main_, data_, places_, error);
  }
  std::string Read(const char* section, const char* key) const {
    char buffer[512];
    vx::platform::ReadPrivateProfileString(path_.c_str(), section, key, "<none>", buffer,
                                           sizeof buffer);
    return buffer;
  }

  std::string main_, data_, path_;
  std::vector<std::string> places_;
  UninstallLog log_;
};

TEST_F(UninstallLogTest, AFreshInstallationIsReadBackWhole) {
  ASSERT_TRUE(Open());
  // A comma or outer blanks in a name could be split or trimmed by a profile reader; File0 and
  // File1 below have to come back unchanged.
  EXPECT_TRUE(log_.AddFile(main_ + "/a, b.txt"));
  EXPECT_TRUE(log_.AddFile(main_ + "/ spaced "));
  EXPECT_TRUE(log_.AddLink(places_[0] + "/V/A.desktop"));
  EXPECT_TRUE(log_.AddFolder(places_[0] + "/V"));
  EXPECT_TRUE(log_.AddFile(main_ + "/UnInstall"));
  EXPECT_TRUE(log_.AddRegistry(HKEY_LOCAL_MACHINE, "K", "DisplayName", false));
  // This call returns true but leaves no entry: the HKEY_CURRENT_USER value after it becomes
  // Item1, and two registry entries are read back.
  EXPECT_TRUE(log_.AddRegistry(HKEY_PERFORMANCE_DATA, "K", "X", false));
  EXPECT_TRUE(log_.AddRegistry(HKEY_CURRENT_USER, "K", "UninstallString", true));
  EXPECT_TRUE(log_.AddIni("Add", "v", "k", "s", main_ + "/x.ini"));
  EXPECT_TRUE(log_.AddBackup(main_ + "/f", main_ + "/Qorbck 1/f"));
  EXPECT_TRUE(log_.AddDir(data_ + "/sub"));
  // A path logged once is not logged again; a line break is refused.
  EXPECT_TRUE(log_.AddFile(main_ + "/UnInstall"));
  EXPECT_FALSE(log_.AddFile(main_ + "/two\nlines"));
  // Three files count: the repeated path and the refused one take no number, so the keys end at
  // File2.
  EXPECT_EQ(log_.Files(), 3u);

  EXPECT_EQ(Read("Target", "Name"), "Vexora");
  EXPECT_EQ(Read("Components", "File0"), main_ + "/a, b.txt");
  EXPECT_EQ(Read("Components", "File1"), main_ + "/ spaced ");
  EXPECT_EQ(Read("Components", "File3"), "<none>");
  EXPECT_EQ(Read("Components", "Dir0"), data_ + "/sub");
  EXPECT_EQ(Read("Registry", "Item0"), "HKEY_LOCAL_MACHINE, K, DisplayName, No");
  EXPECT_EQ(Read("Registry", "Item1"), "HKEY_CURRENT_USER, K, UninstallString, Yes");
  // The first argument of AddIni becomes part of the key: "Add" gives INIAdd0.
  EXPECT_EQ(Read("Components", "INIAdd0"), "v, k, s, " + main_ + "/x.ini");
  EXPECT_EQ(Read("Backup", "Item0"), main_ + "/f, " + main_ + "/Qorbck 1/f");

  UninstallLogContents contents;
  ASSERT_TRUE(ReadUninstallLog(path_, contents));
  EXPECT_EQ(contents.mainDir, main_);
  EXPECT_EQ(contents.dataDir, data_);
  EXPECT_EQ(contents.files.size(), 3u);
  EXPECT_EQ(contents.links, std::vector<std::string>{places_[0] + "/V/A.desktop"});
  EXPECT_EQ(contents.registry.size(), 2u);
}

TEST_F(UninstallLogTest, AReinstallMergesWhatStillExistsDensely) {
  Put(main_ + "/kept", "k");
  Put(main_ + "/also", "a");
  fs::create_directories(data_ + "/d");
  // Only File1 and File3 can survive the merge. File0 is not on disk, File2 lies outside the
  // program and data directories, and File5 stands behind the missing File4. The survivors are
  // renumbered from 0, and "/new" follows them.
  Put(path_,
      "[General]\nDebug=Yes\n[Target]\nName=vexora\n[Components]\nFile0=" + main_ +
          "/gone\nFile1=" + main_ + "/kept\nFile2=/etc/passwd\nFile3=" + main_ +
          "/also\nFile5=" + main_ + "/never\nDir0=" + data_ + "/d\nDir1=" + data_ +
          "/missing\n[Registry]\nItem0=HKEY_USERS, k, v, No\n");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(log_.WasInstalledBefore(main_ + "/kept"));
  EXPECT_FALSE(log_.WasInstalledBefore(main_ + "/never"));
  // The path is already in the merged log, so this adds no second entry.
  EXPECT_TRUE(log_.AddFile(main_ + "/kept"));
  EXPECT_TRUE(log_.AddFile(main_ + "/new"));
  UninstallLogContents contents;
  ASSERT_TRUE(ReadUninstallLog(path_, contents));
  EXPECT_TRUE(contents.debug);
  // The old name "vexora" matches despite its case, and the spelling given to Open replaces it.
  EXPECT_EQ(contents.name, "Vexora");
  EXPECT_EQ(contents.files,
            (std::vector<std::string>{main_ + "/kept", main_ + "/also", main_ + "/new"}));
  EXPECT_EQ(contents.dirs, std::vector<std::string>{data_ + "/d"});
  EXPECT_EQ(contents.registry, std::vector<std::string>{"HKEY_USERS, k, v, No"});
}

TEST_F(UninstallLogTest, ALogOfAnotherProductIsNeverOverwritten) {
  Put(path_, "[Target]\nName=Other\n");
  std::string error;
  // A different product name makes Open fail and leaves the file as it was, byte for byte.
  EXPECT_FALSE(Open("Vexora", &error));
  EXPECT_NE(error.find("Other"), std::string::npos);
  EXPECT_EQ(Contents(path_), "[Target]\nName=Other\n");
  EXPECT_FALSE(log_.AddFile(main_ + "/x"));
}

TEST_F(UninstallLogTest, AnUnwritableLogFailsEveryEntry) {
  // A directory in the log's place cannot be replaced (root could write a read-only one).
  fs::create_directories(path_);
  std::string error;
  EXPECT_FALSE(Open("Vexora", &error));
  EXPECT_NE(error.find("Could not write the uninstall log"), std::string::npos);
  EXPECT_FALSE(log_.AddFile(main_ + "/x"));
}

TEST_F(UninstallLogTest, AppendsWithoutRewriting) {
  ASSERT_TRUE(Open());
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(log_.AddFile(main_ + "/f" + std::to_string(i)));
  UninstallLogContents contents;
  ASSERT_TRUE(ReadUninstallLog(path_, contents));
  // The keys must run from File0 to File1999; a skipped or reused number would show in the count
  // or in the last entry.
  ASSERT_EQ(contents.files.size(), 2000u);
  EXPECT_EQ(contents.files[1999], main_ + "/f1999");
}

}  // namespace
}  // namespace vx::setup
