#include "app/AppSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private directory, removed afterwards.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "vx-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

std::string ProgramDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string Text(const MFileName& directory) { return directory.GetDirectoryPath(false); }

TEST(AppSettings, TheSettingsFileLiesInTheProgramsDirectory) {
  MFileName path;
  ASSERT_TRUE(GetSettingsFilePath(path));
  EXPECT_EQ(path.GetName(), nullptr);
  EXPECT_EQ(Text(path), ProgramDirectory());
  EXPECT_EQ(std::string(GetSettingsFile().c_str()), ProgramDirectory() + "/quorvand.ini");
  EXPECT_EQ(std::string(GetSettingsFile("qorscsi.ini").c_str()),
            ProgramDirectory() + "/qorscsi.ini");
}

// The one test that writes the settings file beside the test program; no other test of this
// program touches it.
TEST(AppSettings, WorkingAndDialogDirectories) {
  const std::string settings = GetSettingsFile().c_str();
  ASSERT_FALSE(fs::exists(settings)) << "a settings file is left beside the test program";
  const std::string program = ProgramDirectory();

  // No settings file, started from the program's directory: the program's directory.
  SetStartDirectory(program.c_str());
  MFileName directory;
  GetWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), program);
  ReadWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), program);
  // One trailing separator makes no difference.
  SetStartDirectory((program + "/").c_str());
  GetWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), program);

  // A configured working directory counts only when started from the program's directory.
  std::ofstream(settings) << "[Vexora]\nWorkingDirectory=/srv/scans\n";
  GetWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), "/srv/scans");
  SetStartDirectory("/home/user/cases");
  GetWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), "/home/user/cases");
  ReadWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), "/srv/scans");
  GetDialogDirectory(directory);
  EXPECT_EQ(Text(directory), "/home/user/cases");
  // Directories compare case for case.
  std::string upper = program;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  if (upper != program) {
    SetStartDirectory(upper.c_str());
    GetWorkingDirectory(directory);
    EXPECT_EQ(Text(directory), upper);
  }

  // An empty setting is the start directory.
  std::ofstream(settings) << "[Vexora]\nWorkingDirectory=\n";
  SetStartDirectory("/home/user/cases");
  ReadWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), "/home/user/cases");

  // An open project's directory wins in the file dialogs.
  SetProjectDirectory("/data/projects/head");
  GetDialogDirectory(directory);
  EXPECT_EQ(Text(directory), "/data/projects/head");
  SetProjectDirectory(nullptr);
  GetDialogDirectory(directory);
  EXPECT_EQ(Text(directory), "/home/user/cases");

  // Without a path the start directory is the current one.
  SetStartDirectory(nullptr);
  GetWorkingDirectory(directory);
  EXPECT_EQ(Text(directory), fs::current_path().string());
  fs::remove(settings);
}

TEST(AppSettings, Unload2DAtStartCompareWithoutCase) {
  Scratch scratch;
  const std::string ini = scratch.Path("quorvand.ini");
  struct Case {
    const char* contents;
    bool before, after;
  };
  const Case cases[] = {
      {"[Vexora]\nUnload2D=Yes\n", false, true}, {"[Vexora]\nUnload2D=yes\n", false, true},
      {"[Vexora]\nUnload2D=YES\n", false, true}, {"[Vexora]\nUnload2D=No\n", true, false},
      {"[Vexora]\nUnload2D=1\n", true, false},   {"[Vexora]\nUnload2D=true\n", true, false},
      {"[Vexora]\nUnload2D=\n", false, false},   {"[Vexora]\nUnload2D=\n", true, true},
      {"[Other]\nUnload2D=No\n", true, true},    {nullptr, true, true},  // no file
  };
  EXPECT_TRUE(GetUnload2D());  // true at program load
  for (const Case& c : cases) {
    fs::remove(ini);
    if (c.contents) std::ofstream(ini) << c.contents;
    SetUnload2D(c.before);
    ReadUnload2DAtStart(ini.c_str());
    EXPECT_EQ(GetUnload2D(), c.after) << (c.contents ? c.contents : "(no file)");
  }
  SetUnload2D(true);
}

}  // namespace
