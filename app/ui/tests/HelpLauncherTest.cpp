// The help launcher: pages beside the program opened through xdg-open from an argument vector,
// anchors, names that need encoding, and missing pages reported instead of opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/HelpLauncher.h"
#include "platform/MessageBoxService.h"

namespace {

namespace fs = std::filesystem;

// Checks how help pages are turned into a browser call without starting a program or showing a
// message box. The fixture writes two pages beside the test program and puts its own message sink
// and program starter in place, which record what they are given. Both replacements refer to the
// fixture, so TearDown puts the previous ones back before it goes away.
class HelpLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_ = fs::read_symlink("/proc/self/exe").parent_path() / "help" / "pages";
    fs::create_directories(pages_);
    for (const char* page : {"general.htm", "dlg two & more.htm"})
      std::ofstream(pages_ / page) << "<html/>";
    previousSink_ = vx::platform::SetMessageBoxSink(&boxes_);
    previousStarter_ = vx::app::SetProgramStarter([this](const std::vector<std::string>& args) {
      started_.push_back(args);
      // Read at the time of the call, so a test can still change startWorks_ after SetUp.
      return startWorks_;
    });
  }
  void TearDown() override {
    vx::app::SetProgramStarter(previousStarter_);
    vx::platform::SetMessageBoxSink(previousSink_);
    // The pages stay: test processes of other shards may be reading them.
  }
  std::string Uri(const std::string& encodedName) {
    return "file://" + pages_.string() + "/" + encodedName;
  }

  fs::path pages_;
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::MessageBoxSink* previousSink_ = nullptr;
  vx::app::ProgramStarter previousStarter_;
  std::vector<std::vector<std::string>> started_;
  bool startWorks_ = true;
};

TEST_F(HelpLauncherTest, PagesOpenInTheBrowserFromAnArgumentVector) {
  struct Case {
    const char* page;
    const char* anchor;
    std::string uri;
  };
  // The file name is percent-encoded, with a space as %20 and & as %26, while the # before the
  // anchor stays as it is.
  const Case cases[] = {
      {"general.htm", nullptr, Uri("general.htm")},
      {"general.htm", "tools", Uri("general.htm") + "#tools"},
      {"dlg two & more.htm", nullptr, Uri("dlg%20two%20%26%20more.htm")},
  };
  for (const Case& c : cases) {
    started_.clear();
    EXPECT_TRUE(OpenHelpPage(c.page, c.anchor)) << c.page;
    ASSERT_EQ(started_.size(), 1u) << c.page;
    EXPECT_EQ(started_[0], (std::vector<std::string>{"xdg-open", c.uri})) << c.page;
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
  // A complete path (location 2) and the program's folder (location 0).
  started_.clear();
  EXPECT_TRUE(ShowHtmlPage((pages_ / "general.htm").c_str(), 2));
  EXPECT_FALSE(ShowHtmlPage("general.htm", 0));  // not beside the program itself
  // Only the complete path led to a start; the refused call added nothing.
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0][1], Uri("general.htm"));
}

TEST_F(HelpLauncherTest, AMissingPageIsReportedAndNothingStarts) {
  // SetUp does not create this page.
  EXPECT_FALSE(OpenHelpPage("dlg_backup.htm"));
  EXPECT_TRUE(started_.empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            "The help page " + (pages_ / "dlg_backup.htm").string() + " cannot be found.");
  // A null or empty page name fails too.
  EXPECT_FALSE(OpenHelpPage(nullptr));
  EXPECT_FALSE(ShowHtmlPage("", 1));
}

TEST_F(HelpLauncherTest, ABrowserThatDoesNotStartIsAFailure) {
  startWorks_ = false;
  EXPECT_FALSE(OpenHelpPage("general.htm"));
  // The start was attempted once, so the failure comes from the starter's answer and not from a
  // missing page.
  EXPECT_EQ(started_.size(), 1u);
}

}  // namespace
