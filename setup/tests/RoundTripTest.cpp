// Installs a tree into a temporary home and removes it again: after the uninstall everything is
// as before, byte for byte, and the decoys are untouched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/RegistryStore.h"
#include "setup/InstallWizard.h"
#include "setup/SetupPaths.h"
#include "setup/Uninstaller.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Contents;
using test::Put;
using test::Snapshot;
namespace fs = std::filesystem;

class RoundTripTest : public test::SetupTest {};

// Drops the values so that the tree can be compared by path alone with the log, which holds no
// file contents.
std::set<std::string> Keys(const std::map<std::string, std::string>& snapshot) {
  std::set<std::string> keys;
  for (const auto& [key, value] : snapshot) keys.insert(key);
  return keys;
}

TEST_F(RoundTripTest, UninstallRemovesExactlyWhatInstallMade) {
  const std::string source = root_ + "/source", main = home_ + "/opt/vexora",
                    data = home_ + "/VexoraData";
  // The user's home as a desktop has it, an empty directory above the prefix, the decoys.
  fs::create_directories(home_ + "/.local/share/applications");
  fs::create_directories(home_ + "/Desktop");
  fs::create_directories(home_ + "/opt");
  fs::create_directories(home_ + "/.config");
  Put(data + "/readme.txt", "the user's own notes");
  Put(root_ + "/outside/secret", "secret");
  fs::create_symlink(root_ + "/outside", data + "/outside-link");
  // mkdtemp writes the final name over the X characters in place, so it needs a mutable buffer.
  // This directory lies outside root_, where the snapshots do not see it; its victim is therefore
  // checked by hand and the directory removed at the end.
  std::string farPattern = (fs::temp_directory_path() / "far-XXXXXX").string();
  const std::string far = mkdtemp(farPattern.data());
  Put(far + "/victim", "far away");

  // The source tree, built outside T's snapshot.
  const std::string store = "/home/.config/vexora";
  // Must be taken before the source tree is written. Later snapshots filter out the source and the
  // registry store by path prefix before they are compared with this one.
  auto before = Snapshot(root_);
  // The last two fields of the MainDir file name a menu link and a desktop link, which is where
  // the two links expected below come from. The data file stops after its text and gets none.
  Put(source + "/Install.ini",
      "[General]\nName=Vexora\nUnInstall=Yes\nStep1=Intro,,1\nStep2=MainDir,1,1\n"
      "Step3=DataDir,1,1\nStep4=Folder,1,1\nStep5=Copy,,\nStep6=Extro,,\n"
      "[MainDir]\nDefault=" + main + "\nSpace=1\nFile1=bin\\vexora, Vexora, Vexora, Vexora\n"
      "Dir1=resources, share\\vexora\\resources, Resources\n"
      "[DataDir]\nDefault=" + data + "\nSpace=1\nFile1=readme.txt, Notes, Notes\n"
      "Dir1=data, samples, Samples\n[Folder]\nDefault=Vexora\n");
  Put(source + "/bin/vexora", "#!/bin/sh\necho vexora\n", 0755);
  // The comma and the space are separators in script values, so this name tests that a path found
  // while copying a directory comes back from the log unchanged.
  Put(source + "/resources/a, b.txt", "comma");
  Put(source + "/resources/lib/libx++.so", "library", 0755);
  Put(source + "/data/case1/series.dcm", "DICM");
  Put(source + "/readme.txt", "shipped notes");
  Put(source + "/UnInstall", "#!/bin/sh\n", 0755);
  Put(source + "/UnInstall.bmp", "BM");
  const std::string sourceDir = "/source";

  {
    // The inner scope destroys the wizard before the log is read and the uninstaller starts.
    CInstallWizard wizard;
    wizard.Context().sourceDir = source;
    wizard.Context().scriptPath = source + "/Install.ini";
    ASSERT_TRUE(wizard.Init());
    answers_.Answer(IDNO);  // keep the user's readme.txt
    while (!wizard.IsLastPage()) ASSERT_TRUE(wizard.Next()) << BoxTexts();
    ASSERT_FALSE(wizard.ErrorShown()) << BoxTexts();
    // Exactly one box means that the existing readme.txt was the only question, and that the
    // single prepared answer went to it.
    ASSERT_EQ(answers_.Boxes().size(), 1u) << BoxTexts();
  }
  EXPECT_EQ(Contents(data + "/readme.txt"), "the user's own notes");

  // The new paths are the log's entries and the log itself (and the registry store).
  UninstallLogContents log;
  ASSERT_TRUE(ReadUninstallLog(main + "/UnInstall.ini", log));
  std::set<std::string> logged;
  // Snapshot keys start below root_, so the prefix is cut from the logged paths:
  // root_/home/opt/vexora becomes /home/opt/vexora.
  for (const auto* family : {&log.files, &log.dirs, &log.folders, &log.links})
    for (const std::string& path : *family) logged.insert(path.substr(root_.size()));
  logged.insert("/home/opt/vexora/UnInstall.ini");
  std::set<std::string> added;
  auto after = Snapshot(root_);
  // A nonzero compare over the prefix length means that the key does not start with that prefix.
  // The kept readme.txt was there before and is not counted as added, so the equality below also
  // demands that the log leaves it out; otherwise the uninstall could delete the user's notes.
  for (const auto& key : Keys(after))
    if (!before.count(key) && key.compare(0, sourceDir.size(), sourceDir) != 0 &&
        key.compare(0, store.size(), store) != 0)
      added.insert(key);
  EXPECT_EQ(added, logged);
  EXPECT_EQ(log.links.size(), 2u);
  for (const std::string& link : log.links) {
    // Needs desktop-file-validate on the PATH; without it the shell returns a nonzero status and
    // the test fails.
    std::string command = "desktop-file-validate '" + link + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  struct stat info;
  ASSERT_EQ(stat((main + "/bin/vexora").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((main + "/share/vexora/resources/lib/libx++.so").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);

  // A tampered log names files outside: through the user's link, outside T, as a link.
  {
    // The numbers continue from the current counts: with five logged files the added keys are
    // File5 and File6. The section header appears a second time, so the reader has to take entries
    // from both parts for the three failures below to be counted.
    std::string tamper = "[Components]\nFile" + std::to_string(log.files.size()) + "=" + data +
                         "/outside-link/secret\nFile" + std::to_string(log.files.size() + 1) +
                         "=" + far + "/victim\nLink" + std::to_string(log.links.size()) + "=" +
                         root_ + "/outside/secret\n";
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // Load reads it.
    std::ofstream(main + "/UnInstall.ini", std::ios::app) << tamper;
  }

  CUninstaller uninstaller;
  std::string error;
  ASSERT_TRUE(uninstaller.Load(main, &error)) << error;
  ASSERT_TRUE(uninstaller.Continue());
  // Each of the three added entries counts as a failure, yet they must not stop the genuine ones
  // from being removed.
  EXPECT_EQ(uninstaller.Failures(), 3u);
  EXPECT_NE(uninstaller.FinalText().find("but 3 of its entries"), std::string::npos);

  auto end = Snapshot(root_);
  // erase returns the next iterator; advancing the erased one would be undefined behaviour.
  for (auto it = end.begin(); it != end.end();)
    it = it->first.compare(0, sourceDir.size(), sourceDir) == 0 ||
                 it->first.compare(0, store.size(), store) == 0
             ? end.erase(it)
             : std::next(it);
  // Values are compared as well as paths, so a changed file shows up too. The empty opt directory
  // existed before the install and has to survive.
  EXPECT_EQ(end, before);
  EXPECT_EQ(Contents(far + "/victim"), "far away");
  fs::remove_all(far);

  // What stays in the registry store: the uninstaller's test key, without values.
  std::string value;
  EXPECT_FALSE(vx::platform::ReadRegistryValue(HKEY_LOCAL_MACHINE, UninstallKey("Vexora").c_str(),
                                               "DisplayName", value));
  // The store was filtered out of the snapshots, so its leftovers are checked in its text here.
  std::string text = Contents(home_ + "/.config/vexora/registry");
  EXPECT_EQ(text.find("Uninstall\\Vexora"), std::string::npos) << text;
  EXPECT_EQ(text.find("DisplayName"), std::string::npos) << text;
  EXPECT_NE(text.find("__Dummy__"), std::string::npos) << text;
  EXPECT_EQ(text.find("DUMMY___"), std::string::npos) << text;
}

}  // namespace
}  // namespace vx::setup
