#pragma once
// The fixture of the batch list's window tests: the program's own layouts (the resource
// folder, then the test resources) and the test support's main frame, closed again after
// each test.
#include <memory>

#include "TestPaths.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"

class ProgramWindowsTest : public vx::ui::testing::UiTest {
 protected:
  static constexpr UINT kMainResource = 128;

  class TestApp : public CWinApp {
   public:
    TestApp() : CWinApp("Vexora Batch Test") {}
  };

  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
    vx::ui::testing::AddMainFrameResources(kMainResource);
    app_ = std::make_unique<TestApp>();
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 800, 600);
    ASSERT_NE(main_, nullptr);
  }
  // Derived fixtures close their own windows first.
  void TearDown() override {
    if (!IsSkipped()) {
      if (app_) vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
      vx::platform::SetProgramResources(previous_);
    }
    UiTest::TearDown();
  }

  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  std::unique_ptr<TestApp> app_;
  CMDIFrameWnd* main_ = nullptr;
};
