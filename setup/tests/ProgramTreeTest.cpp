// The workstation's own tree, installed with its Install.ini into a temporary home, starts
// from there and runs the batch worker.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "setup/InstallWizard.h"
#include "setup/tests/SetupFixture.h"

namespace vx::setup {
namespace {

using test::Contents;
using test::Put;
namespace fs = std::filesystem;

class ProgramTreeTest : public test::SetupTest {};

// Builds a package directory under root_, drives the wizard through its pages, then launches the
// installed binary from its new place. The exit code and output of that last run are the real
// check.
TEST_F(ProgramTreeTest, TheInstalledProgramRunsItsBatchWorker) {
  const std::string source = root_ + "/package";
  fs::create_directories(source + "/bin");
  fs::copy_file(VX_PROGRAM, source + "/bin/vexora");
  fs::copy_file(VX_SOURCE "/resources/fnt_stl.fnx", source + "/bin/fnt_stl.fnx");
  fs::create_directories(source + "/share/vexora/resources");
  for (const char* kind : {"dialogs", "bitmaps", "icons"})
    fs::copy(std::string(VX_SOURCE "/resources/") + kind,
             source + "/share/vexora/resources/" + kind, fs::copy_options::recursive);
  fs::copy_file(VX_SOURCE "/setup/install/Install.ini", source + "/Install.ini");
  for (const char* picture : {"/Install.bmp", "/UnInstall.bmp"})
    fs::copy_file(std::string(VX_SOURCE "/setup/install") + picture, source + picture);
  // A stub script is enough here, since this test never uninstalls.
  Put(source + "/UnInstall", "#!/bin/sh\n", 0755);

  CInstallWizard wizard;
  wizard.Context().sourceDir = source;
  wizard.Context().scriptPath = source + "/Install.ini";
  ASSERT_TRUE(wizard.Init());
  EXPECT_EQ(wizard.mainDir.path, home_ + "/vexora");
  while (!wizard.IsLastPage()) ASSERT_TRUE(wizard.Next()) << BoxTexts();
  // Reaching the last page ends the loop but does not prove that the copy succeeded, so the result
  // is asked for separately.
  ASSERT_TRUE(wizard.Installed()) << BoxTexts();

  const std::string program = home_ + "/vexora/bin/vexora";
  EXPECT_TRUE(fs::is_regular_file(home_ + "/vexora/share/vexora/resources/dialogs/100-system-info.xrc"));
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // A batch job the worker cannot open: the program started from the prefix and answered.
  const std::string output = root_ + "/output.txt";
  // The redirect of stderr must follow that of stdout, or error text would miss the output file.
  // Input from /dev/null keeps the program from waiting on a terminal.
  const std::string command = "'" + program + "' -lyr '" + root_ + "/none.job' > '" + output +
                              "' 2>&1 < /dev/null";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, and WEXITSTATUS means something only
  // after a normal exit. A shell that cannot find the program exits with 127, so the expected 2
  // also shows that the program itself ran.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2) << Contents(output);
  EXPECT_NE(Contents(output).find("cannot be opened"), std::string::npos) << Contents(output);
}

}  // namespace
}  // namespace vx::setup
