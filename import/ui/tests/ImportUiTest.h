#pragma once
// The fixture of the import dialogs' window tests: the program's own layouts (the resource
// folder, then the test resources) while a test runs, and the clicks and looks a test of a
// dialog asks for.
#include "TestPaths.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"

class ImportUiTest : public vx::ui::testing::UiTest {
 protected:
  // Derived fixtures call this first and stop when IsSkipped().
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
  }
  void TearDown() override {
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }
  // Clicks button `id` of `dialog`, as the user would.
  static void Click(CWnd* dialog, int id) { dialog->GetDlgItem(id)->SendMessage(BM_CLICK); }
  static bool Enabled(CWnd* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowEnabled(); }

 private:
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
};
